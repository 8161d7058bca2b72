// Fast path: the trials of one reply kept for the next one in a game by TURN. Between two
// replies only the engine's own stone and the opponent's answer are new, and a trial depends
// only on the squares of its four lines that it reads, so every trial that reads neither new
// square gives exactly what it gave before. A trial is kept as what it changes in the
// position's entry counts (the counts themselves change with every stone). How far it reads
// along each line is found only when a new stone lies on one of them, on the board as it stood
// before the new stones: a reused trial read none of the squares changed since it was made.
// Its grade is kept too. A grade reads the counts only through the class of each search's
// counts: on a crowded board the new stones move mostly counts far above every threshold, where
// no trial can change the class, and a search whose class the new stones do move adds the same
// codes to every trial that leaves its counts alone, so those trials take the new codes in
// place of the old ones without a grading. On a crowded board thousands of trials share a few
// dozen summaries, so each summary is kept once, as a class: the new codes go into a class
// once for all its trials, and a reply visits the rest of its candidates only to read their
// grades.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "board/cell.h"
#include "engine/candidates.h"
#include "engine/fast/line_reach.h"
#include "engine/fast/line_windows.h"
#include "engine/fast/square_set.h"
#include "engine/fast/table_grading.h"

namespace novra {

// What one trial stone changes in the entry counts of the position, on trial_own and on
// trial_opp.
// A trial changes at most the four entries of its own square and those of the few squares it
// sees on each of its four lines, so every change fits a byte.
// Everything is written whole before it is read. The constructor is an empty one, not
// `= default`, so that growing the vector of trials does not clear them first.
struct kept_trial {
    std::array<std::int8_t, 32> own_change;
    std::array<std::int8_t, 32> opp_change;
    // The counts a change may be written for; every other one is zero.
    entry_mask own_touched;
    entry_mask opp_touched;
    // Its lists before their folds and what they fold to, as the trial was last graded; a trial
    // whose class took new codes since stands at its class's (the summary of its kept_square).
    trial_summaries summaries;
    threat_grades grades;
    kept_trial() {}
};

// The trials of one grading afresh by the kinds of the changes of their four axes
// (axis_change::kind): trials whose axes have the same kinds, in any order, change the counts
// alike, so they have the same summaries and grades while the position and the table's naming
// of kinds stand. On a spread board seven thousand candidates come to well under a thousand of
// them. The squares of a trial the memo holds keep it there, with its class found once for all
// of them: their trials are copied out only when a later grading
// reads or changes them (trial_of), which is a few squares a reply. The trials stay until the
// next grading by memo, which keeps none of the squares that read them. Its storage is taken
// once and serves every grading.
struct memo_slot {
    std::uint32_t stamp;  // held when it is the memo's
    std::uint32_t key;    // the four kinds, least first, a byte each
    std::uint32_t entry;  // of `entries`
};
struct memo_entry {
    kept_trial trial;
    std::int32_t summary;  // its class once a square of it is kept; -1 before
    memo_entry() {}        // as kept_trial's
};
struct trial_memo {
    explicit trial_memo(int slot_bits = 11) : slot_bits(slot_bits) {}
    int slot_bits;
    std::vector<memo_slot> slots;
    // Those of the grading, one after the other: a table that starts again while the grading
    // reads it empties the slots, whose keys it names again, and leaves the entries of the
    // squares kept so far where they are.
    std::vector<memo_entry> entries;
    std::size_t entries_used = 0;
    std::uint32_t stamp = 0;
    std::size_t held = 0;          // in the slots
    std::uint32_t round = 0;       // the grading whose trials it holds; never 0 when it holds any
    std::uint32_t generation = 0;  // the window table's, whose kinds the keys name
};

// Takes the memo's storage, written through (engine/fast/storage.h), the first time only.
void prepare_memo(trial_memo& memo);

// Empties the memo's slots for grading `round`, with the window table at `generation`, and its
// entries too when the grading is another.
void start_memo(trial_memo& memo, std::uint32_t round, std::uint32_t generation);

// The entry held for `key` in grading `round`, or -1, with `slot` where an entry for the key
// goes.
inline int memo_entry_of(trial_memo& memo, std::uint32_t round, std::uint32_t generation,
                         std::uint32_t key, std::size_t& slot) {
    if (memo.round != round || memo.generation != generation) start_memo(memo, round, generation);
    const std::size_t mask = (std::size_t{1} << memo.slot_bits) - 1;  // the slots, less one
    for (slot = (key * 0x9E3779B1u) >> (32 - memo.slot_bits);; slot = (slot + 1) & mask) {
        const memo_slot& s = memo.slots[slot];
        if (s.stamp != memo.stamp) return -1;
        if (s.key == key) return static_cast<int>(s.entry);
    }
}

// A new entry for `key` in the slot memo_entry_of gave, its trial to be written, while the
// slots are less than half full and there are entries to spare; -1 otherwise.
inline int new_memo_entry(trial_memo& memo, std::size_t slot, std::uint32_t key) {
    if (2 * (memo.held + 1) > memo.slots.size() || memo.entries_used == memo.entries.size())
        return -1;
    const std::uint32_t e = static_cast<std::uint32_t>(memo.entries_used++);
    memo.slots[slot] = {memo.stamp, key, e};
    memo.entries[e].summary = -1;
    ++memo.held;
    return static_cast<int>(e);
}

// The counts a trial changes on either trial board, as its grades are checked against them: on
// trial_opp only the opponent's.
inline entry_mask reads_of(const kept_trial& trial) {
    return trial.own_touched | (trial.opp_touched & opp_entry_bits);
}

// What a kept trial changes, as the summaries read it.
inline trial_change change_of(const kept_trial& trial) {
    return {trial.own_change.data(), trial.opp_change.data(), trial.own_touched, trial.opp_touched};
}

// The summaries the kept trials stand at, each once, with the grades they fold to and the
// squares that stand at each, so that the best squares are found from the classes alone.
struct summary_classes {
    std::vector<trial_summaries> summaries;
    std::vector<threat_grades> grades;
    std::vector<square_set> members;  // of the symbol board's points; those past size() are spare
    std::vector<int> sizes;
    std::vector<std::uint32_t> slots;  // open addressing by the summaries: a class + 1, 0 free
    std::size_t points = 0;            // of the symbol board the member sets are for
    int latest = -1;                   // the class found or added last
    int before_latest = -1;            // the class found or added before it, another one

