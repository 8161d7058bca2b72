// Whole games through the command loop against an opponent that sees every reply before it
// moves: every reply must name a square of the board that was empty, until the board is full.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "board/size_limits.h"
#include "protocol/session.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/manager_board.h"

namespace novra_test {
namespace {

using novra::engine_path;
using Tarvane::max_board_side;
using Tarvane::min_board_side;

// Owners on the referee's board.
constexpr int engine_owner = 1;
constexpr int opponent_owner = 2;
// The smallest and the largest side, and the last row or column of the largest.
constexpr int least = min_board_side;
constexpr int most = max_board_side;
constexpr int far = max_board_side - 1;

// Input made one line at a time, when the session asks for it.
class lines_on_demand : public std::streambuf {
public:
    explicit lines_on_demand(std::function<std::string()> next_line)
        : next_line_(std::move(next_line)) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        line_ = next_line_();
        if (line_.empty()) return traits_type::eof();
        setg(&line_[0], &line_[0], &line_[0] + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    std::function<std::string()> next_line_;
    std::string line_;
};

struct stone {
    int x;
    int y;
    int owner;  // 1 the engine, 2 the opponent
};

struct game_plan {
    int width;
    int height;
    engine_path path;
    int opponent_moves;  // at most; the game also ends when the board is full
    bool engine_begins = false;
    std::vector<stone> position = {};  // a BOARD list to open the game with
    int first_x = -1;                  // the opponent's first move, if not left to chance
    int first_y = -1;
};

std::ostream& operator<<(std::ostream& out, const game_plan& plan) {
    out << plan.width << " x " << plan.height << ", "
        << (plan.path == engine_path::fast ? "fast" : "reference") << " path";
    if (plan.engine_begins) out << ", engine begins";
    if (!plan.position.empty()) out << ", from a position";
    if (plan.first_x >= 0) out << ", first move " << plan.first_x << "," << plan.first_y;
    return out;
}

// The manager's side of one game: it keeps the board as the replies tell it, checks each
// reply when the session asks for the next line, and plays near the stones.
class referee {
public:
    referee(const game_plan& plan, const std::ostringstream& out)
        : plan_(plan), out_(out), board_(plan.width, plan.height), random_(12345) {}

    std::string next_line() {
        check_replies();
        if (!started_) {
            started_ = true;
            expected_ = expect::ok;
            return "RECSTART " + std::to_string(plan_.width) + "," + std::to_string(plan_.height) +
                   "\n";
        }
        if (plan_.engine_begins && !begun_) {
            begun_ = true;
            expected_ = expect::centre;
            return "BEGIN\n";
        }
        if (!plan_.position.empty() && !positioned_) {
            positioned_ = true;
            std::string lines = "BOARD\n";
            for (const stone& st : plan_.position) {
                board_.place({st.x, st.y}, st.owner);
                lines += std::to_string(st.x) + "," + std::to_string(st.y) + "," +
                         std::to_string(st.owner) + "\n";
            }
            expected_ = free_squares() > 0 ? expect::move : expect::nothing;
            return lines + "DONE\n";
        }
        if (turns_ < plan_.opponent_moves && free_squares() > 0) {
            const square s = turns_ == 0 && plan_.first_x >= 0
                                 ? square{plan_.first_x, plan_.first_y}
                                 : opponent_square();
            ++turns_;
            board_.place(s, opponent_owner);
            expected_ = free_squares() > 0 ? expect::move : expect::nothing;
            return "TURN " + std::to_string(s.x) + "," + std::to_string(s.y) + "\n";
        }
        expected_ = expect::nothing;
        return "END\n";
    }

    // After the session: the reply to the last command.
    void finish() { check_replies(); }

    int free_squares() const { return board_.area() - static_cast<int>(board_.stones().size()); }
    // Whether the last line asked for a reply.
    bool reply_due() const { return expected_ != expect::nothing; }

private:
    enum class expect { nothing, ok, centre, move };

    void check_replies() {
        std::vector<std::string> lines;
        std::istringstream fresh(out_.str().substr(read_));
        read_ = out_.str().size();
        for (std::string line; std::getline(fresh, line);) lines.push_back(line);
        if (expected_ == expect::nothing) {
            EXPECT_TRUE(lines.empty()) << "unexpected reply " << lines.front();
            return;
        }
        ASSERT_EQ(lines.size(), 1u) << "one reply line expected";
        if (expected_ == expect::ok) {
            EXPECT_EQ(lines[0], "OK");
            return;
        }
        square s{};
        ASSERT_TRUE(parse_move(lines[0], s)) << "not a move: " << lines[0];
        ASSERT_TRUE(board_.on_board(s)) << "off the board: " << lines[0];
        if (expected_ == expect::centre) {
            EXPECT_EQ(s.x, plan_.width / 2);
            EXPECT_EQ(s.y, plan_.height / 2);
        }
        EXPECT_TRUE(board_.place(s, engine_owner))
            << "the engine played on a taken square: " << lines[0];
    }

