// The hot pieces of the move choice, one at a time, on the bench positions.
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>

#include "bench/positions.h"
#include "engine/choose.h"
#include "engine/fast/ranking.h"
#include "engine/random.h"
#include "engine/tables.h"
#include "protocol/reply.h"

namespace {

using namespace novra;
using namespace Tarvane;

const bench_position& position_named(const std::string& name) {
    static const std::vector<bench_position> positions = bench_positions(true);
    for (const bench_position& p : positions)
        if (p.name == name) return p;
    return positions.front();
}

const char* const sizes[] = {"20x20 mid-game", "100x100 sparse", "100x100 crowded"};

square first_candidate(const owned_board& board) {
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
            if (is_candidate(board.grid, x, y)) return {x, y};
    return {0, 0};
}

// One stone on and off again, each change bringing the run data of the board up to date.
void stone_placed(benchmark::State& state, rescan_mode mode) {
    owned_board board;
    set_up(position_named(sizes[state.range(0)]), board);
    const square s = first_candidate(board);
    cell& c = *board.grid[slot_of(s.x, s.y)];
    board.grid.rescan = mode;
    for (auto _ : state) {
        c.set_symbol('X');
        c.set_symbol(' ');
    }
    state.SetLabel(sizes[state.range(0)]);
}

void BM_stone_placed_lines(benchmark::State& state) {
    stone_placed(state, rescan_mode::lines_through_square);
}
void BM_stone_placed_whole_board(benchmark::State& state) {
    stone_placed(state, rescan_mode::whole_board);
}

void BM_one_search(benchmark::State& state) {
    owned_board board;
    set_up(position_named(sizes[state.range(0)]), board);
    const pattern_spec search = attack_searches('X')[4];
    std::vector<int> both_sides;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            find_pattern_moves(board.grid, board.width, board.height, search, both_sides));
    state.SetLabel(sizes[state.range(0)]);
}

void BM_one_candidate_graded(benchmark::State& state) {
    owned_board board;
    set_up(position_named(sizes[state.range(0)]), board);
    symbol_board symbols;
    load_symbols(board.grid, board.width, board.height, symbols);
    fast_grader grader(symbols, 'X', 'O');
    const square s = first_candidate(board);
    for (auto _ : state) benchmark::DoNotOptimize(grader.grade(s.x, s.y));
    state.SetLabel(sizes[state.range(0)]);
}

// Every candidate of the position graded afresh, from entries found once: the time per
// candidate is this over the candidate count in the label.
void BM_every_candidate_graded(benchmark::State& state) {
    owned_board board;
    set_up(position_named(sizes[state.range(0)]), board);
    symbol_board symbols;
    load_symbols(board.grid, board.width, board.height, symbols);
    position_entries entries;
    find_entries(symbols, 'X', 'O', entries);
    candidate_grades grades;
    for (auto _ : state) {
        grade_candidates_fast(board.grid, symbols, entries, 'X', 'O', grades);
        benchmark::DoNotOptimize(grades);
    }
    double graded = 0;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) graded += is_candidate_square(symbols, x, y) ? 1 : 0;
    state.counters["candidates"] = graded;
    state.counters["per_candidate"] =
        benchmark::Counter(graded * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(sizes[state.range(0)]);
}

// START, RESTART or RECTSTART at the size the board has (range 0), or the clearing of a
// position list (range 1), on 100 x 100: the blank cells built over the old ones.
void BM_board_rebuilt(benchmark::State& state) {
    std::ostream nowhere(nullptr);
    novra::scoped_reply_stream quiet(nowhere);
    owned_board board;
    new_board(board.grid, board.width, board.height, 100, 100);
    const bool clearing = state.range(0) == 1;
    for (auto _ : state) {
        if (clearing) {
            free_board(board.grid, board.width, board.height);
            build_board(board.grid, board.width, board.height);
        } else {
            new_board(board.grid, board.width, board.height, 100, 100);
        }
        benchmark::DoNotOptimize(board.grid.slots.data());
    }
    state.SetLabel(clearing ? "BOARD clearing" : "new_board, same size");
}

