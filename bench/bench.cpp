#include "bench/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "bench/positions.h"
#include "engine/choose.h"
#include "engine/fast/ranking.h"
#include "explain/explanation_json.h"
#include "explain/explanation_text.h"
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

// One reply from the engine's generator at its first draw; what the engine keeps from earlier
// runs serves only its storage, since every run sets up a board of its own.
// With `why`, the reply's explanation is asked for, and with `write` also written as JSON and as
// text; all of that counts in the time.
timed_reply answer_once(const bench_position& position, engine& player,
                        move_explanation* why = nullptr, bool write = false) {
    owned_board board;
    set_up(position, board);
    board.grid.rescan = rescan_mode_of(player.path);  // as a session's live board does
    board.grid.defer_runs = true;
    std::ostringstream out;
    scoped_reply_stream capture(out);
    player.random = feedback_random();
    const auto start = clock_type::now();
    choose_move(board.grid, board.width, board.height, 'X', 'O', position.last_x, position.last_y,
                player, why);
    std::size_t written = 0;
    if (why != nullptr && write)
        written = explanation_json(*why).size() + explanation_text(*why).size();
    const double seconds = seconds_since(start);
    if (written == 1) std::puts("");  // keeps the writing from being optimised away
    std::string reply = out.str();
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return {reply.empty() ? "(none)" : reply, seconds};
}

// The best of a few runs, so that a cold cache does not count; the reference is too slow
// on large boards to run more than once.
timed_reply answer(const bench_position& position, engine_path path) {
    const int runs = path == engine_path::fast ? 5 : 1;
    engine player(path);
    timed_reply best = answer_once(position, player);
    for (int i = 1; i < runs; ++i) {
        const timed_reply again = answer_once(position, player);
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

// A position list of `stones` stones on a cleared 100 x 100 board, as the command loop reads
// it: the clearing, then one place_stone per entry, the runs deferred or rescanned per stone.
std::vector<placed_stone> board_list(int stones) {
    std::vector<placed_stone> list;
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const char owners[] = {'X', 'O', '#'};
    while (static_cast<int>(list.size()) < stones) {
        const int x = static_cast<int>(next() % 100), y = static_cast<int>(next() % 100);
        list.push_back({x, y, owners[next() % 3]});
    }
    return list;
}

// The fast path reads no runs, so a deferred list is paid for only by a later reader of them;
// `then_read` adds what that reader pays.
double seconds_reading(const std::vector<placed_stone>& list, bool defer, bool then_read) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        owned_board board;
        board.width = board.height = 100;
        board.grid.defer_runs = defer;
        std::ostringstream sink;
        scoped_reply_stream quiet(sink);
        const auto start = clock_type::now();
        take_position_list(board, list);
        if (then_read) bring_runs_up_to_date(board.grid);
        const double seconds = seconds_since(start);
        if (seconds < best) best = seconds;
    }
    return best;
}

void bench_board_list() {
    const std::vector<placed_stone> list = board_list(2500);
    const double deferred = seconds_reading(list, true, false);
    const double deferred_read = seconds_reading(list, true, true);
    const double per_stone = seconds_reading(list, false, false);
    std::printf("%-18s %6zu %21s %12.6f %12.6f %8.0fx  (list deferred, runs per stone)\n",
                "100x100 BOARD list", list.size(), "", deferred, per_stone, per_stone / deferred);
    std::printf("%-18s %6zu %21s %12.6f %12.6f %8.0fx  (list deferred and runs read)\n",
                "100x100 BOARD read", list.size(), "", deferred_read, per_stone,
                per_stone / deferred_read);
}

// A reply from a new engine, prepared as START prepares it, then the opponent's quiet stone and
// the reply to it, as the next TURN of a game: each timed alone, the best of five runs.
struct turn_pair {
    timed_reply fresh;
    timed_reply next;
};

turn_pair answer_fresh_then_next(const bench_position& position) {
    turn_pair best{{"", 1e9}, {"", 1e9}};
    for (int run = 0; run < 5; ++run) {
        owned_board board;
        set_up(position, board);
        board.grid.defer_runs = true;  // as a session's live board does
        engine player(engine_path::fast);
        prepare_engine(player, position.width, position.height);  // as START does
        board.grid.rescan = rescan_mode_of(player.path);
        std::ostringstream fresh_out, next_out;
        clock_type::time_point start;
        double seconds = 0;
        {
            scoped_reply_stream capture(fresh_out);
            start = clock_type::now();
            choose_move(board.grid, board.width, board.height, 'X', 'O', position.last_x,
                        position.last_y, player);
            seconds = seconds_since(start);
        }
        if (seconds < best.fresh.seconds) best.fresh = {fresh_out.str(), seconds};
        const placed_stone turn = quiet_stone(board, 'O', 77);
        {
            scoped_reply_stream capture(next_out);
            start = clock_type::now();
            place_stone(board.grid, board.width, board.height, turn.x, turn.y, 'O', false, true);
            choose_move(board.grid, board.width, board.height, 'X', 'O', turn.x, turn.y, player);
            seconds = seconds_since(start);
        }
        if (seconds < best.next.seconds) best.next = {next_out.str(), seconds};
    }
    for (timed_reply* t : {&best.fresh, &best.next})
        if (!t->reply.empty() && t->reply.back() == '\n') t->reply.pop_back();
    return best;
}

void bench_fresh_and_next(const bench_position& position) {
    const turn_pair pair = answer_fresh_then_next(position);
    std::printf("%-18s %6zu %9s %9s %12.6f %12s %9s %11s  (fresh reply, fast path)\n",
                position.name.c_str(), position.stones.size(), pair.fresh.reply.c_str(), "",
                pair.fresh.seconds, "", "", "");
    std::printf("%-18s %6zu %9s %9s %12.6f %12s %9s %11s  (the next TURN, fast path)\n",
                position.name.c_str(), position.stones.size() + 2, pair.next.reply.c_str(), "",
                pair.next.seconds, "", "", "");
}

