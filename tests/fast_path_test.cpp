// The fast move choice against the whole-board reference: same grades for every candidate,
// same immediate squares, same replies for whole sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "board/board.h"
#include "engine/choose.h"
#include "engine/fast_rank.h"
#include "engine/random.h"
#include "engine/reference/immediate.h"
#include "engine/reference/rank.h"
#include "engine/reference/trial_boards.h"
#include "protocol/reply.h"
#include "protocol/session.h"
#include "tests/support/board_picture.h"
#include "tests/support/session_replies.h"

namespace {

using namespace Tarvane;
using namespace novra;

struct position {
    position(int width, int height) : board(width, height) {}
    novra_test::picture_board board;
    std::string description;
};

// Random stones of the three owners; dense ones make fours, fives and longer lines.
void fill_randomly(position& p, std::mt19937& rng, int stones) {
    const int width = p.board.width, height = p.board.height;
    std::ostringstream log;
    log << width << "x" << height << ":";
    std::discrete_distribution<int> owner({45, 45, 10});
    const char symbols[] = {'X', 'O', '#'};
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    // Clustered around a few centres so that lines form as in games.
    std::uniform_int_distribution<int> cx(0, width - 1), cy(0, height - 1), spread(-3, 3);
    const int centre_x = cx(rng), centre_y = cy(rng);
    for (int i = 0; i < stones; ++i) {
        const int x = std::clamp(centre_x + spread(rng) * (1 + i % 3), 0, width - 1);
        const int y = std::clamp(centre_y + spread(rng) * (1 + i % 2), 0, height - 1);
        const char s = symbols[owner(rng)];
        if (place_stone(p.board.grid, width, height, x, y, s, false, false))
            log << " " << s << x << "," << y;
    }
    p.description = log.str();
}

void literal_grades(const cell_grid& board, int width, int height, candidate_grades& grades) {
    owned_board trial_own;
    owned_board trial_opp;
    build_trial_boards(board, width, height, trial_own, trial_opp);
    scoped_engine_path whole(engine_path::literal);
    grade_candidates(board, trial_own.grid, trial_opp.grid, width, height, 'X', 'O', grades);
}

TEST(FastPath, RescanByLinesGivesTheRunsOfTheCellByCellRescan) {
    std::mt19937 rng(42);
    const char symbols[] = {'X', 'O', '#', ' ', ' ', ' '};
    for (int round = 0; round < 60; ++round) {
        const int width = std::uniform_int_distribution<int>(5, 30)(rng);
        const int height = std::uniform_int_distribution<int>(5, 30)(rng);
        const bool holes = round % 3 == 0;
        owned_board by_lines, by_cells;
        for (owned_board* b : {&by_lines, &by_cells}) {
            b->width = width;
            b->height = height;
        }
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const char s = symbols[std::uniform_int_distribution<int>(0, 5)(rng)];
                if (holes && std::uniform_int_distribution<int>(0, 15)(rng) == 0) continue;
                new cell(by_lines.grid, width, height, x, y, s);
                new cell(by_cells.grid, width, height, x, y, s);
            }
        rescan_board_by_lines(by_lines.grid, width, height);
        rescan_board(by_cells.grid, width, height);
        EXPECT_FALSE(by_lines.grid.has_unscanned);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const cell* a = by_lines.grid[slot_of(x, y)];
                const cell* b = by_cells.grid[slot_of(x, y)];
                if (a == nullptr) continue;
                ASSERT_EQ(a->run_len, b->run_len) << x << "," << y << " round " << round;
                ASSERT_EQ(a->run_end, b->run_end) << x << "," << y << " round " << round;
            }
    }
}

TEST(FastPath, GradesEveryCandidateLikeTheTrialBoards) {
    std::mt19937 rng(20261220);
    std::uniform_int_distribution<int> side(5, 16);
    for (int round = 0; round < 120; ++round) {
        const int width = side(rng), height = side(rng);
        const int stones = std::uniform_int_distribution<int>(0, width * height / 2)(rng);
        position p(width, height);
        fill_randomly(p, rng, stones);
        candidate_grades fast, literal;
        grade_candidates_fast(p.board.grid, width, height, 'X', 'O', fast);
        literal_grades(p.board.grid, width, height, literal);
        ASSERT_EQ(fast, literal) << p.description;
    }
}