// A fresh spread 100 x 100 board and a fresh memory for the engine, in place of the old ones,
// the memory taken as START takes it.
void start_spread(const bench_position& spread, std::unique_ptr<owned_board>& board,
                  std::unique_ptr<fast_memory>& kept) {
    board = std::make_unique<owned_board>();
    kept = std::make_unique<fast_memory>();
    prepare_fast_memory(*kept, spread.width, spread.height);
    set_up(spread, *board);
    board->grid.defer_runs = true;
}

// The reply to the opponent's next stone on the spread 100 x 100 board, after a reply to the
// position itself: the stone is taken back and played again each time, with the memory the
// first reply left.
void BM_spread_next_turn(benchmark::State& state) {
    std::ostream nowhere(nullptr);
    novra::scoped_reply_stream quiet(nowhere);
    static const bench_position spread = spread_100x100();
    // Made and dropped while the clock stands, the old ones with the new ones' set-up.
    std::unique_ptr<owned_board> board;
    std::unique_ptr<fast_memory> kept;
    for (auto _ : state) {
        state.PauseTiming();
        start_spread(spread, board, kept);
        novra::feedback_random random;
        choose_move_fast(board->grid, board->width, board->height, 'X', 'O', spread.last_x,
                         spread.last_y, *kept, random);
        const placed_stone turn = quiet_stone(*board, 'O', 77);
        state.ResumeTiming();
        place_stone(board->grid, board->width, board->height, turn.x, turn.y, 'O', false, true);
        choose_move_fast(board->grid, board->width, board->height, 'X', 'O', turn.x, turn.y, *kept,
                         random);
    }
}

// The reply to the spread 100 x 100 board itself, from a fresh memory taken as START takes it:
// every candidate's trial made afresh.
void BM_spread_fresh_reply(benchmark::State& state) {
    std::ostream nowhere(nullptr);
    novra::scoped_reply_stream quiet(nowhere);
    static const bench_position spread = spread_100x100();
    std::unique_ptr<owned_board> board;
    std::unique_ptr<fast_memory> kept;
    for (auto _ : state) {
        state.PauseTiming();
        start_spread(spread, board, kept);
        novra::feedback_random random;
        state.ResumeTiming();
        choose_move_fast(board->grid, board->width, board->height, 'X', 'O', spread.last_x,
                         spread.last_y, *kept, random);
    }
}

// The same reply to the same board taken as a session takes it: START 100 on a live board
// whose runs wait for a reader, with the engine's memory taken as START takes it, then the
// stones as BOARD places them. The board built above has every line rescanned for every stone,
// which a session's board never has, and that leaves the caches full of cells the reply does
// not read.
void BM_spread_fresh_after_board(benchmark::State& state) {
    std::ostream nowhere(nullptr);
    novra::scoped_reply_stream quiet(nowhere);
    static const bench_position spread = spread_100x100();
    owned_board board;
    new_board(board.grid, board.width, board.height, spread.width, spread.height);
    board.grid.defer_runs = true;
    std::unique_ptr<fast_memory> kept;
    for (auto _ : state) {
        state.PauseTiming();
        take_position_list(board, spread.stones);
        kept = std::make_unique<fast_memory>();
        prepare_fast_memory(*kept, spread.width, spread.height);  // as START does
        novra::feedback_random random;
        state.ResumeTiming();
        choose_move_fast(board.grid, board.width, board.height, 'X', 'O', spread.last_x,
                         spread.last_y, *kept, random);
    }
}

BENCHMARK(BM_board_rebuilt)->DenseRange(0, 1);
BENCHMARK(BM_spread_fresh_reply)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_spread_fresh_after_board)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_spread_next_turn)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_stone_placed_lines)->DenseRange(0, 2);
BENCHMARK(BM_stone_placed_whole_board)->DenseRange(0, 2);
BENCHMARK(BM_one_search)->DenseRange(0, 2);
BENCHMARK(BM_one_candidate_graded)->DenseRange(0, 2);
BENCHMARK(BM_every_candidate_graded)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
