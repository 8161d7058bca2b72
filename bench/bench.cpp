#include "bench/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "bench/positions.h"
#include "engine/choose.h"
#include "engine/fast_rank.h"
#include "engine/random.h"
#include "protocol/reply.h"

namespace novra {

using namespace Tarvane;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

struct timed_reply {
    std::string reply;
    double seconds;
};

timed_reply answer_once(const bench_position& position, engine_path path) {
    owned_board board;
    set_up(position, board);
    scoped_engine_path scan(path);
    std::ostringstream out;
    scoped_reply_stream capture(out);
    novra::seed_random(1);
    const auto start = clock_type::now();
    choose_move(board.grid, board.width, board.height, 'X', 'O', position.last_x, position.last_y,
                path);
    const double seconds = seconds_since(start);
    std::string reply = out.str();
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return {reply.empty() ? "(none)" : reply, seconds};
}

// The best of a few runs, so that a cold cache does not count; the literal path is too slow
// on large boards to run more than once.
timed_reply answer(const bench_position& position, engine_path path) {
    const int runs = path == engine_path::fast ? 5 : 1;
    timed_reply best = answer_once(position, path);
    for (int i = 1; i < runs; ++i) {
        const timed_reply again = answer_once(position, path);
        if (again.seconds < best.seconds) best.seconds = again.seconds;
    }
    return best;
}

// Time to grade one candidate on the fast path, the position's own work excluded.
double seconds_per_candidate(const bench_position& position, int& candidates) {
    owned_board board;
    set_up(position, board);
    symbol_board symbols;
    load_symbols(board.grid, board.width, board.height, symbols);
    fast_grader grader(symbols, 'X', 'O');
    square_list squares;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
            if (is_candidate(board.grid, x, y)) squares.push_back({x, y});
    candidates = static_cast<int>(squares.size());
    if (squares.empty()) return 0.0;
    int checksum = 0;
    int rounds = 0;
    const auto start = clock_type::now();
    do {  // at least a hundredth of a second of grading, for a steady figure
        for (const square s : squares) checksum += grader.grade(s.x, s.y).attack_code;
        ++rounds;
    } while (seconds_since(start) < 0.01);
    const double seconds = seconds_since(start);
    if (checksum == -12345) std::puts("");  // keeps the grading from being optimised away
    return seconds / (static_cast<double>(candidates) * rounds);
}

}  // namespace

int run_bench(int argc, char** argv) {
    const bool full = argc >= 1 && std::strcmp(argv[0], "full") == 0;
    std::printf("%-18s %6s %9s %9s %12s %12s %9s %11s\n", "position", "stones", "fast", "literal",
                "fast s", "literal s", "ratio", "us/cand");
    double fast_total = 0;
    double literal_total = 0;
    int disagreements = 0;
    for (const bench_position& position : bench_positions(full)) {
        const timed_reply fast = answer(position, engine_path::fast);
        const timed_reply literal = answer(position, engine_path::literal);
        int candidates = 0;
        const double per_candidate = seconds_per_candidate(position, candidates);
        fast_total += fast.seconds;
        literal_total += literal.seconds;
        const bool same = fast.reply == literal.reply;
        if (!same) ++disagreements;
        std::printf("%-18s %6zu %9s %9s %12.6f %12.6f %8.0fx %11.3f%s\n", position.name.c_str(),
                    position.stones.size(), fast.reply.c_str(), literal.reply.c_str(), fast.seconds,
                    literal.seconds, literal.seconds / fast.seconds, per_candidate * 1e6,
                    same ? "" : "  DISAGREE");
        std::fflush(stdout);
    }
    std::printf("%-18s %6s %9s %9s %12.6f %12.6f %8.0fx\n", "total", "", "", "", fast_total,
                literal_total, literal_total / fast_total);
    if (disagreements > 0) {
        std::printf("%d position(s) answered differently by the two paths\n", disagreements);
        return 1;
    }
    return 0;
}

}  // namespace novra