TEST(FastPath, GradesAnUnscannedBoardLikeTheTrialBoards) {
    // A freshly cleared position: every square reads zero runs and may be a candidate.
    for (const auto& [width, height] : {std::pair{5, 5}, {7, 12}, {15, 15}}) {
        owned_board b;
        b.width = width;
        b.height = height;
        build_board(b.grid, width, height);
        candidate_grades fast, literal;
        grade_candidates_fast(b.grid, width, height, 'X', 'O', fast);
        literal_grades(b.grid, width, height, literal);
        EXPECT_EQ(fast, literal) << width << "x" << height;
        EXPECT_FALSE(fast.attack_squares.empty());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) EXPECT_TRUE(is_candidate(b.grid, x, y));
    }
}

TEST(FastPath, ImmediateSquaresMatchTheWholeBoardSearch) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(5, 20);
    for (int round = 0; round < 300; ++round) {
        const int width = side(rng), height = side(rng);
        const int stones = std::uniform_int_distribution<int>(0, width * height * 2 / 3)(rng);
        position p(width, height);
        fill_randomly(p, rng, stones);
        for (const auto& [own, opp] : {std::pair{'X', 'O'}, {'O', 'X'}}) {
            ASSERT_EQ(immediate_squares_fast(p.board.grid, width, height, own, opp),
                      immediate_squares(p.board.grid, width, height, own, opp))
                << p.description;
        }
    }
}

}  // namespace

namespace {

// A manager's session with everything a manager or a careless GUI may send.
std::string generated_session(std::mt19937& rng) {
    std::ostringstream s;
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    int width = 10, height = 10;
    const int commands = pick(5, 30);
    for (int i = 0; i < commands; ++i) {
        const int what = pick(0, 99);
        if (what < 8) {
            static const char* const refused[] = {"-3", "0", "4", "101", "4294967306", ""};
            if (pick(0, 9) == 0) {
                s << "START " << refused[pick(0, 5)] << "\n";
            } else {
                width = height = pick(5, 11);
                s << "START " << width << "\n";
            }
        } else if (what < 12) {
            const int w = pick(5, 12), h = pick(5, 9);
            s << (pick(0, 1) ? "RECTSTART " : "RECSTART ") << w << "," << h << "\n";
            width = w;
            height = h;
        } else if (what < 14) {
            s << "RESTART\n";
        } else if (what < 17) {
            s << "BEGIN\n";
        } else if (what < 70) {
            s << "TURN " << pick(-1, width) << "," << pick(-1, height) << "\n";
        } else if (what < 82) {
            s << "BOARD\n";
            const int entries = pick(0, 3) == 0 ? 0 : pick(1, width * height / 2);
            for (int e = 0; e < entries; ++e) {
                s << pick(-1, width) << "," << pick(-1, height) << "," << pick(0, 4);
                s << (pick(0, 5) == 0 ? "\r\n" : "\n");
                if (pick(0, 15) == 0) s << "END\n";
                if (pick(0, 15) == 0) s << pick(0, width) << "," << pick(0, height) << "\n";
            }
            if (pick(0, 4) == 0)
                s << "DONE " << pick(-1, width) << "," << pick(-1, height) << "\n";
            else
                s << "DONE\n";
        } else if (what < 86) {
            s << "INFO timeout_turn " << pick(0, 5000) << "\n";
        } else if (what < 88) {
            s << "ABOUT\n";
        } else if (what < 92) {
            s << "\n";
        } else if (what < 95) {
            s << "turn " << pick(0, 9) << "," << pick(0, 9) << "\n";
        } else {
            s << pick(0, 9) << "," << pick(0, 9) << "," << pick(1, 2) << "\n";
        }
    }
    if (pick(0, 3) > 0) s << "END\n";
    return s.str();
}

std::string replies_of(const std::string& session, engine_path path) {
    return novra_test::session_replies(session, path);
}

TEST(FastPath, GeneratedSessionsGiveTheSameReplies) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const std::string session = generated_session(rng);
        ASSERT_EQ(replies_of(session, engine_path::fast), replies_of(session, engine_path::literal))
            << session;
    }
}

}  // namespace

