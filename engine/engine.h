// One engine: the path it chooses moves by, what its move choice keeps from one reply to the
// next, and the generator behind its random picks. Whoever plays a game owns one (a session
// does), so that two games in one process share nothing and each gets the replies a fresh
// process would give.
#pragma once

#include "engine/candidates.h"
#include "engine/engine_path.h"
#include "engine/fast/kept_trials.h"
#include "engine/fast/position_entries.h"
#include "engine/fast/symbol_board.h"
#include "engine/random.h"

namespace novra {

// What the fast path keeps from one reply to the next: its copy of the live board, followed
// stone by stone, the storage of its pass over the position, and the trials and grades of its
// latest grading (kept_candidate_grades lists those).
struct fast_memory {
    followed_board live;
    position_entries entries;
    grade_cache cache;
    bool ranked = false;  // the latest reply graded the candidates
    // The squares the latest reply chose from, kept so that a reply takes no memory for them.
    square_list chosen;
};

// Takes, on a large board, the memory that the fast path's replies on a board of this size
// read, written through, so that the first reply spends nothing on taking it; nothing kept in
// it serves the next reply, whose copy of the board, entries and trials are made afresh.
void prepare_fast_memory(fast_memory& kept, int width, int height);

struct engine {
    explicit engine(engine_path path = engine_path::fast) : path(path) {}
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    engine_path path;
    fast_memory kept;        // the reference keeps nothing between replies
    feedback_random random;  // at its first draw until the first random pick
};

// prepare_fast_memory for an engine on the fast path (the reference keeps nothing): what it
// plays and draws stays as it is. A session prepares its engine whenever START, RECTSTART or
// RESTART starts a board, before its "OK": a manager starts the clock of the first move as soon
// as the "OK" comes.
void prepare_engine(engine& player, int width, int height);

}  // namespace novra
