#include "engine/choose.h"

#include "board/board.h"
#include "engine/fast/ranking.h"
#include "engine/reference/immediate.h"
#include "engine/reference/rank.h"
#include "engine/reference/trial_boards.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr int fallback_directions = 9;  // the eight neighbours, then the square itself

// The square played, if any.
struct placed_move {
    bool placed = false;
    square at{0, 0};
};

placed_move play_first_empty_square(cell_grid& board, int width, int height, char own) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (place_stone(board, width, height, x, y, own, true, false)) return {true, {x, y}};
    return {};
}

// Next to the last move; a last move off the board, or nine refusals, take the first empty
// square so that a manager is never left waiting while the board has room.
void play_fallback(cell_grid& board, int width, int height, char own, int last_x, int last_y,
                   move_explanation* why) {
    const bool last_on_board = last_x >= 0 && last_x < width && last_y >= 0 && last_y < height;
    placed_move played;
    if (last_on_board) {
        const cell& last = *board[slot_of(last_x, last_y)];
        for (int d = 0; d < fallback_directions && !played.placed; ++d) {
            const cell& n = last.neighbour(d);
            if (place_stone(board, width, height, n.x, n.y, own, true, false))
                played = {true, {n.x, n.y}};
        }
    }
    const bool next_to_last = played.placed;
    if (!played.placed) played = play_first_empty_square(board, width, height, own);
    if (why == nullptr) return;
    why->last_on_board = last_on_board;
    why->next_to_last = next_to_last;
    if (!played.placed) return;
    why->stage = decision_stage::fallback;
    why->choices = {played.at};
    why->played = true;
    why->move = played.at;
}

// The stage that gave the list the pick draws from; an empty list leaves it to the fallback.
void note_choices(int search, bool ranked, const square_list& chosen, move_explanation& why) {
    why.search = ranked ? -1 : search;
    why.ranked = ranked;
    if (chosen.empty()) return;
    why.stage = ranked ? decision_stage::ranked : decision_stage::immediate;
    why.choices = chosen;
}

void play_choice(cell_grid& board, int width, int height, char own, const square_list& chosen,
                 feedback_random& random, move_explanation* why) {
    int draw = -1;
    const square at = play_random_square(board, width, height, own, chosen, random, &draw);
    if (why == nullptr) return;
    why->draw = draw;
    why->played = true;
    why->move = at;
}

}  // namespace

void begin_explanation(const cell_grid& board, int width, int height, move_explanation& why,
                       square last_move) {
    why = move_explanation{};
    why.last_move = last_move;
    why.width = width;
    why.height = height;
    // Sized once and written in place: appended a character at a time, the position cost a
    // call into the C++ library per square where that library keeps the append out of line (as
    // the browser build's does), most of a quiet TURN's time on 100 x 100.
    why.position.assign(static_cast<std::size_t>(width) * height, ' ');
    char* at = &why.position[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) *at++ = board[slot_of(x, y)]->symbol;
}

square play_random_square(cell_grid& board, int width, int height, char own,
                          const square_list& list, feedback_random& random, int* used_draw) {
    const int n = static_cast<int>(list.size());
    for (;;) {
        const int draw = random.next();
        const square s = list[draw % n];
        if (!place_stone(board, width, height, s.x, s.y, own, true, false)) continue;
        if (used_draw != nullptr) *used_draw = draw;
        return s;
    }
}

void choose_move_fast(cell_grid& board, int width, int height, char own, char opp, int last_x,
                      int last_y, fast_memory& kept, feedback_random& random,
                      move_explanation* why) {
    if (why != nullptr) begin_explanation(board, width, height, *why, {last_x, last_y});
    follow_position(board, width, height, own, opp, kept.live, kept.entries);
    symbol_board& symbols = kept.live.symbols;
    int search = -1;
    square_list& chosen = kept.chosen;
    immediate_squares_fast(board, symbols, kept.entries, own, opp, chosen, &search);
    kept.ranked = chosen.empty();
    if (kept.ranked)
        rank_candidates_fast(board, symbols, kept.entries, own, opp, chosen, &kept.cache,
                             why != nullptr ? &why->ranking : nullptr);
    if (why != nullptr) note_choices(search, kept.ranked, chosen, *why);
    if (!chosen.empty()) return play_choice(board, width, height, own, chosen, random, why);
    // Only a reply drawn from the graded candidates is one the kept trials may follow.
    forget_grades(kept.cache);
    play_fallback(board, width, height, own, last_x, last_y, why);
}

void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine& player, move_explanation* why) {
    if (player.path == engine_path::fast)
        return choose_move_fast(board, width, height, own, opp, last_x, last_y, player.kept,
                                player.random, why);
    if (why != nullptr) begin_explanation(board, width, height, *why, {last_x, last_y});
    owned_board trial_own;
    owned_board trial_opp;
    build_trial_boards(board, width, height, trial_own, trial_opp);
    int search = -1;
    square_list chosen = immediate_squares(board, width, height, own, opp, &search);
    const bool ranked = chosen.empty();
    if (ranked)
        chosen = rank_candidates(board, trial_own.grid, trial_opp.grid, width, height, own, opp,
                                 why != nullptr ? &why->ranking : nullptr);
    if (why != nullptr) note_choices(search, ranked, chosen, *why);
    if (!chosen.empty())
        play_choice(board, width, height, own, chosen, player.random, why);
    else
        play_fallback(board, width, height, own, last_x, last_y, why);
}

}  // namespace novra
