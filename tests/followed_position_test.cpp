// The fast path's copy of the live board and its entries, followed stone by stone from reply to
// reply, against a fresh copy and a whole pass over the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fast/position_entries.h"
#include "tests/fast_path_games.h"

namespace {

using namespace Tarvane;
using namespace novra;
using namespace novra_test;

// The copy that follows the live board from reply to reply holds what a fresh copy would,
// through stones, rebuilt boards and more stones than the board remembers by square.
TEST(FastPath, FollowedBoardMatchesAFreshCopy) {
    std::mt19937 rng(3);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    followed_board copy;
    owned_board live;
    live.width = live.height = 15;
    build_board(live.grid, 15, 15);
    int followed = 0;
    for (int step = 0; step < 600; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 99)(rng);
        if (what < 3) {
            new_board(live.grid, live.width, live.height, 15, 15);
        } else if (what < 5) {
            free_board(live.grid, live.width, live.height);
            build_board(live.grid, live.width, live.height);
        } else {
            const int stones = what < 10 ? 6 : 1;
            for (int i = 0; i < stones; ++i)
                place_stone(live.grid, 15, 15, std::uniform_int_distribution<int>(0, 14)(rng),
                            std::uniform_int_distribution<int>(0, 14)(rng), "XO#"[i % 3], false,
                            false);
        }
        followed += follow_board(live.grid, 15, 15, copy) ? 1 : 0;
        symbol_board fresh;
        load_symbols(live.grid, 15, 15, fresh);
        ASSERT_EQ(copy.symbols.points.size(), fresh.points.size());
        const square_box followed_box = near_stones_box(copy.symbols);
        const square_box fresh_box = near_stones_box(fresh);
        ASSERT_EQ(followed_box.empty(), fresh_box.empty()) << "step " << step;
        if (!fresh_box.empty()) {
            ASSERT_EQ(followed_box.low_x, fresh_box.low_x) << "step " << step;
            ASSERT_EQ(followed_box.low_y, fresh_box.low_y) << "step " << step;
            ASSERT_EQ(followed_box.high_x, fresh_box.high_x) << "step " << step;
            ASSERT_EQ(followed_box.high_y, fresh_box.high_y) << "step " << step;
        }
        for (std::size_t i = 0; i < fresh.points.size(); ++i) {
            ASSERT_EQ(copy.symbols.points[i].symbol, fresh.points[i].symbol) << "step " << step;
            ASSERT_EQ(copy.symbols.points[i].next_to_stone, fresh.points[i].next_to_stone);
            ASSERT_EQ(copy.symbols.points[i].within_two_steps, fresh.points[i].within_two_steps);
        }
    }
    EXPECT_GT(followed, 300);  // most steps are followed stone by stone, not copied
}

// Whether the marks of every square of a copy say what they stand for, from its symbols alone:
// a stone on one of the eight squares around, and a stone one or two steps away on a line.
bool marks_say_where_stones_stand(const symbol_board& board) {
    const auto stone_at = [&board](int x, int y) {
        return x >= 0 && y >= 0 && x < board.width && y < board.height &&
               is_stone(board[board.index(x, y)]);
    };
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            bool next = false, within_two = false;
            for (int d = 0; d < direction_count; ++d) {
                const int dx = step_x(0, d), dy = step_y(0, d);
                next = next || stone_at(x + dx, y + dy);
                within_two =
                    within_two || stone_at(x + dx, y + dy) || stone_at(x + 2 * dx, y + 2 * dy);
            }
            const board_point& p = board.points[board.index(x, y)];
            if (p.next_to_stone != next || p.within_two_steps != within_two) return false;
        }
    return true;
}

// The marks of a copy, made as it is loaded and as stones are put on it: on boards so small
// that most stones stand near the edge rows, and on big ones, whose stones mark lines that
// the copy writes after them.
TEST(FastPath, CopiedMarksSayWhereStonesStand) {
    std::mt19937 rng(17);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (const int side : {5, 6, 7, 20, 100})
        for (const int stones : {1, 4, side * side / 8}) {
            owned_board live;
            new_board(live.grid, live.width, live.height, side, side);
            const auto place = [&](int count) {
                std::uniform_int_distribution<int> along(0, side - 1);
                for (int i = 0; i < count; ++i)
                    place_stone(live.grid, side, side, along(rng), along(rng), "XO#"[i % 3], false,
                                false);
            };
            place(stones);
            followed_board copy;
            EXPECT_FALSE(follow_board(live.grid, side, side, copy));  // loaded afresh
            EXPECT_TRUE(marks_say_where_stones_stand(copy.symbols)) << side << " " << stones;
            place(3);
            follow_board(live.grid, side, side, copy);  // the new stones put on the copy
            EXPECT_TRUE(marks_say_where_stones_stand(copy.symbols)) << side << " " << stones;
        }
}

