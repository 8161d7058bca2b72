// novra_soak: a tournament manager in miniature. It starts two engine processes, sets up each
// game (START n, RECTSTART w,h or RESTART, with INFO lines), opens with BEGIN and relays every
// reply to the other engine as TURN or as the whole position in BOARD ... DONE, until five in a
// row or a full board. Every reply must arrive in time, be one line and name an empty square.
//
//   novra_soak [--engine PATH] [--games N] [--min-size N] [--max-size N] [--seed N]
//              [--timeout SECONDS] [--quiet]
//
// The run is fixed by the seed: the sizes, the relay forms and the INFO lines are drawn from
// it, and the engines draw their own moves from an unseeded generator.
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/size_limits.h"
#include "protocol/session.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/manager_board.h"
#include "tests/support/split_mix.h"

namespace {

using steady = std::chrono::steady_clock;
using novra_test::manager_board;
using novra_test::split_mix;
using Tarvane::max_board_side;
using Tarvane::min_board_side;

// Set by SIGINT or SIGTERM: a long run stops after its current move and still reports.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) { interrupted = 1; }

struct options {
    std::string engine = NOVRA_ENGINE_PATH;
    int games = 20;
    int min_size = min_board_side;
    int max_size = 30;
    std::uint64_t seed = 1;
    double timeout_seconds = 10;
    bool quiet = false;
};

// ---- one engine process -------------------------------------------------------------------

using novra_test::engine_process;

std::chrono::milliseconds in_milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// END, then the engine must close its output without a word, exit 0 and leave stderr empty.
std::string finish_engine(engine_process& e, double timeout_seconds) {
    e.send("END\n", in_milliseconds(timeout_seconds));
    e.close_input();
    const novra_test::engine_result end = e.finish(in_milliseconds(timeout_seconds));
    std::string problem;
    if (end.timed_out)
        problem = "did not exit after END";
    else if (!end.out.empty())
        problem = "wrote \"" + end.out + "\" after END";
    else if (end.status != 0)
        problem = "exit status " + std::to_string(end.status) + " after END";
    if (!end.err.empty()) problem += (problem.empty() ? "" : "; ") + ("stderr: " + end.err);
    return problem;
}

// ---- the games ----------------------------------------------------------------------------

struct totals {
    int games = 0;
    long moves = 0;
    int wins = 0;
    int draws = 0;
    int failures = 0;
    double slowest = 0;
    std::string slowest_where;
};

class soak {
public:
    explicit soak(const options& o) : opt_(o), rng_{o.seed} {}

    int run() {
        for (int g = 1; g <= opt_.games && !interrupted; ++g) {
            if (!engines_running_ && !start_engines()) {
                std::printf("cannot start %s\n", opt_.engine.c_str());
                return 2;
            }
            play_game(g);
        }
        if (engines_running_) {
            for (int i = 0; i < 2; ++i) {
                const std::string problem = finish_engine(*engines_[i], opt_.timeout_seconds);
                if (!problem.empty()) {
                    ++sum_.failures;
                    std::printf("failure at the end: engine %d %s\n", i + 1, problem.c_str());
                }
            }
        }
        if (interrupted) std::printf("interrupted\n");
        std::printf("games: %d\nmoves: %ld\nwins: %d\ndraws: %d\nfailures: %d\n", sum_.games,
                    sum_.moves, sum_.wins, sum_.draws, sum_.failures);
        std::printf("slowest reply: %.3f s", sum_.slowest);
        if (!sum_.slowest_where.empty()) std::printf(" (%s)", sum_.slowest_where.c_str());
        std::printf("\n");
        if (sum_.failures > 0) return 1;
        return interrupted ? 130 : 0;
    }

private:
    options opt_;
    split_mix rng_;
    std::unique_ptr<engine_process> engines_[2];
    bool engines_running_ = false;
    int last_width_ = 0;
    int last_height_ = 0;
    totals sum_;

    bool start_engines() {
        for (auto& e : engines_) {
            e = std::make_unique<engine_process>(opt_.engine);
            if (!e->failure().empty()) return false;
        }
        engines_running_ = true;
        last_width_ = last_height_ = 0;
        return true;
    }