namespace {

// Long thin boards reach the 100-square side while the reference stays quick.
TEST(FastPath, SessionsOnLongBoardsGiveTheSameReplies) {
    std::mt19937 rng(17);
    for (const char* size : {"100,5", "5,100", "100,6"}) {
        std::ostringstream s;
        s << "RECTSTART " << size << "\nBEGIN\n";
        const int width = std::atoi(size);
        const int height = std::atoi(std::strchr(size, ',') + 1);
        for (int turn = 0; turn < 10; ++turn)
            s << "TURN " << std::uniform_int_distribution<int>(0, width - 1)(rng) << ","
              << std::uniform_int_distribution<int>(0, height - 1)(rng) << "\n";
        s << "BOARD\n" << width - 1 << "," << height - 1 << ",2\nDONE\nEND\n";
        EXPECT_EQ(replies_of(s.str(), engine_path::fast), replies_of(s.str(), engine_path::literal))
            << size;
    }
}

}  // namespace

namespace {

struct placed_stone {
    int x;
    int y;
    char symbol;
};

void expect_same_runs(const owned_board& a, const owned_board& b, const std::string& what) {
    EXPECT_EQ(a.grid.has_unscanned, b.grid.has_unscanned) << what;
    for (int x = 0; x < a.width; ++x)
        for (int y = 0; y < a.height; ++y) {
            const cell& p = *a.grid[slot_of(x, y)];
            const cell& q = *b.grid[slot_of(x, y)];
            ASSERT_EQ(p.symbol, q.symbol) << what;
            ASSERT_EQ(p.run_len, q.run_len) << x << "," << y << " " << what;
            ASSERT_EQ(p.run_end, q.run_end) << x << "," << y << " " << what;
        }
}

// Position lists read into a deferring board and into one that rescans per stone, each list
// on a cleared board and followed by a few single stones, as a game goes on after it.
TEST(FastPath, DeferredRunsMatchTheRunsRescannedPerStone) {
    std::mt19937 rng(99);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    const char owners[] = {'X', 'O', '#'};
    for (int round = 0; round < 40; ++round) {
        const int width = std::uniform_int_distribution<int>(5, 40)(rng);
        const int height = std::uniform_int_distribution<int>(5, 40)(rng);
        owned_board deferred, eager;
        deferred.grid.defer_runs = true;
        for (owned_board* b : {&deferred, &eager}) {
            b->width = width;
            b->height = height;
            build_board(b->grid, width, height);
        }
        const int entries =
            round % 4 == 0 ? 0 : std::uniform_int_distribution<int>(1, width * height)(rng);
        std::vector<placed_stone> list;
        for (int i = 0; i < entries; ++i)
            list.push_back({std::uniform_int_distribution<int>(-1, width)(rng),
                            std::uniform_int_distribution<int>(-1, height)(rng),
                            owners[std::uniform_int_distribution<int>(0, 2)(rng)]});
        const int singles = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < singles; ++i)
            list.push_back({std::uniform_int_distribution<int>(0, width - 1)(rng),
                            std::uniform_int_distribution<int>(0, height - 1)(rng), 'O'});
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (owned_board* b : {&deferred, &eager})
                place_stone(b->grid, width, height, list[i].x, list[i].y, list[i].symbol, false,
                            true);
            // Read now and then, so that later stones wait on a scanned board.
            if (i + 1 == static_cast<std::size_t>(entries) || i % 17 == 5)
                bring_runs_up_to_date(deferred.grid);
        }
        bring_runs_up_to_date(deferred.grid);
        expect_same_runs(deferred, eager,
                         std::to_string(width) + "x" + std::to_string(height) + " entries " +
                             std::to_string(entries));
        if (entries == 0 && singles == 0) {
            // A list that places nothing leaves the cleared board with its zero runs.
            EXPECT_TRUE(deferred.grid.has_unscanned);
            EXPECT_EQ(deferred.grid[slot_of(0, 0)]->run_len, direction_ints(0));
        }
    }
}