// A position list as the session takes it, from the BOARD line to the reply to DONE: the
// clearing of the live 100 x 100 board, one place_stone per entry, the move choice.
void bench_board_to_reply() {
    const std::vector<placed_stone> list = board_list(2500);
    owned_board board;
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    new_board(board.grid, board.width, board.height, 100, 100);  // START 100
    board.grid.defer_runs = true;
    board.grid.rescan = rescan_mode_of(engine_path::fast);
    double best = 1e9;
    std::string reply;
    for (int run = 0; run < 5; ++run) {
        engine player(engine_path::fast);
        prepare_engine(player, board.width, board.height);  // as START does
        std::ostringstream out;
        scoped_reply_stream capture(out);
        const auto start = clock_type::now();
        take_position_list(board, list);
        choose_move(board.grid, board.width, board.height, 'X', 'O', 0, 0, player);
        const double seconds = seconds_since(start);
        if (seconds < best) best = seconds;
        reply = out.str();  // the list repeats squares: refusals, then the move
    }
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    reply = reply.substr(reply.find_last_of('\n') + 1);
    std::printf("%-18s %6zu %9s %9s %12.6f %12s %9s %11s  (BOARD to the reply, fast path)\n",
                "100x100 BOARD", list.size(), reply.c_str(), "", best, "", "", "");
}

// A reply next to the same reply explained: the move choice filling its explanation, and that
// with the JSON and the text written from it; the best of five runs each, taking turns. False
// when a reply differs.
bool bench_explained(const bench_position& position) {
    engine plain(engine_path::fast);
    engine filled(engine_path::fast);
    engine written(engine_path::fast);
    timed_reply best[3] = {{"", 1e9}, {"", 1e9}, {"", 1e9}};
    for (int run = 0; run < 5; ++run) {
        move_explanation why;
        const timed_reply runs[3] = {answer_once(position, plain),
                                     answer_once(position, filled, &why),
                                     answer_once(position, written, &why, true)};
        for (int i = 0; i < 3; ++i)
            if (runs[i].seconds < best[i].seconds) best[i] = runs[i];
    }
    bool same = true;
    const char* what[2] = {"explained by the move choice", "explained, JSON and text written"};
    for (int i = 1; i < 3; ++i) {
        same = same && best[i].reply == best[0].reply;
        std::printf("%-18s %6zu %9s %9s %12.6f %12.6f %8.1fx %11s  (reply, then %s%s)\n",
                    position.name.c_str(), position.stones.size(), best[0].reply.c_str(),
                    best[i].reply.c_str(), best[0].seconds, best[i].seconds,
                    best[i].seconds / best[0].seconds, "", what[i - 1],
                    best[i].reply == best[0].reply ? "" : ": DISAGREE");
    }
    return same;
}

// The big boards by TURN, and a position list to its reply: the fast path alone.
void bench_large_boards() {
    bench_fresh_and_next(spread_100x100());
    bench_fresh_and_next(sparse_100x100());
    bench_board_to_reply();
}

}  // namespace

int run_bench(int argc, char** argv) {
    const bool full = argc >= 1 && std::strcmp(argv[0], "full") == 0;
    std::printf("%-18s %6s %9s %9s %12s %12s %9s %11s\n", "position", "stones", "fast", "reference",
                "fast s", "reference s", "ratio", "us/cand");
    double fast_total = 0;
    double reference_total = 0;
    int disagreements = 0;
    for (const bench_position& position : bench_positions(full)) {
        const timed_reply fast = answer(position, engine_path::fast);
        const timed_reply reference = answer(position, engine_path::reference);
        int candidates = 0;
        const double per_candidate = seconds_per_candidate(position, candidates);
        fast_total += fast.seconds;
        reference_total += reference.seconds;
        const bool same = fast.reply == reference.reply;
        if (!same) ++disagreements;
        std::printf("%-18s %6zu %9s %9s %12.6f %12.6f %8.0fx %11.3f%s\n", position.name.c_str(),
                    position.stones.size(), fast.reply.c_str(), reference.reply.c_str(),
                    fast.seconds, reference.seconds, reference.seconds / fast.seconds,
                    per_candidate * 1e6, same ? "" : "  DISAGREE");
        std::fflush(stdout);
    }
    std::printf("%-18s %6s %9s %9s %12.6f %12.6f %8.0fx\n", "total", "", "", "", fast_total,
                reference_total, reference_total / fast_total);
    if (!full) {  // the reference takes minutes here: the fast path alone
        const bench_position crowded = crowded_100x100();
        const timed_reply fast = answer(crowded, engine_path::fast);
        int candidates = 0;
        const double per_candidate = seconds_per_candidate(crowded, candidates);
        std::printf("%-18s %6zu %9s %9s %12.6f %12s %9s %11.3f  (fast path only)\n",
                    crowded.name.c_str(), crowded.stones.size(), fast.reply.c_str(), "",
                    fast.seconds, "", "", per_candidate * 1e6);
    }
    bench_board_list();
    bench_large_boards();
    for (const bench_position& position : bench_positions(false))
        if (position.name == "20x20 mid-game" && !bench_explained(position)) ++disagreements;
    if (!bench_explained(crowded_100x100())) ++disagreements;
    if (disagreements > 0) {
        std::printf("%d position(s) answered differently by the two paths\n", disagreements);
        return 1;
    }
    return 0;
}

}  // namespace novra
