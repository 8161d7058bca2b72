#include "bench/positions.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "engine/choose.h"
#include "engine/fast/ranking.h"
#include "engine/tables.h"
#include "protocol/reply.h"

namespace novra {

using namespace Tarvane;

namespace {

// A private generator, so that positions never depend on the C library's rand().
struct lcg {
    std::uint64_t state;
    int below(int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    }
};

void record_stones(const owned_board& board, bench_position& position) {
    position.stones = stones_of(board);
}

// Whether a stone at c lets an immediate search list a square on one of its four lines.
// Entries depend only on their own line, and runs here stay short, so ten squares suffice.
bool makes_immediate_square(const owned_board& board, const cell& c) {
    const auto immediate = immediate_specs('X', 'O');
    for (int k = 0; k < axis_count; ++k)
        for (int j = -10; j <= 10; ++j) {
            const int x = shift_x(c.x, k, j);
            const int y = shift_y(c.y, k, j);
            if (x < 0 || x >= board.width || y < 0 || y >= board.height) continue;
            if (board.grid[slot_of(x, y)]->symbol != ' ') continue;
            for (const pattern_spec& search : immediate)
                if (axis_entry(board.grid, x, y, k, search) >= 0) return true;
        }
    return false;
}

// The engine plays both sides from the centre until `plies` stones stand, then the opponent
// keeps adding stones until the engine to move has no immediate square, so that the reply
// comes from the candidate ranking.
bench_position self_play(const std::string& name, int side, int plies, unsigned seed) {
    bench_position position{name, side, side, {}, 0, 0, false};
    owned_board board;
    set_up(position, board);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    engine player;  // plays both sides
    player.random.seed_with(seed);
    int last_x = side / 2, last_y = side / 2;
    place_stone(board.grid, side, side, last_x, last_y, 'O', false, false);
    for (int ply = 1; ply < plies * 4; ++ply) {
        const bool engine_to_move = ply % 2 == 1;
        const bool done = ply >= plies && !engine_to_move &&
                          immediate_squares_fast(board.grid, side, side, 'X', 'O').empty();
        if (done) break;
        const char own = engine_to_move ? 'X' : 'O';
        const char opp = engine_to_move ? 'O' : 'X';
        std::ostringstream reply;
        {
            scoped_reply_stream capture(reply);
            choose_move(board.grid, side, side, own, opp, last_x, last_y, player);
        }
        char comma = 0;
        std::istringstream(reply.str()) >> last_x >> comma >> last_y;
    }
    record_stones(board, position);
    position.last_x = last_x;
    position.last_y = last_y;
    return position;
}

// Random stones in a square area around the centre, none giving an immediate square, so that
// the position is crowded yet leaves the decision to the candidate ranking.
bench_position scattered(const std::string& name, int side, int area, int stones, unsigned seed) {
    bench_position position{name, side, side, {}, side / 2, side / 2, false};
    owned_board board;
    set_up(position, board);
    lcg random{seed};
    const int low = (side - area) / 2;
    int placed = 0;
    for (int attempt = 0; placed < stones && attempt < stones * 50; ++attempt) {
        const int x = low + random.below(area);
        const int y = low + random.below(area);
        cell& c = *board.grid[slot_of(x, y)];
        if (c.symbol != ' ') continue;
        c.set_symbol(placed % 2 == 0 ? 'X' : 'O');
        if (makes_immediate_square(board, c)) {
            c.set_symbol(' ');
            continue;
        }
        ++placed;
        position.last_x = x;
        position.last_y = y;
    }
    record_stones(board, position);
    return position;
}

}  // namespace

bench_position crowded_100x100() { return scattered("100x100 crowded", 100, 50, 1000, 32); }

bench_position spread_100x100() { return scattered("100x100 spread", 100, 100, 1000, 33); }

bench_position sparse_100x100() { return self_play("100x100 sparse 40", 100, 38, 34); }

std::vector<placed_stone> stones_of(const owned_board& board) {
    std::vector<placed_stone> stones;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const char s = board.grid[slot_of(x, y)]->symbol;
            if (s != ' ') stones.push_back({x, y, s});
        }
    return stones;
}

placed_stone quiet_stone(const owned_board& board, char symbol, unsigned seed) {
    bench_position copy{"", board.width, board.height, stones_of(board), 0, 0, false};
    owned_board scratch;
    set_up(copy, scratch);
    lcg random{seed};
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const placed_stone& near = copy.stones[random.below(static_cast<int>(copy.stones.size()))];
        const int x = step_x(near.x, random.below(direction_count));
        const int y = step_y(near.y, random.below(direction_count));
        if (x < 0 || x >= board.width || y < 0 || y >= board.height) continue;
        cell& c = *scratch.grid[slot_of(x, y)];
        if (c.symbol != ' ') continue;
        c.set_symbol(symbol);
        const bool quiet =
            immediate_squares_fast(scratch.grid, scratch.width, scratch.height, 'X', 'O').empty();
        c.set_symbol(' ');
        if (quiet) return {x, y, symbol};
    }
    return {-1, -1, symbol};
}

std::vector<bench_position> bench_positions(bool full) {
    std::vector<bench_position> positions = {
        self_play("15x15 early", 15, 6, 11),         self_play("15x15 mid-game", 15, 30, 12),
        scattered("15x15 crowded", 15, 15, 120, 13), self_play("20x20 early", 20, 8, 21),
        self_play("20x20 mid-game", 20, 40, 22),     scattered("20x20 crowded", 20, 20, 200, 23),
        {"15x15 cleared", 15, 15, {}, 0, 0, true},
    };
    if (full) {
        positions.push_back(self_play("100x100 sparse", 100, 12, 31));
        positions.push_back(crowded_100x100());
        positions.push_back({"20x20 cleared", 20, 20, {}, 0, 0, true});
    }
    return positions;
}

void take_position_list(owned_board& board, const std::vector<placed_stone>& list) {
    free_board(board.grid, board.width, board.height);
    build_board(board.grid, board.width, board.height);
    for (const placed_stone& s : list)
        place_stone(board.grid, board.width, board.height, s.x, s.y, s.symbol, false, true);
}

void set_up(const bench_position& position, owned_board& board) {
    free_board(board.grid, board.width, board.height);
    board.width = position.width;
    board.height = position.height;
    build_board(board.grid, board.width, board.height);
    if (position.unscanned) return;
    rescan_board(board.grid, board.width, board.height);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (const placed_stone& s : position.stones)
        place_stone(board.grid, board.width, board.height, s.x, s.y, s.symbol, false, true);
}

}  // namespace novra