// A board built where another stood, to the same size and the same number of changes, is
// another board to the copy that followed the first: it is copied afresh, not followed.
TEST(FastPath, FollowedBoardTellsABoardBuiltInThePlaceOfAnother) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    followed_board copy;
    std::optional<owned_board> live;
    const cell_grid* place = nullptr;
    for (const square stone : {square{3, 3}, square{10, 10}}) {
        live.emplace();
        live->width = live->height = 15;
        build_board(live->grid, 15, 15);
        rescan_board(live->grid, 15, 15);
        place_stone(live->grid, 15, 15, stone.x, stone.y, 'X', false, false);
        if (place != nullptr) {
            ASSERT_EQ(&live->grid, place);
            EXPECT_FALSE(follow_board(live->grid, 15, 15, copy));
        } else {
            follow_board(live->grid, 15, 15, copy);
        }
        place = &live->grid;
    }
    EXPECT_EQ(copy.symbols[copy.symbols.index(10, 10)], 'X');
    EXPECT_EQ(copy.symbols[copy.symbols.index(3, 3)], ' ');
}

bool same_entries(const position_entries& a, const position_entries& b) {
    if (a.near != b.near || a.immediate != b.immediate || a.masks != b.masks ||
        a.row_entries != b.row_entries || a.rows_found != b.rows_found ||
        a.row_entries_by_line != b.row_entries_by_line ||
        a.row_entries_by_line != b.row_entries_by_line || a.base.count != b.base.count)
        return false;
    for (const int at : a.near)
        for (int d = 0; d < direction_count; ++d) {
            const side_shape& x = a.sides[direction_count * at + d].shape;
            const side_shape& y = b.sides[direction_count * at + d].shape;
            if (x.neighbour != y.neighbour || x.run != y.run || x.end != y.end) return false;
            // The codes the grader reads stand for the sides kept beside them.
            const std::uint8_t code = a.side_codes[direction_count * at + d].code;
            if (code != b.side_codes[direction_count * at + d].code ||
                code != side_code(x, a.own, a.opp))
                return false;
        }
    return true;
}

// The entries of a position found square by square, as they are defined: every empty square
// next to a stone walks each of its eight sides from the square itself, and its entries on an
// axis are those of the two sides along it.
position_entries entries_square_by_square(const symbol_board& symbols, char own, char opp) {
    position_entries e;
    const std::size_t points = symbols.points.size();
    e.masks.assign(points * axis_count, 0);
    e.immediate.assign(points * axis_count, 0);
    e.sides.resize(points * direction_count);
    e.side_codes.resize(points * direction_count);
    e.near.reset(points);
    e.row_entries_by_line.assign(static_cast<std::size_t>(symbols.height) + 2, {});
    e.own = own;
    e.opp = opp;
    for (int at = 0; at < static_cast<int>(points); ++at) {
        if (symbols[at] != ' ' || !symbols.points[at].next_to_stone) continue;
        e.near.insert(at);
        for (int d = 0; d < direction_count; ++d) {
            e.sides[direction_count * at + d].shape = look_along(symbols, at, d);
            e.side_codes[direction_count * at + d].code = static_cast<std::uint8_t>(
                side_code(e.sides[direction_count * at + d].shape, own, opp));
        }
        for (int k = 0; k < axis_count; ++k) {
            const axis_entries found =
                entries_of(e.sides[direction_count * at + k].shape,
                           e.sides[direction_count * at + opposite(k)].shape, own, opp);
            e.masks[axis_count * at + k] = found.graded;
            e.immediate[axis_count * at + k] = found.immediate;
            e.base.add(found.graded);
            e.rows_found |= found.immediate;
            for (int r = 0; r < immediate_spec_count; ++r)
                if ((found.immediate >> r & 1) != 0) {
                    ++e.row_entries[r];
                    ++e.row_entries_by_line[at / symbols.stride][r];
                }
        }
    }
    return e;
}

