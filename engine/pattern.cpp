#include "engine/pattern.h"

namespace novra {

using namespace Tarvane;

namespace {

side_class side_of(const cell& q, int d, char s) {
    return classify_side(q.neighbour(d).symbol, q.run_end[d], s);
}

// Stones of s touching q in direction d.
int touching_run(const cell& q, int d, char s) {
    return q.neighbour(d).symbol == s ? q.run_len[d] : 0;
}

// The gap branch: one empty square beyond the runs touching q, then more stones of s.
bool gap_matches(const cell_grid& grid, const cell& q, int k, char s, int m, int t, int length) {
    const int u = m + t;
    const cell& last_k = *grid[slot_of(shift_x(q.x, k, m), shift_y(q.y, k, m))];
    const cell& gap_k = last_k.neighbour(k);
    if (is_sentinel(gap_k) || gap_k.symbol != ' ') return false;
    if (gap_k.neighbour(k).symbol == s) return u + gap_k.run_len[k] == length;

    const int back = opposite(k);
    const cell& last_t = *grid[slot_of(shift_x(q.x, back, t), shift_y(q.y, back, t))];
    const cell& gap_t = last_t.neighbour(back);
    return !is_sentinel(gap_t) && gap_t.symbol == ' ' && gap_t.neighbour(back).symbol == s &&
           u + gap_t.run_len[back] == length;
}

bool axis_matches(const cell_grid& grid, const cell& q, int k, char s, int length, int contiguous,
                  int m, int t) {
    const int u = m + t;
    if (u == length) return contiguous == 1;
    if (u > length) return false;
    if (contiguous == 1 || u == 0) return false;
    return gap_matches(grid, q, k, s, m, t, length);
}

}  // namespace

int shift_x(int x, int d, int n) { return x + n * (step_x(x, d) - x); }
int shift_y(int y, int d, int n) { return y + n * (step_y(y, d) - y); }

int line_check(const cell_grid& grid, int x, int y, int k, int check_level, int check_all,
               char symbol) {
    bring_runs_up_to_date(grid);
    const cell& q = *grid[slot_of(x, y)];
    const side_class a = side_of(q, k, symbol);
    const side_class b = side_of(q, opposite(k), symbol);
    return (passing_levels(a, b) & accepted_levels(check_level, check_all)) != 0 ? 1 : 0;
}

int axis_entry(const cell_grid& grid, int x, int y, int k, const pattern_spec& search) {
    bring_runs_up_to_date(grid);
    const cell& q = *grid[slot_of(x, y)];
    const int m = touching_run(q, k, search.symbol);
    const int t = touching_run(q, opposite(k), search.symbol);
    if (!axis_matches(grid, q, k, search.symbol, search.length, search.contiguous, m, t)) return -1;
    if (line_check(grid, x, y, k, search.check_level, search.check_all, search.symbol) != 1)
        return -1;
    return m > 0 && t > 0 ? 1 : 0;
}

square_list find_pattern_moves(const cell_grid& grid, int width, int height, char symbol,
                               int length, int contiguous, int check_level, int check_all,
                               std::vector<int>& both_sides) {
    bring_runs_up_to_date(grid);
    square_list squares;
    both_sides.clear();
    if (length < 1 || length > 9) return squares;
    const pattern_spec search{symbol, length, contiguous, check_level, check_all};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (grid[slot_of(x, y)]->symbol != ' ') continue;
            for (int k = 0; k < axis_count; ++k) {
                const int entry = axis_entry(grid, x, y, k, search);
                if (entry < 0) continue;
                squares.push_back({x, y});
                both_sides.push_back(entry);
            }
        }
    }
    return squares;
}

square_list find_pattern_moves(const cell_grid& grid, int width, int height,
                               const pattern_spec& search, std::vector<int>& both_sides) {
    return find_pattern_moves(grid, width, height, search.symbol, search.length, search.contiguous,
                              search.check_level, search.check_all, both_sides);
}

}  // namespace novra