    void clear(std::size_t board_points);
    std::size_t size() const { return summaries.size(); }
    // The class of `s`, added with its grades `g` if it is new.
    int class_of(const trial_summaries& s, const threat_grades& g);
    // The same, looked up in the slots: `s` is not the latest class's.
    int class_looked_up(const trial_summaries& s, const threat_grades& g);
    // A class for `s`, which no class holds, with its grades `g`: into free slot `slot`, or
    // wherever it falls once the slots grow.
    int class_added(const trial_summaries& s, const threat_grades& g, std::size_t slot);
    int become_latest(int c) {
        before_latest = latest;
        return latest = c;
    }
};

// Whether two trials' summaries are the same, each part read as one word: on a spread board
// thousands of candidates in a row are told against the latest class, and mostly match.
inline std::uint64_t bits_of(const fold_summary& f) {
    static_assert(sizeof(fold_summary) == sizeof(std::uint64_t), "a summary is two words of 32");
    std::uint64_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
inline bool same_summaries(const trial_summaries& a, const trial_summaries& b) {
    return ((bits_of(a.attack) ^ bits_of(b.attack)) | (bits_of(a.block) ^ bits_of(b.block)) |
            (bits_of(a.residual) ^ bits_of(b.residual))) == 0 &&
           a.residual_summarised == b.residual_summarised;
}

// Each word of the summary spread over the whole hash by a multiply of its own, read from the
// high half, where every bit of the words has reached.
inline std::uint32_t hash_of(const trial_summaries& s) {
    const std::uint64_t h = bits_of(s.attack) * 0x9e3779b97f4a7c15u ^
                            bits_of(s.block) * 0xc2b2ae3d27d4eb4fu ^
                            (bits_of(s.residual) + s.residual_summarised) * 0x165667b19e3779f9u;
    return static_cast<std::uint32_t>(h >> 32);
}

// Inline in its callers, which mostly find the class in the first slot they read.
inline int summary_classes::class_looked_up(const trial_summaries& s, const threat_grades& g) {
    if (slots.empty()) return class_added(s, g, 0);
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash_of(s) & mask;
    for (; slots[i] != 0; i = (i + 1) & mask)
        if (same_summaries(summaries[slots[i] - 1], s))
            return become_latest(static_cast<int>(slots[i] - 1));
    return class_added(s, g, i);
}

inline int summary_classes::class_of(const trial_summaries& s, const threat_grades& g) {
    // Squares side by side often share a class, or take turns between two.
    if (latest >= 0 && same_summaries(summaries[latest], s)) return latest;
    if (before_latest >= 0 && same_summaries(summaries[before_latest], s)) {
        std::swap(latest, before_latest);
        return latest;
    }
    return class_looked_up(s, g);
}

// What a reply reads of a kept candidate without its trial: the counts the trial changes on
// either trial board, as the kept grades are checked against them, its class, or to_remake,
// the grading that graded it last, and where its trial is.
struct kept_square {
    entry_mask reads;
    std::int32_t summary;
    std::uint32_t graded;
    std::int32_t in_memo;  // the memo's entry that holds its trial; -1: grade_cache::trials
};
// The class of a kept square whose trial is to be made afresh in the grading under way: a new
// candidate, or one within reach of a new stone.
constexpr std::int32_t to_remake = -1;

// A grading past this many classes keeps nothing for the next: the next starts afresh.
constexpr std::size_t most_kept_classes = 1024;

// The most a trial changes one count: the four entries of its own square go, and each of the
// at most four squares it sees on each line (two each way) gains or loses one entry there.
constexpr int largest_trial_change = Tarvane::axis_count + Tarvane::axis_count * 4;

struct grade_cache {
    std::vector<kept_trial> trials;    // by square of the symbol board
    std::vector<kept_square> squares;  // the same
    // The candidates of the latest grading, or of the one under way, whose trials are kept;
    // when a grading starts from the previous one, the new candidates are in it already.
    square_set kept;
    // In a grading that starts from the previous one, every kept square is a point from
    // `first_point` up to `end_point` (not included): the box near the stones.
    int first_point = 0;
    int end_point = 0;
    summary_classes classes;
    // The kept squares by the counts their trials change (bit i of entry_mask: reading[i]).
    std::array<square_set, 32> reading;
    // In a grading that starts from the previous one, the squares to grade: the kept squares to
    // make afresh (to_remake), then those of the classes the new stones moved that cannot
    // take the new codes, then those whose trials change an unsettled count.
    std::vector<int> to_grade;
    std::vector<int> moving;       // scratch of the squares going over to another class
    square_set selected;           // scratch of the squares of the classes the selection can keep
    square_set reading_unsettled;  // scratch of the squares whose trials change an unsettled count
    // What a trial changes on one axis, by the stretch of line it sees there: it depends on
    // nothing else, so it serves every grading of the engine's life.
    window_table windows;
    trial_memo memo;  // of a grading afresh
    // The grading afresh under way reads its trials from the memo and keeps them there: one
    // whose candidates may be more than the memo holds. Fewer candidates than that are mostly
    // unlike, on small boards above all, and cost the memo more than it gives.
    bool by_memo = false;
    // Scratch of the selection of the best squares, kept so that a reply allocates nothing.
    running_selection selection;
    std::vector<int> best_points;
    const Tarvane::cell_grid* grid = nullptr;
    Tarvane::build_token build;
    std::uint64_t change_count = 0;  // the grid's changes when the latest trials were made
    int width = 0;
    int height = 0;
    std::uint32_t round = 0;         // the grading under way, or the latest one; never 0
    std::uint32_t reused_round = 0;  // the grading whose trials may serve this one; 0: none
    bool kept_for_next = false;      // the latest trials may serve the next reply
    placed_squares new_stones{};     // the stones placed since then, in the order they came
    char own = 0;                    // the engine's symbol at the latest grading
    char opp = 0;
    entry_tally graded_base;  // the position's counts at the latest grading
    // In a grading that starts from the previous one, the counts at the previous grading, and
    // the changes a trial may make to each count that leave its class as it was.
    entry_tally base_before;
    steady_changes steady{};
    // Both counts of every search with a count that the new stones changed where a trial could
    // still change its class: a reused trial that changes one of them is graded again.
    entry_mask unsettled = 0;
    // The searches whose class the new stones changed, and what they add to the lists of a
    // trial that leaves their counts alone, before the new stones and now.
    unsigned moved = 0;
    trial_summaries moved_was{no_codes, no_codes, no_codes, false};
    trial_summaries moved_now{no_codes, no_codes, no_codes, false};
    std::array<bool, 3> list_moved{};  // the attack, block and residual lists, by moved_was
};

// Takes the storage of the trials of a board's copy of `points` points, of the memo and of the
// window table, written through (engine/fast/storage.h). Nothing kept serves the next grading.
void prepare_cache(grade_cache& cache, std::size_t points);

// Whether a grading afresh of the candidates in a box of `squares` squares reads its trials
// from the memo (grade_cache::by_memo).
inline bool may_grade_by_memo(const grade_cache& cache, std::size_t squares) {
    return squares > std::size_t{1} << cache.memo.slot_bits;
}

// Starts a grading of the position the symbols hold, whose counts are `base`: the trials of
// the previous grading stay usable only when exactly the engine's stone and then one stone of
// the opponent were placed on the same board since, or a few such pairs when replies found by
// the immediate searches came between, as many as the grid remembers, each on a square of its
// own, and the board carries no unscanned cells.
// Then the new candidates join the kept squares, and those and the kept squares within reach
// of a new stone are to be made afresh.
void begin_grading(grade_cache& cache, const Tarvane::cell_grid& grid, const symbol_board& symbols,
                   char own, char opp, const entry_tally& base);

// The trial kept for square `at`, in the memo or in its own place.
inline const kept_trial& kept_trial_of(const grade_cache& cache, int at) {
    const std::int32_t e = cache.squares[at].in_memo;
    return e >= 0 ? cache.memo.entries[static_cast<std::size_t>(e)].trial : cache.trials[at];
}

// The same, for a grading that may change it: copied out of the memo into its own place first.
inline kept_trial& trial_of(grade_cache& cache, int at) {
    kept_square& square = cache.squares[at];
    if (square.in_memo >= 0) {
        cache.trials[at] = cache.memo.entries[static_cast<std::size_t>(square.in_memo)].trial;
        square.in_memo = -1;
    }
    return cache.trials[at];
}

// The kept trial of square `at` when it is neither new nor within reach of a new stone; null
// otherwise.
inline kept_trial* reusable_trial(grade_cache& cache, const symbol_board&, int at) {
    if (cache.reused_round == 0 || !cache.kept.contains(at) ||
        cache.squares[at].summary == to_remake)
        return nullptr;
    return &trial_of(cache, at);
}

// The place to keep the trial of square `at`, made afresh in this grading.
inline kept_trial& fresh_trial(grade_cache& cache, int at) {
    cache.squares[at].in_memo = -1;
    return cache.trials[at];
}

// keep_graded for a square not kept yet, as every candidate of a grading afresh is: kept in
// the loop over the candidates, without a call for each of thousands of them. A square whose
// trial the memo holds takes the class of the memo's entry.
[[gnu::always_inline]] inline void keep_first_graded(grade_cache& cache, int at) {
    kept_square& square = cache.squares[at];
    const kept_trial& trial = kept_trial_of(cache, at);
    const entry_mask reads = reads_of(trial);
    std::int32_t* const memo_class =
        square.in_memo >= 0 ? &cache.memo.entries[static_cast<std::size_t>(square.in_memo)].summary
                            : nullptr;
    const std::int32_t c = memo_class != nullptr && *memo_class >= 0
                               ? *memo_class
                               : cache.classes.class_of(trial.summaries, trial.grades);
    if (memo_class != nullptr) *memo_class = c;
    cache.kept.insert(at);
    cache.classes.members[c].insert(at);
    ++cache.classes.sizes[c];
    for (entry_mask m = reads; m != 0; m &= m - 1) cache.reading[__builtin_ctz(m)].insert(at);
    square = {reads, c, cache.round, square.in_memo};
}

// Keeps the trial of square `at` just graded: its square joins the kept ones with its class.
void keep_graded(grade_cache& cache, int at);

// Completes to_grade for a grading that starts from the previous one. When a search moved, the
// squares of each class that can take the new codes go over to the class they make, and the
// others are to be graded, their trials given their class's summaries back so that the grader
// reads them as they stand; then the squares whose trials change an unsettled count are to be
// graded too.
void gather_squares_to_grade(grade_cache& cache);

// The grades the kept trials stand at after a grading, in scan order, as recorded by one.
void kept_candidate_grades(const grade_cache& cache, const symbol_board& symbols,
                           candidate_grades& grades);

// The counts of a kept trial, on counts that hold the position's.
inline void apply_trial(const kept_trial& trial, entry_tally& on_own, entry_tally& on_opp) {
    for (entry_mask m = trial.own_touched; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        on_own.count[i] += trial.own_change[i];
    }
    for (entry_mask m = trial.opp_touched; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        on_opp.count[i] += trial.opp_change[i];
    }
}

// The grades of a reused trial as they stand after the new stones, written into the trial;
// false when they cannot be told without grading it again. With `attack`, the trial's attack
// list summed again, which stands in where the moved searches held its largest code.
bool moved_grades(const grade_cache& cache, kept_trial& trial,
                  const fold_summary* attack = nullptr);
// Whether the trial changes no count that the new stones left unsettled.
inline bool reads_settled_counts(const grade_cache& cache, const kept_trial& trial) {
    return (reads_of(trial) & cache.unsettled) == 0;
}
// Whether the largest code of the trial's attack list after the new stones follows from its
// summary: the moved searches did not move it, or did not hold it.
inline bool attack_largest_told(const grade_cache& cache, const kept_trial& trial) {
    const int was = cache.moved_was.attack.largest;
    return !cache.list_moved[0] || was < 0 || was < trial.summaries.attack.largest;
}
inline bool kept_grades(const grade_cache& cache, kept_trial& trial) {
    return reads_settled_counts(cache, trial) && (cache.moved == 0 || moved_grades(cache, trial));
}

// The reply did not come from the graded candidates: nothing kept serves the next one.
void forget_grades(grade_cache& cache);

}  // namespace novra