    void stop_engines() {
        for (auto& e : engines_) e.reset();  // the runner kills an engine it still holds
        engines_running_ = false;
    }

    bool send(int i, const std::string& text) {
        return engines_[i]->send(text, in_milliseconds(opt_.timeout_seconds));
    }

    // The next reply of engine i, timed; empty `problem` on success. The wait goes in short
    // slices, so that an interrupt ends it at once.
    bool reply(int i, std::string& line, std::string& problem, double& seconds) {
        const auto sent = steady::now();
        const auto deadline = sent + in_milliseconds(opt_.timeout_seconds);
        engine_process& e = *engines_[i];
        for (;;) {
            const bool got = e.next_line(line, std::chrono::milliseconds(100));
            seconds = std::chrono::duration<double>(steady::now() - sent).count();
            if (got) return true;
            if (interrupted) {
                problem = "interrupted";
                return false;
            }
            if (e.output_closed()) {
                problem = "closed its output";
                if (!e.error_output().empty()) problem += "; stderr: " + e.error_output();
                return false;
            }
            if (steady::now() >= deadline) {
                char text[64];
                std::snprintf(text, sizeof text, "no reply within %.1f s", opt_.timeout_seconds);
                problem = text;
                return false;
            }
        }
    }

    bool expect_line(int i, const std::string& text, std::string& problem) {
        std::string line;
        double seconds = 0;
        if (!reply(i, line, problem, seconds)) return false;
        if (line != text) {
            problem = "\"" + line + "\" where \"" + text + "\" was due";
            return false;
        }
        return true;
    }

    std::string setup_command(int width, int height) {
        if (width == last_width_ && height == last_height_) return "RESTART\n";
        if (width == height && rng_.one_in(2)) return "START " + std::to_string(width) + "\n";
        const char* name = rng_.one_in(2) ? "RECTSTART" : "RECSTART";
        return std::string(name) + " " + std::to_string(width) + "," + std::to_string(height) +
               "\n";
    }

    std::string info_lines() {
        std::string text;
        if (rng_.one_in(2))
            text += "INFO timeout_turn " + std::to_string(rng_.between(1, 30) * 1000) + "\n";
        if (rng_.one_in(2)) text += "INFO timeout_match 1000000\n";
        if (rng_.one_in(3)) text += "INFO max_memory 83886080\n";
        if (rng_.one_in(3)) text += "INFO game_type 1\n";
        if (rng_.one_in(3)) text += "INFO rule " + std::to_string(rng_.between(0, 1)) + "\n";
        if (rng_.one_in(4)) text += "INFO folder /tmp\n";
        return text;
    }

    static std::string position_for(const manager_board& board, int receiver) {
        std::string text = "BOARD\n";
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                if (const int who = board.owner({x, y}))
                    text += std::to_string(x) + "," + std::to_string(y) + "," +
                            (who == receiver + 1 ? "1" : "2") + "\n";
        return text + "DONE\n";
    }

    void fail(int game, const std::string& where, const std::string& problem) {
        if (interrupted) {  // the game was cut short, not lost: it counts for nothing
            --sum_.games;
            stop_engines();
            return;
        }
        ++sum_.failures;
        std::printf("game %d: failure: %s: %s\n", game, where.c_str(), problem.c_str());
        std::fflush(stdout);
        stop_engines();
    }