// Every reader of run data catches up with deferred stones first.
TEST(FastPath, ReadersOfADeferringBoardSeeCurrentRuns) {
    owned_board deferred, eager;
    deferred.grid.defer_runs = true;
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (owned_board* b : {&deferred, &eager}) {
        b->width = b->height = 12;
        build_board(b->grid, 12, 12);
        for (const auto& [x, y, s] : {std::tuple{3, 3, 'X'},
                                      {4, 3, 'X'},
                                      {5, 3, 'X'},
                                      {6, 3, 'X'},
                                      {3, 4, 'O'},
                                      {3, 5, 'O'},
                                      {3, 6, 'O'}})
            place_stone(b->grid, 12, 12, x, y, s, false, true);
    }
    std::vector<int> flags_deferred, flags_eager;
    const pattern_spec four{'X', 4, 1, 5, 1};
    EXPECT_EQ(find_pattern_moves(deferred.grid, 12, 12, four, flags_deferred),
              find_pattern_moves(eager.grid, 12, 12, four, flags_eager));
    EXPECT_FALSE(deferred.grid.runs_pending);
    place_stone(deferred.grid, 12, 12, 9, 9, 'O', false, true);
    place_stone(eager.grid, 12, 12, 9, 9, 'O', false, true);
    EXPECT_EQ(is_candidate(deferred.grid, 10, 10), is_candidate(eager.grid, 10, 10));
    EXPECT_EQ(line_check(deferred.grid, 7, 3, 3, 5, 1, 'X'),
              line_check(eager.grid, 7, 3, 3, 5, 1, 'X'));
    expect_same_runs(deferred, eager, "after the readers");
}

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
        for (std::size_t i = 0; i < fresh.points.size(); ++i) {
            ASSERT_EQ(copy.symbols.points[i].symbol, fresh.points[i].symbol) << "step " << step;
            ASSERT_EQ(copy.symbols.points[i].next_to_stone, fresh.points[i].next_to_stone);
            ASSERT_EQ(copy.symbols.points[i].within_two_steps, fresh.points[i].within_two_steps);
        }
    }
    EXPECT_GT(followed, 300);  // most steps are followed stone by stone, not copied
}

// Long games with position lists and restarts between them, the fast path against the
// whole-board reference.
TEST(FastPath, LongGamesWithPositionListsGiveTheSameReplies) {
    std::mt19937 rng(2024);
    for (const int side : {12, 20}) {
        std::ostringstream s;
        s << "START " << side << "\n";
        for (int part = 0; part < 3; ++part) {
            if (part == 1) {
                s << "BOARD\n";
                for (int e = 0; e < side * 2; ++e)
                    s << std::uniform_int_distribution<int>(0, side - 1)(rng) << ","
                      << std::uniform_int_distribution<int>(0, side - 1)(rng) << ","
                      << std::uniform_int_distribution<int>(1, 3)(rng) << "\n";
                s << "DONE\n";
            } else if (part == 2) {
                s << "RESTART\nBEGIN\n";
            }
            for (int turn = 0; turn < 12; ++turn)
                s << "TURN " << std::uniform_int_distribution<int>(0, side)(rng) << ","
                  << std::uniform_int_distribution<int>(0, side - 1)(rng) << "\n";
        }
        s << "END\n";
        EXPECT_EQ(replies_of(s.str(), engine_path::fast), replies_of(s.str(), engine_path::literal))
            << side;
    }
}

}  // namespace