    // An empty square at most two steps from a stone, or any empty square.
    square opponent_square() {
        std::vector<square> near;
        std::vector<square> any;
        for (int y = 0; y < plan_.height; ++y)
            for (int x = 0; x < plan_.width; ++x) {
                if (!board_.is_free({x, y})) continue;
                any.push_back({x, y});
                bool close = false;
                for (int dy = -2; dy <= 2 && !close; ++dy)
                    for (int dx = -2; dx <= 2 && !close; ++dx) {
                        const square n{x + dx, y + dy};
                        close = board_.on_board(n) && !board_.is_free(n);
                    }
                if (close) near.push_back({x, y});
            }
        const std::vector<square>& from = near.empty() ? any : near;
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }

    game_plan plan_;
    const std::ostringstream& out_;
    manager_board board_;
    std::mt19937 random_;
    std::size_t read_ = 0;
    expect expected_ = expect::nothing;
    bool started_ = false;
    bool begun_ = false;
    bool positioned_ = false;
    int turns_ = 0;
};

// Plays the game; returns the number of squares left empty.
int play(const game_plan& plan) {
    std::ostringstream out;
    referee ref(plan, out);
    lines_on_demand input([&] { return ref.next_line(); });
    std::istream in(&input);
    EXPECT_EQ(novra::run_session(in, out, plan.path), 0);
    ref.finish();
    return ref.free_squares();
}

TEST(WholeGames, SmallBoardsPlayedUntilFull) {
    const std::vector<stone> opening = {{3, 3, 2}, {4, 3, 1}, {3, 4, 2}, {0, 0, 1}, {6, 6, 2}};
    for (engine_path path : {engine_path::reference, engine_path::fast}) {
        for (const game_plan& plan : {
                 game_plan{least, least, path, 100},
                 game_plan{least, least, path, 100, true},
                 game_plan{6, 9, path, 100},
                 game_plan{9, least, path, 100, true},
                 game_plan{7, 7, path, 100, false, opening},
                 game_plan{8, 8, path, 100, false, {}, 7, 7},
             }) {
            SCOPED_TRACE(testing::Message() << plan);
            EXPECT_EQ(play(plan), 0);
        }
    }
}

// The reference costs every candidate 21 searches of the whole board, so the largest
// boards get few moves, near a corner where there are few candidates.
TEST(WholeGames, OpeningsOnBoardsUpToTheLargest) {
    // The opponent's four in the far corner: the reply comes from the first stage.
    const std::vector<stone> corner_four = {{far, far, 2},
                                            {far - 1, far - 1, 2},
                                            {far - 2, far - 2, 2},
                                            {far - 3, far - 3, 2},
                                            {0, 0, 1}};
    for (const game_plan& plan : {
             game_plan{15, 15, engine_path::reference, 12},
             game_plan{20, 20, engine_path::fast, 10, true},
             game_plan{12, 30, engine_path::fast, 8, false, {{11, 29, 2}, {10, 29, 1}}},
             game_plan{most, least, engine_path::fast, 8},
             game_plan{least, most, engine_path::fast, 8, true},
             game_plan{most, 7, engine_path::fast, 4, false, {}, far, 6},
             game_plan{37, 64, engine_path::fast, 1, false, {}, 36, 63},
             game_plan{64, 37, engine_path::fast, 1, false, {}, 0, 36},
             game_plan{most, most, engine_path::fast, 0, false, corner_four},
             game_plan{most, most, engine_path::fast, 1, false, {}, far, far},
         }) {
        SCOPED_TRACE(testing::Message() << plan);
        play(plan);
    }
}

// Each reply must arrive, flushed, before the manager writes its next line.
TEST(WholeGames, TheEngineProgramAnswersEachMoveBeforeTheNext) {
    for (const game_plan& plan : {
             game_plan{least, least, engine_path::fast, 100},
             game_plan{15, 15, engine_path::fast, 10, true},
             game_plan{8, 12, engine_path::fast, 6, false, {{7, 11, 2}, {0, 0, 1}}},
         }) {
        SCOPED_TRACE(testing::Message() << plan);
        engine_process engine(NOVRA_ENGINE_PATH);
        std::ostringstream out;
        referee ref(plan, out);
        for (;;) {
            const std::string line = ref.next_line();
            ASSERT_TRUE(engine.send(line, std::chrono::seconds(20)))
                << "the engine stopped reading before " << line;
            if (line == "END\n") break;
            if (ref.reply_due()) {
                std::string reply;
                ASSERT_TRUE(engine.next_line(reply, std::chrono::seconds(20)))
                    << "no reply to " << line;
                out << reply << '\n';
            }
        }
        engine.close_input();
        const engine_result end = engine.finish(std::chrono::seconds(20));
        out << end.out;
        ref.finish();
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.err, "");
        if (plan.width == least) {
            EXPECT_EQ(ref.free_squares(), 0);
        }
    }
}

}  // namespace
}  // namespace novra_test
