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

bool play_first_empty_square(cell_grid& board, int width, int height, char own) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (place_stone(board, width, height, x, y, own, true, false)) return true;
    return false;
}

// Next to the last move; a last move off the board, or nine refusals, take the first empty
// square so that a manager is never left waiting while the board has room.
void play_fallback(cell_grid& board, int width, int height, char own, int last_x, int last_y) {
    const bool last_on_board = last_x >= 0 && last_x < width && last_y >= 0 && last_y < height;
    if (last_on_board) {
        const cell& last = *board[slot_of(last_x, last_y)];
        for (int d = 0; d < fallback_directions; ++d) {
            const cell& n = last.neighbour(d);
            if (place_stone(board, width, height, n.x, n.y, own, true, false)) return;
        }
    }
    play_first_empty_square(board, width, height, own);
}

}  // namespace

void play_random_square(cell_grid& board, int width, int height, char own, const square_list& list,
                        feedback_random& random) {
    const int n = static_cast<int>(list.size());
    for (;;) {
        const square s = list[random.next() % n];
        if (place_stone(board, width, height, s.x, s.y, own, true, false)) return;
    }
}

void choose_move_fast(cell_grid& board, int width, int height, char own, char opp, int last_x,
                      int last_y, fast_memory& kept, feedback_random& random) {
    follow_position(board, width, height, own, opp, kept.live, kept.entries);
    symbol_board& symbols = kept.live.symbols;
    kept.grades.clear();
    square_list chosen = immediate_squares_fast(board, symbols, kept.entries, own, opp);
    kept.ranked = chosen.empty();
    if (kept.ranked)
        chosen =
            rank_candidates_fast(board, symbols, kept.entries, own, opp, kept.grades, &kept.cache);
    if (!chosen.empty()) return play_random_square(board, width, height, own, chosen, random);
    // Only a reply drawn from the graded candidates is one the kept trials may follow.
    forget_grades(kept.cache);
    play_fallback(board, width, height, own, last_x, last_y);
}

void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine& player) {
    if (player.path == engine_path::fast)
        return choose_move_fast(board, width, height, own, opp, last_x, last_y, player.kept,
                                player.random);
    owned_board trial_own;
    owned_board trial_opp;
    build_trial_boards(board, width, height, trial_own, trial_opp);
    square_list chosen = immediate_squares(board, width, height, own, opp);
    if (chosen.empty())
        chosen = rank_candidates(board, trial_own.grid, trial_opp.grid, width, height, own, opp);
    if (!chosen.empty())
        play_random_square(board, width, height, own, chosen, player.random);
    else
        play_fallback(board, width, height, own, last_x, last_y);
}

}  // namespace novra