namespace {

// A long game by TURN as a manager plays it, with everything that must drop the kept trials
// on the way: refused squares, restarts, position lists with '#' stones and long runs, the
// engine's own BEGIN stone and the fallback moves that follow empty rankings.
class turn_game {
public:
    turn_game(int side, unsigned seed) : rng_(seed), side_(side) {
        board_.width = board_.height = side;
        build_board(board_.grid, side, side);
    }

    // One step of the manager and the engine's reply; `check` sees the position before it.
    template <typename Check>
    void step(fast_memory& kept, Check&& check) {
        const int what = pick(0, 99);
        int x = 0, y = 0;
        if (what < 3) {
            new_board(board_.grid, board_.width, board_.height, side_, side_);
            if (pick(0, 1) == 0) place(side_ / 2, side_ / 2, 'X', true);
            return;
        }
        if (what < 6) {
            position_list();
        } else if (what < 7) {
            walled_row();
        } else if (what < 9) {
            place(side_ / 2, side_ / 2, 'X', true);  // BEGIN in the middle of a game
            return;
        } else {
            // Mostly next to a stone, sometimes on one or off the board: both are refused.
            const square s = what < 16 ? square{pick(-1, side_), pick(-1, side_)} : near_a_stone();
            x = s.x;
            y = s.y;
            place(x, y, 'O', false);
        }
        check(board_);
        choose_move_fast(board_.grid, side_, side_, 'X', 'O', x, y, kept);
        if (stones_ > side_ * side_ * 2 / 3)
            new_board(board_.grid, board_.width, board_.height, side_, side_);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    void place(int x, int y, char symbol, bool echo) {
        if (place_stone(board_.grid, side_, side_, x, y, symbol, echo, !echo)) ++stones_;
    }

    square near_a_stone() {
        for (int tries = 0; tries < 50; ++tries) {
            const int x = pick(0, side_ - 1), y = pick(0, side_ - 1);
            if (board_.grid[slot_of(x, y)]->symbol != ' ')
                return {std::clamp(x + pick(-2, 2), 0, side_ - 1),
                        std::clamp(y + pick(-2, 2), 0, side_ - 1)};
        }
        return {pick(0, side_ - 1), pick(0, side_ - 1)};
    }

    // A cleared board with scattered stones of every owner and a long run of one of them.
    void position_list() {
        free_board(board_.grid, side_, side_);
        build_board(board_.grid, side_, side_);
        stones_ = 0;
        const char owners[] = {'X', 'O', '#'};
        for (int e = pick(0, side_ * 2); e > 0; --e)
            place(pick(0, side_ - 1), pick(0, side_ - 1), owners[pick(0, 2)], false);
        const char run = owners[pick(0, 2)];
        const int length = pick(4, 9), dx = pick(0, 1), dy = dx == 0 ? 1 : pick(-1, 1);
        const int x0 = pick(0, side_ - 1), y0 = pick(0, side_ - 1);
        for (int i = 0; i < length; ++i)
            if (x0 + dx * i < side_ && y0 + dy * i >= 0 && y0 + dy * i < side_)
                place(x0 + dx * i, y0 + dy * i, run, false);
    }

    // '#' everywhere but a short stretch of one row: no line there can be graded, so the
    // rankings come out empty and the replies fall back.
    void walled_row() {
        free_board(board_.grid, side_, side_);
        build_board(board_.grid, side_, side_);
        const int row = pick(0, side_ - 1), from = pick(0, side_ - 7), length = pick(3, 6);
        for (int x = 0; x < side_; ++x)
            for (int y = 0; y < side_; ++y)
                if (y != row || x < from || x >= from + length) place(x, y, '#', false);
        stones_ = side_ * side_ * 2 / 3 - 3;  // a few more moves, then a fresh board
    }

    std::mt19937 rng_;
    int side_;
    int stones_ = 0;
    owned_board board_;
};

TEST(FastPath, KeptTrialsGradeLikeFreshOnesAfterEveryReply) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    novra::seed_random(1);  // the engine's replies shape the games, whatever ran before
    int compared = 0, reused = 0, fallbacks = 0;
    for (const int side : {15, 20, 40}) {
        fast_memory kept;
        turn_game game(side, 7u + side);
        for (int move = 0; move < 1500; ++move) {
            candidate_grades fresh;
            bool ranked = false;
            game.step(kept, [&](const owned_board& b) {
                ranked = immediate_squares_fast(b.grid, side, side, 'X', 'O').empty();
                if (ranked) grade_candidates_fast(b.grid, side, side, 'X', 'O', fresh);
            });
            if (!ranked) continue;
            ASSERT_TRUE(kept.ranked) << side << " move " << move;
            ASSERT_EQ(kept.grades, fresh) << side << " move " << move;
            ++compared;
            if (kept.cache.reused_round != 0) ++reused;
            square_list best;
            select_best_squares(fresh, best);
            if (best.empty()) ++fallbacks;
        }
    }
    EXPECT_GT(compared, 1500);
    EXPECT_GT(reused, compared / 4);  // many rankings follow the previous one by two stones
    EXPECT_GT(fallbacks, 10);
}

// The reach of a kept trial read through two newer stones, as if their squares were empty,
// against the reach walked on the board before them: every empty square and direction, on
// dense boards with '#' stones and long runs, the new stones anywhere and of either symbol.
TEST(FastPath, ReachBeforeNewStonesMatchesTheReachWalkedBeforeThem) {
    std::mt19937 rng(611);
    for (int round = 0; round < 60; ++round) {
        const int width = 5 + static_cast<int>(rng() % 16),
                  height = 5 + static_cast<int>(rng() % 16);
        position p(width, height);
        fill_randomly(p, rng, static_cast<int>(rng() % (width * height)));
        symbol_board before;
        load_symbols(p.board.grid, width, height, before);
        std::vector<int> empty_squares;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (before[before.index(x, y)] == ' ') empty_squares.push_back(before.index(x, y));
        if (empty_squares.size() < 3) continue;
        std::shuffle(empty_squares.begin(), empty_squares.end(), rng);
        const std::array<int, 2> placed = {empty_squares[0], empty_squares[1]};
        symbol_board after = before;
        put_stone(after, placed[0], rng() % 2 == 0 ? 'X' : 'O');
        put_stone(after, placed[1], rng() % 2 == 0 ? 'X' : 'O');
        for (std::size_t i = 2; i < empty_squares.size(); ++i)
            for (int d = 0; d < direction_count; ++d)
                ASSERT_EQ(trial_reach_before(after, empty_squares[i], d, placed),
                          trial_reach(before, empty_squares[i], d))
                    << p.description << " square " << empty_squares[i] << " direction " << d
                    << " new stones " << placed[0] << ", " << placed[1];
    }
}

// The tables by side codes against the entries they stand for, on every side a line can show,
// with either symbol as the engine's.
TEST(FastPath, EntriesByTablesMatchTheSidesRead) {
    std::vector<side_shape> shapes = {{' ', 0, 2}, {' ', 0, 0}, {'!', 0, 1}};
    for (const char c : {'X', 'O', '#'})
        for (int run = 1; run <= 14; ++run)
            for (int end = 0; end <= 2; ++end) shapes.push_back({c, run, end});
    for (const auto& [own, opp] : {std::pair{'X', 'O'}, std::pair{'O', 'X'}})
        for (const side_shape& a : shapes)
            for (const side_shape& b : shapes)
                ASSERT_TRUE(graded_entries(a, b, own, opp) == entries_of(a, b, own, opp).graded &&
                            immediate_by_sides[side_code(a, own, opp)][side_code(b, own, opp)] ==
                                entries_of(a, b, own, opp).immediate)
                    << own << " '" << a.neighbour << "' " << a.run << " " << a.end << " / '"
                    << b.neighbour << "' " << b.run << " " << b.end;
}

bool same_entries(const position_entries& a, const position_entries& b) {
    if (a.near != b.near || a.immediate != b.immediate || a.masks != b.masks ||
        a.row_entries != b.row_entries || a.rows_found != b.rows_found ||
        a.base.count != b.base.count)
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

// A copy of the board that follows the game from outside the engine, its entries brought up
// to date stone by stone whenever they can be, against a whole pass after every reply.
TEST(FastPath, EntriesFollowedStoneByStoneMatchAWholePass) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    int compared = 0, by_stones = 0;
    for (const int side : {15, 20, 40}) {
        fast_memory kept;
        followed_board live;
        position_entries followed;
        turn_game game(side, 5u + side);
        for (int move = 0; move < 1500; ++move) {
            const cell_grid* grid = nullptr;
            game.step(kept, [&](const owned_board& b) {
                grid = &b.grid;
                // Before the reply too, so that the entries follow one stone as well as two.
                if (follow_position(b.grid, side, side, 'X', 'O', live, followed)) ++by_stones;
            });
            if (grid == nullptr) continue;
            if (follow_position(*grid, side, side, 'X', 'O', live, followed)) ++by_stones;
            position_entries whole;
            find_entries(live.symbols, 'X', 'O', whole);
            ASSERT_TRUE(same_entries(followed, whole)) << side << " move " << move;
            position_entries engines;  // the engine's own, on the position of its reply
            find_entries(kept.live.symbols, 'X', 'O', engines);
            ASSERT_TRUE(same_entries(kept.entries, engines)) << side << " move " << move;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(by_stones, compared);
}

// The same games with and without the kept trials, from the same start of the generator:
// the same replies, line for line.
TEST(FastPath, KeptTrialsGiveTheSameReplies) {
    for (const int side : {15, 20}) {
        std::string transcripts[2];
        for (const bool keep : {true, false}) {
            std::ostringstream out;
            scoped_reply_stream replies(out);
            seed_random(1);
            fast_memory kept;
            turn_game game(side, 99u + side);
            for (int move = 0; move < 800; ++move)
                game.step(kept, [&](const owned_board&) {
                    if (!keep) forget_grades(kept.cache);
                });
            transcripts[keep ? 0 : 1] = out.str();
        }
        const auto differ = std::mismatch(transcripts[0].begin(), transcripts[0].end(),
                                          transcripts[1].begin(), transcripts[1].end());
        EXPECT_TRUE(differ.first == transcripts[0].end() && differ.second == transcripts[1].end())
            << side << ": the replies part after byte " << differ.first - transcripts[0].begin();
    }
}

// Games by TURN whose squares wander around the previous one, so that most replies follow
// the one before by two stones, with refused squares, restarts and position lists between.
std::string turn_heavy_session(std::mt19937& rng) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    std::ostringstream s;
    const int side = pick(8, 13);
    s << "START " << side << "\n";
    if (pick(0, 1) == 0) s << "BEGIN\n";
    int x = pick(0, side - 1), y = pick(0, side - 1);
    for (int turn = 0; turn < 60; ++turn) {
        const int what = pick(0, 99);
        if (what < 3) {
            s << "RESTART\n";
        } else if (what < 6) {
            s << "BOARD\n";
            for (int e = pick(0, side); e > 0; --e)
                s << pick(0, side - 1) << "," << pick(0, side - 1) << "," << pick(1, 3) << "\n";
            const int row = pick(0, side - 1), owner = pick(1, 3);
            for (int i = pick(0, 3); i < side - pick(0, 3); ++i)
                s << i << "," << row << "," << owner << "\n";
            s << "DONE\n";
        } else if (what < 9) {
            s << "TURN " << pick(-1, side) << "," << side << "\n";
        } else {
            x = std::clamp(x + pick(-2, 2), 0, side - 1);
            y = std::clamp(y + pick(-2, 2), 0, side - 1);
            s << "TURN " << x << "," << y << "\n";
        }
    }
    s << "END\n";
    return s.str();
}

TEST(FastPath, TurnHeavySessionsGiveTheSameReplies) {
    std::mt19937 rng(31);
    for (int round = 0; round < 12; ++round) {
        const std::string session = turn_heavy_session(rng);
        ASSERT_EQ(replies_of(session, engine_path::fast), replies_of(session, engine_path::literal))
            << session;
    }
}

}  // namespace
