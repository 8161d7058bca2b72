// Snapshots of the run data of a board and their comparison, for the board tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/cell.h"
#include "tests/support/board_picture.h"

namespace novra_test {

using Tarvane::cell;
using Tarvane::cell_grid;
using Tarvane::owned_board;
using Tarvane::slot_of;

struct cell_runs {
    bool present = false;
    char symbol = 0;
    Tarvane::direction_ints run_len;
    Tarvane::direction_ints run_end;
};

// Symbol and run data of every square of the board, indexed y * width + x.
inline std::vector<cell_runs> snapshot(const owned_board& board) {
    std::vector<cell_runs> all;
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            cell_runs runs;
            if (const cell* c = board.grid[slot_of(x, y)]) {
                runs.present = true;
                runs.symbol = c->symbol;
                runs.run_len = c->run_len;
                runs.run_end = c->run_end;
            }
            all.push_back(runs);
        }
    return all;
}

// Empty when the two snapshots agree, else the first square and direction that differ.
inline std::string first_difference(const std::vector<cell_runs>& expected,
                                    const std::vector<cell_runs>& actual, int width) {
    if (expected.size() != actual.size()) return "snapshots of different boards";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const cell_runs& e = expected[i];
        const cell_runs& a = actual[i];
        std::ostringstream where;
        where << "square " << i % width << "," << i / width;
        if (e.present != a.present || e.symbol != a.symbol)
            return where.str() + ": symbol or presence differs";
        if (!e.present) continue;
        for (int d = 0; d < Tarvane::direction_count; ++d)
            if (e.run_len[d] != a.run_len[d] || e.run_end[d] != a.run_end[d]) {
                where << " direction " << d << ": expected " << e.run_len[d] << "," << e.run_end[d]
                      << " got " << a.run_len[d] << "," << a.run_end[d];
                return where.str();
            }
    }
    return "";
}

// The run data every cell of `board` would have after a scan of the whole board as it stands,
// computed on a separate copy of its symbols and holes.
inline std::vector<cell_runs> whole_scan_of(const owned_board& board) {
    picture_board copy(rows_of(board), drawn_by::constructor);
    return snapshot(copy);
}

// Empty when the two boards hold the same cells, symbols and run data on every square.
inline std::string first_difference(const owned_board& expected, const owned_board& actual) {
    if (expected.width != actual.width || expected.height != actual.height)
        return "boards of different sizes";
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const cell* e = expected.grid[slot_of(x, y)];
            const cell* a = actual.grid[slot_of(x, y)];
            auto where = [&] { return "square " + std::to_string(x) + "," + std::to_string(y); };
            if ((e == nullptr) != (a == nullptr)) return where() + ": presence differs";
            if (e == nullptr) continue;
            if (e->symbol != a->symbol) return where() + ": symbol differs";
            if (e->run_len == a->run_len && e->run_end == a->run_end) continue;
            for (int d = 0; d < Tarvane::direction_count; ++d)
                if (e->run_len[d] != a->run_len[d] || e->run_end[d] != a->run_end[d]) {
                    std::ostringstream text;
                    text << where() << " direction " << d << ": expected " << e->run_len[d] << ","
                         << e->run_end[d] << " got " << a->run_len[d] << "," << a->run_end[d];
                    return text.str();
                }
        }
    return "";
}

}  // namespace novra_test