// A copy of the board that follows the game from outside the engine, its entries brought up
// to date stone by stone whenever they can be, against a whole pass after every reply.
TEST(FastPath, EntriesFollowedStoneByStoneMatchAWholePass) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    int compared = 0, by_stones = 0;
    for (const int side : {15, 20, 40}) {
        engine player;
        const fast_memory& kept = player.kept;
        followed_board live;
        position_entries followed;
        turn_game game(side, 5u + side);
        for (int move = 0; move < 1500; ++move) {
            const cell_grid* grid = nullptr;
            game.step(player, [&](const owned_board& b) {
                grid = &b.grid;
                // Before the reply too, so that the entries follow one stone as well as two.
                if (follow_position(b.grid, side, side, 'X', 'O', live, followed)) ++by_stones;
            });
            if (grid == nullptr) continue;
            if (follow_position(*grid, side, side, 'X', 'O', live, followed)) ++by_stones;
            position_entries whole;
            find_entries(live.symbols, 'X', 'O', whole);
            ASSERT_TRUE(same_entries(followed, whole)) << side << " move " << move;
            ASSERT_TRUE(same_entries(whole, entries_square_by_square(live.symbols, 'X', 'O')))
                << side << " move " << move;
            position_entries engines;  // the engine's own, on the position of its reply
            find_entries(kept.live.symbols, 'X', 'O', engines);
            ASSERT_TRUE(same_entries(kept.entries, engines)) << side << " move " << move;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(by_stones, compared);
}

// The squares of a side x side board in the order a fill takes them.
std::vector<square> fill_order(int side, const std::string& order, std::mt19937& rng) {
    std::vector<square> squares;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) squares.push_back({x, y});
    if (order == "random") std::shuffle(squares.begin(), squares.end(), rng);
    if (order == "edges first")  // the frame's ring first, corners leading, then inward
        std::stable_sort(squares.begin(), squares.end(), [side](square a, square b) {
            const auto ring = [side](square s) {
                return std::min({s.x, s.y, side - 1 - s.x, side - 1 - s.y});
            };
            const auto corner = [side](square s) {
                return (s.x == 0 || s.x == side - 1) && (s.y == 0 || s.y == side - 1);
            };
            return ring(a) != ring(b) ? ring(a) < ring(b) : corner(a) && !corner(b);
        });
    if (order == "columns")
        std::stable_sort(squares.begin(), squares.end(),
                         [](square a, square b) { return a.x < b.x; });
    return squares;
}

// A board filled to its last square, a few stones between two looks at a time: stones at
// the edges and in the corners, runs as long as the board, and every square taken at last.
// The entries followed stone by stone equal a whole pass at every step.
TEST(FastPath, EntriesFollowedStoneByStoneMatchAWholePassAsTheBoardFillsUp) {
    struct fill {
        int side;
        const char* order;
        int run;         // squares of one symbol in a row of the order
        int stones = 0;  // where the fill stops short of the whole board
    };
    // The largest board only a few rows deep, each row one run as long as the board.
    const fill fills[] = {{5, "rows", 5},    {6, "random", 1},  {7, "edges first", 3},
                          {9, "columns", 9}, {12, "random", 2}, {15, "edges first", 1},
                          {20, "rows", 4},   {20, "random", 1}, {100, "rows", 100, 350}};
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    std::mt19937 rng(11);
    int looks = 0, by_stones = 0;
    for (const fill& f : fills) {
        owned_board board;
        new_board(board.grid, board.width, board.height, f.side, f.side);
        followed_board live;
        position_entries followed;
        follow_position(board.grid, f.side, f.side, 'X', 'O', live, followed);
        std::vector<square> squares = fill_order(f.side, f.order, rng);
        std::size_t next = 0;
        if (f.stones > 0) squares.resize(static_cast<std::size_t>(f.stones));
        while (next < squares.size()) {
            const int stones = std::uniform_int_distribution<int>(1, 3)(rng);
            for (int i = 0; i < stones && next < squares.size(); ++i, ++next) {
                const char symbol = "XO#XO"[(next / f.run) % 5];
                place_stone(board.grid, f.side, f.side, squares[next].x, squares[next].y, symbol,
                            false, false);
            }
            ++looks;
            if (follow_position(board.grid, f.side, f.side, 'X', 'O', live, followed)) ++by_stones;
            position_entries whole;
            find_entries(live.symbols, 'X', 'O', whole);
            ASSERT_TRUE(same_entries(followed, whole))
                << f.side << " " << f.order << " after " << next << " stones";
            ASSERT_TRUE(same_entries(whole, entries_square_by_square(live.symbols, 'X', 'O')))
                << f.side << " " << f.order << " after " << next << " stones";
        }
        if (f.stones == 0) {  // no empty square is left
            EXPECT_FALSE(followed.near.begin() != followed.near.end());
        }
    }
    EXPECT_EQ(by_stones, looks);
}

}  // namespace