    void play_game(int game) {
        ++sum_.games;
        int width = rng_.between(opt_.min_size, opt_.max_size);
        int height = rng_.one_in(3) ? rng_.between(opt_.min_size, opt_.max_size) : width;
        if (last_width_ > 0 && rng_.one_in(5)) {
            width = last_width_;
            height = last_height_;
        }
        const int relay = rng_.between(0, 2);  // 0 TURN, 1 BOARD, 2 either, move by move
        static const char* relay_names[] = {"TURN", "BOARD", "mixed"};
        const std::string size_text = std::to_string(width) + "x" + std::to_string(height);

        std::string problem;
        const std::string setup = setup_command(width, height);
        const std::string setup_name = setup.substr(0, setup.find_first_of(" \n"));
        for (int i = 0; i < 2; ++i) {
            if (game == 1 || rng_.one_in(10)) {
                if (!send(i, "ABOUT\n") ||
                    !expect_line(i, std::string(novra::identity_line), problem))
                    return fail(game, "engine " + std::to_string(i + 1) + " ABOUT", problem);
            }
            if (!send(i, setup + info_lines()) || !expect_line(i, "OK", problem))
                return fail(game, "engine " + std::to_string(i + 1) + " " + setup_name, problem);
        }
        last_width_ = width;
        last_height_ = height;

        manager_board board(width, height);
        int mover = (game - 1) % 2;
        std::string command = "BEGIN\n";
        int moves = 0;
        std::string outcome;
        for (;;) {
            if (interrupted) return fail(game, size_text, "interrupted");
            const std::string sent = command.substr(0, command.find('\n'));
            if (!send(mover, command))
                return fail(game, size_text + " engine " + std::to_string(mover + 1),
                            "stdin closed");
            std::string line;
            double seconds = 0;
            const std::string where = size_text + ", move " + std::to_string(moves + 1) +
                                      " by engine " + std::to_string(mover + 1) + " after " + sent;
            if (!reply(mover, line, problem, seconds)) return fail(game, where, problem);
            novra_test::square s{};
            if (!novra_test::parse_move(line, s))
                return fail(game, where, "\"" + line + "\" is not a move");
            if (!board.on_board(s)) return fail(game, where, line + " is off the board");
            if (!board.is_free(s)) return fail(game, where, line + " is taken");
            if (!engines_[mover]->unread_output().empty())
                return fail(game, where,
                            "more than one line: \"" + engines_[mover]->unread_output() + "\"");
            if (seconds > sum_.slowest) {
                sum_.slowest = seconds;
                sum_.slowest_where = "game " + std::to_string(game) + ", " + where;
            }
            board.place(s, mover + 1);
            ++moves;
            ++sum_.moves;
            if (board.five_through(s)) {
                ++sum_.wins;
                outcome = "engine " + std::to_string(mover + 1) + " wins";
                break;
            }
            if (board.full()) {
                ++sum_.draws;
                outcome = "draw";
                break;
            }
            mover = 1 - mover;
            const bool as_board = relay == 1 || (relay == 2 && rng_.one_in(2));
            command.clear();
            if (rng_.one_in(8))
                command = "INFO time_left " + std::to_string(rng_.between(0, 100000)) + "\n";
            command += as_board ? position_for(board, mover)
                                : "TURN " + std::to_string(s.x) + "," + std::to_string(s.y) + "\n";
        }
        if (!opt_.quiet)
            std::printf("game %d: %s by %s, %s relay, %d moves, %s\n", game, size_text.c_str(),
                        setup_name.c_str(), relay_names[relay], moves, outcome.c_str());
        std::fflush(stdout);
    }
};

bool parse_options(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--engine" && (v = value())) {
            o.engine = v;
        } else if (a == "--games" && (v = value())) {
            o.games = std::atoi(v);
        } else if (a == "--min-size" && (v = value())) {
            o.min_size = std::atoi(v);
        } else if (a == "--max-size" && (v = value())) {
            o.max_size = std::atoi(v);
        } else if (a == "--seed" && (v = value())) {
            o.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--timeout" && (v = value())) {
            o.timeout_seconds = std::atof(v);
        } else {
            return false;
        }
    }
    return o.games >= 0 && o.min_size >= min_board_side && o.max_size <= max_board_side &&
           o.min_size <= o.max_size && o.timeout_seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse_options(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: novra_soak [--engine PATH] [--games N] [--min-size N] [--max-size N]"
                     " [--seed N] [--timeout SECONDS] [--quiet]\n"
                     "sizes from %d to %d, min-size <= max-size\n",
                     min_board_side, max_board_side);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);  // an engine that dies is reported, not fatal to the manager
    struct sigaction stop {};
    stop.sa_handler = on_interrupt;  // no SA_RESTART: a wait for a reply ends at once
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    return soak(o).run();
}
