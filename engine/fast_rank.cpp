#include "engine/fast_rank.h"

#include <algorithm>
#include <cstring>

#include "engine/tables.h"

namespace novra {

using namespace Tarvane;

namespace {

square square_at(const symbol_board& symbols, int at) {
    return {at % symbols.stride - 1, at / symbols.stride - 1};
}

// Cells built since the last whole rescan hold zero runs, so the live board's own searches
// find nothing there but what its stored runs say.
square_list immediate_squares_on_cells(const cell_grid& board, const symbol_board& symbols,
                                       const position_entries& entries, char own, char opp) {
    square_list found;
    for (const pattern_spec& search : immediate_specs(own, opp)) {
        for (const int at : entries.near) {
            const square s = square_at(symbols, at);
            for (int k = 0; k < axis_count; ++k)
                if (axis_entry(board, s.x, s.y, k, search) >= 0) found.push_back(s);
        }
        if (!found.empty()) return found;
    }
    return found;
}

}  // namespace

namespace {

void count_rows(position_entries& entries, immediate_rows rows, int by) {
    for (; rows != 0; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        entries.row_entries[r] += by;
        if (entries.row_entries[r] == 0)
            entries.rows_found &= static_cast<immediate_rows>(~(1u << r));
        else
            entries.rows_found |= static_cast<immediate_rows>(1u << r);
    }
}

// look_along and side_code at once: the walk already knows which symbol it met.
int look_and_code(const symbol_board& board, int at, int d, char own, char opp, side_shape& side) {
    const int step = board.step[d];
    int p = at + step;
    const char c = board[p];
    if (c == '!') {
        side = {'!', 0, 1};
        return 2;
    }
    if (c == ' ') {
        side = {' ', 0, 2};
        return 0;
    }
    int run = 0;
    while (board[p] == c) {
        ++run;
        p += step;
    }
    const int end = board[p] != ' ' ? 2 : board[p + step] == ' ' ? 0 : 1;
    side = {c, run, end};
    if (c == own) return run_side_code(true, run, end);
    if (c == opp) return run_side_code(false, run, end);
    return 1 + end;
}

// Finds the entries of empty square `at` next to a stone, in place of what it had.
void find_square(const symbol_board& symbols, int at, position_entries& entries) {
    side_slot* sides = &entries.sides[direction_count * at];
    code_slot* codes = &entries.side_codes[direction_count * at];
    for (int d = 0; d < direction_count; ++d)
        codes[d].code = static_cast<std::uint8_t>(
            look_and_code(symbols, at, d, entries.own, entries.opp, sides[d].shape));
    for (int k = 0; k < axis_count; ++k) {
        const int a = codes[k].code;
        const int b = codes[opposite(k)].code;
        entry_mask& mask = entries.masks[axis_count * at + k];
        const entry_mask found = graded_by_sides[a][b];
        entries.base.change(mask, found);
        mask = found;
        immediate_rows& rows = entries.immediate[axis_count * at + k];
        const immediate_rows found_rows = immediate_by_sides[a][b];
        if (rows != found_rows) {
            count_rows(entries, rows, -1);
            count_rows(entries, found_rows, +1);
            rows = found_rows;
        }
    }
}

// A square that a stone now covers has no entries.
void clear_square(int at, position_entries& entries) {
    for (int k = 0; k < axis_count; ++k) {
        entries.base.remove(entries.masks[axis_count * at + k]);
        entries.masks[axis_count * at + k] = 0;
        count_rows(entries, entries.immediate[axis_count * at + k], -1);
        entries.immediate[axis_count * at + k] = 0;
    }
}

}  // namespace

void find_entries(const symbol_board& symbols, char own, char opp, position_entries& entries) {
    const std::size_t size = symbols.points.size() * axis_count;
    if (entries.masks.size() != size) {
        entries.masks.assign(size, 0);
        entries.immediate.assign(size, 0);
        entries.sides.resize(symbols.points.size() * direction_count);
        entries.side_codes.resize(symbols.points.size() * direction_count);
    } else {
        for (const int at : entries.near)
            for (int k = 0; k < axis_count; ++k) {
                entries.masks[axis_count * at + k] = 0;
                entries.immediate[axis_count * at + k] = 0;
            }
    }
    entries.near.clear();
    entries.rows_found = 0;
    entries.row_entries = {};
    entries.base = {};
    entries.found_on = nullptr;
    entries.own = own;
    entries.opp = opp;
    for (int y = 0; y < symbols.height; ++y) {
        const int row = symbols.index(0, y);
        for (int at = row; at < row + symbols.width; ++at) {
            const board_point& point = symbols.points[at];
            if (point.symbol != ' ' || !point.next_to_stone) continue;
            entries.near.push_back(at);
            find_square(symbols, at, entries);
        }
    }
}

void add_stones_to_entries(const symbol_board& symbols, const std::vector<int>& stones,
                           position_entries& entries) {
    // An entry reads only its square's two sides along one line, so a stone changes only the
    // entries of the squares it is seen from, and those are the squares it sees: the next
    // square, and the first square past the stones beyond, each way. They are looked at on the
    // final position, which every stone's change is read through.
    for (const int stone : stones) {
        clear_square(stone, entries);
        const auto place = std::lower_bound(entries.near.begin(), entries.near.end(), stone);
        if (place != entries.near.end() && *place == stone) entries.near.erase(place);
    }
    for (const int stone : stones)
        for (int k = 0; k < axis_count; ++k) {
            std::array<int, 5> seen;
            const int count = squares_seen_from(symbols, stone, k, seen);
            for (int i = 1; i < count; ++i) {
                const int at = seen[i];
                const auto place = std::lower_bound(entries.near.begin(), entries.near.end(), at);
                if (place == entries.near.end() || *place != at)  // newly next to a stone
                    entries.near.insert(place, at);
                find_square(symbols, at, entries);
            }
        }
}

bool follow_position(const cell_grid& board, int width, int height, char own, char opp,
                     followed_board& live, position_entries& entries) {
    const bool found_here = entries.found_on == &live && live.grid == &board &&
                            entries.build_stamp == live.build_stamp &&
                            entries.change_count == live.change_count && entries.own == own &&
                            entries.opp == opp;
    const std::uint64_t since = live.change_count;
    const bool followed = follow_board(board, width, height, live);
    const bool by_stones = found_here && followed && !board.has_unscanned &&
                           board.change_count - since <= remembered_changes;
    if (by_stones) {
        std::vector<int> stones;
        for (std::uint64_t n = since; n < board.change_count; ++n) {
            const int slot = board.recent_changes[n % remembered_changes];
            stones.push_back(live.symbols.index(slot / grid_side, slot % grid_side));
        }
        add_stones_to_entries(live.symbols, stones, entries);
    } else {
        find_entries(live.symbols, own, opp, entries);
    }
    entries.found_on = &live;
    entries.build_stamp = live.build_stamp;
    entries.change_count = live.change_count;
    return by_stones;
}

square_list first_immediate_squares(const symbol_board& symbols, const position_entries& entries) {
    square_list found;
    if (entries.rows_found == 0) return found;
    const immediate_rows row = entries.rows_found & -entries.rows_found;
    // The four axes of a square side by side, tested at once.
    static_assert(axis_count * sizeof(immediate_rows) == sizeof(std::uint64_t));
    const std::uint64_t on_any_axis = row * 0x0001000100010001ULL;
    for (const int at : entries.near) {
        std::uint64_t axes;
        std::memcpy(&axes, &entries.immediate[axis_count * at], sizeof axes);
        if ((axes & on_any_axis) == 0) continue;
        for (int k = 0; k < axis_count; ++k)
            if ((entries.immediate[axis_count * at + k] & row) != 0)
                found.push_back(square_at(symbols, at));
    }
    return found;
}

fast_grader::fast_grader(symbol_board& symbols, char own, char opp)
    : symbols_(symbols), own_(own), opp_(opp), entries_(found_) {
    find_entries(symbols_, own_, opp_, found_);
    base_present_ = counts_present(found_.base);
}

fast_grader::fast_grader(symbol_board& symbols, char own, char opp, const position_entries& entries)
    : symbols_(symbols), own_(own), opp_(opp), entries_(entries),
      base_present_(counts_present(entries.base)) {}

namespace {

// The side shape of empty square `at` along d: stored for squares next to a stone; any other
// square sees an empty square or the frame there.
side_shape side_of(const symbol_board& board, const position_entries& entries, int at, int d) {
    if (board.points[at].next_to_stone) return entries.sides[direction_count * at + d].shape;
    return board[at + board.step[d]] == ' ' ? side_shape{' ', 0, 2} : side_shape{'!', 0, 1};
}

// The side code of empty square `at` along d, as side_of gives the side.
int code_of(const symbol_board& board, const position_entries& entries, int at, int d) {
    if (board.points[at].next_to_stone) return entries.side_codes[direction_count * at + d].code;
    return board[at + board.step[d]] == ' ' ? 0 : 2;  // the frame: one past it counts as blocked
}

// An empty square whose entries a trial stone changes, with the side codes of its two sides
// along the axis: the far one, which the trial leaves as it is, and the near one, toward the
// trial stone.
struct seen_square {
    int at;
    int far;
    int near_own;  // with the engine's stone on the trial square
    int near_opp;  // with the opponent's
};

// What a square sees toward the trial square once stone s (the engine's when `own_run`) stands
// there, when the `run_before` squares between them hold s too: the run goes on through the
// trial square into the run of s behind it (`behind`, the trial square's side shape the other
// way), and that run's end.
int through_trial(const symbol_board& board, int trial, int back_step, const side_shape& behind,
                  char s, bool own_run, int run_before) {
    if (behind.neighbour == s)
        return run_side_code(own_run, run_before + 1 + behind.run, behind.end);
    if (behind.neighbour != ' ') return run_side_code(own_run, run_before + 1, 2);
    return run_side_code(own_run, run_before + 1, board[trial + 2 * back_step] == ' ' ? 0 : 1);
}

// through_trial for both stones with no stones between: the square next to the trial square.
void next_to_trial(const symbol_board& board, int trial, int back_step, const side_shape& behind,
                   char own, char opp, int& near_own, int& near_opp) {
    if (behind.neighbour == ' ') {
        const int end = board[trial + 2 * back_step] == ' ' ? 0 : 1;
        near_own = run_side_code(true, 1, end);
        near_opp = run_side_code(false, 1, end);
        return;
    }
    near_own = behind.neighbour == own ? run_side_code(true, 1 + behind.run, behind.end)
                                       : run_side_code(true, 1, 2);
    near_opp = behind.neighbour == opp ? run_side_code(false, 1 + behind.run, behind.end)
                                       : run_side_code(false, 1, 2);
}

// The squares seen along direction d from the trial square, from its side shapes `ahead` (along
// d) and `behind`, written in place; the near sides follow from them without walking the line
// again.
// Each square is handed to `visit` as it is found: on one side of a trial square, the next
// square and the first square past the stones beyond.
template <typename Visit>
void see_on_side(const symbol_board& board, const position_entries& entries, int trial, int d,
                 const side_shape& ahead, const side_shape& behind, char own, char opp,
                 const Visit& visit) {
    const int step = board.step[d];
    if (ahead.neighbour == ' ') {
        const int next = trial + step;
        seen_square q;
        q.at = next;
        next_to_trial(board, trial, -step, behind, own, opp, q.near_own, q.near_opp);
        if (!board.points[next].next_to_stone) {  // an empty square or the frame beyond
            q.far = board[next + step] == ' ' ? 0 : 2;
            return visit(q);
        }
        q.far = entries.side_codes[direction_count * next + d].code;
        visit(q);
        const side_shape& far = entries.sides[direction_count * next + d].shape;
        if (!is_stone(far.neighbour) || far.end == 2) return;
        // Past the run beyond the next square: the run, then the empty next square and the stone.
        const int past = next + (far.run + 1) * step;
        const int near = side_code({far.neighbour, far.run, 1}, own, opp);
        return visit(seen_square{past, code_of(board, entries, past, d), near, near});
    }
    if (!is_stone(ahead.neighbour) || ahead.end == 2) return;
    const int past = trial + (ahead.run + 1) * step;
    auto near_with = [&](char s, bool own_run) {
        return ahead.neighbour == s
                   ? through_trial(board, trial, -step, behind, s, own_run, ahead.run)
                   : side_code({ahead.neighbour, ahead.run, 2}, own, opp);
    };
    visit(seen_square{past, code_of(board, entries, past, d), near_with(own, true),
                      near_with(opp, false)});
}

}  // namespace

threat_grades fast_grader::grade(int x, int y) {
    kept_trial trial;
    count_trial(symbols_.index(x, y), trial);
    entry_tally on_own = entries_.base;
    entry_tally on_opp = entries_.base;
    apply_trial(trial, on_own, on_opp);
    return grade_tallies(on_own, on_opp);
}

threat_grades fast_grader::grade(int x, int y, grade_cache& cache) {
    const int at = symbols_.index(x, y);
    // A grading with no trials to follow makes every trial afresh.
    const kept_trial* kept =
        cache.reused_round == 0 ? nullptr : reusable_trial(cache, symbols_, at);
    if (kept == nullptr) {
        kept_trial& trial = fresh_trial(cache, at);
        count_trial(at, trial);
        kept = &trial;
    }
    entry_tally on_own = entries_.base;
    entry_tally on_opp = entries_.base;
    apply_trial(*kept, on_own, on_opp);
    return grade_tallies(on_own, on_opp, base_present_ | kept->own_touched,
                         base_present_ | kept->opp_touched);
}

namespace {

using entry_changes = std::array<std::int8_t, 32>;

void add_entries(entry_changes& changes, entry_mask mask) {
    for (; mask != 0; mask &= mask - 1) ++changes[__builtin_ctz(mask)];
}

void remove_entries(entry_changes& changes, entry_mask mask) {
    for (; mask != 0; mask &= mask - 1) --changes[__builtin_ctz(mask)];
}

}  // namespace

void fast_grader::count_trial(int at, kept_trial& trial) {
    // A square next to a stone has its sides stored; any other sees only empty squares and the
    // frame around it.
    std::array<side_slot, direction_count> open_sides;
    const side_slot* sides = &entries_.sides[direction_count * at];
    if (!symbols_.points[at].next_to_stone) {
        for (int d = 0; d < direction_count; ++d)
            open_sides[d].shape = side_of(symbols_, entries_, at, d);
        sides = open_sides.data();
    }
    entry_changes on_own{};
    const entry_mask* masks = entries_.masks.data();
    // The trial square itself holds a stone now and has no entries.
    entry_mask own_touched = 0;
    for (int k = 0; k < axis_count; ++k) {
        remove_entries(on_own, masks[axis_count * at + k]);
        own_touched |= masks[axis_count * at + k];
    }
    entry_changes on_opp = on_own;
    entry_mask opp_touched = own_touched;
    // The squares it sees keep their far side and see the trial stone on the near one; only
    // the entries that change are counted again. The opponent's trial board is graded by the
    // opponent's searches alone.
    for (int k = 0; k < axis_count; ++k)
        for (int side = 0; side < 2; ++side) {
            const int d = side == 0 ? k : opposite(k);
            const auto visit = [&](const seen_square& q) {
                const entry_mask before = masks[axis_count * q.at + k];
                // entries_of reads its sides in axis order: direction k first.
                const entry_mask own_after = side == 0 ? graded_by_sides[q.far][q.near_own]
                                                       : graded_by_sides[q.near_own][q.far];
                const entry_mask opp_after = (side == 0 ? graded_by_sides[q.far][q.near_opp]
                                                        : graded_by_sides[q.near_opp][q.far]) &
                                             opp_entry_bits;
                if (own_after != before) {
                    remove_entries(on_own, before);
                    add_entries(on_own, own_after);
                    own_touched |= before | own_after;
                }
                const entry_mask opp_before = before & opp_entry_bits;
                if (opp_after != opp_before) {
                    remove_entries(on_opp, opp_before);
                    add_entries(on_opp, opp_after);
                    opp_touched |= opp_before | opp_after;
                }
            };
            see_on_side(symbols_, entries_, at, d, sides[d].shape, sides[opposite(d)].shape, own_,
                        opp_, visit);
        }
    trial.own_change = on_own;
    trial.opp_change = on_opp;
    trial.own_touched = own_touched;
    trial.opp_touched = opp_touched;
}

bool is_candidate_square(const symbol_board& symbols, int x, int y) {
    const int at = symbols.index(x, y);
    return symbols[at] == ' ' && symbols.points[at].within_two_steps;
}

void grade_candidates_fast(const cell_grid& board, symbol_board& symbols,
                           const position_entries& entries, char own, char opp,
                           candidate_grades& grades, grade_cache* cache) {
    grades.clear();
    fast_grader grader(symbols, own, opp, entries);
    if (cache != nullptr) begin_grading(*cache, board, symbols, own, opp);
    // Cells built since the last whole rescan hold zero runs, which the stored-run test reads.
    const bool zero_runs = board.has_unscanned;
    for (int y = 0; y < symbols.height; ++y) {
        const board_point* row = &symbols.points[symbols.index(0, y)];
        for (int x = 0; x < symbols.width; ++x) {
            const bool candidate = zero_runs ? is_candidate(board, x, y)
                                             : row[x].symbol == ' ' && row[x].within_two_steps;
            if (!candidate) continue;
            grades.record({x, y},
                          cache != nullptr ? grader.grade(x, y, *cache) : grader.grade(x, y));
        }
    }
}

void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    grade_candidates_fast(board, symbols, entries, own, opp, grades);
}

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                                 const position_entries& entries, char own, char opp,
                                 candidate_grades& grades, grade_cache* cache) {
    const std::size_t most = static_cast<std::size_t>(symbols.width) * symbols.height;
    grades.attack_grades.reserve(most);
    grades.attack_squares.reserve(most);
    grades.block_grades.reserve(most);
    grades.block_squares.reserve(most);
    grades.residual_grades.reserve(most);
    grade_candidates_fast(board, symbols, entries, own, opp, grades, cache);
    square_list best_squares;
    select_best_squares(grades, best_squares);
    return best_squares;
}

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                                 const position_entries& entries, char own, char opp) {
    candidate_grades grades;
    return rank_candidates_fast(board, symbols, entries, own, opp, grades);
}

square_list immediate_squares_fast(const cell_grid& board, const symbol_board& symbols,
                                   const position_entries& entries, char own, char opp) {
    if (board.has_unscanned) return immediate_squares_on_cells(board, symbols, entries, own, opp);
    return first_immediate_squares(symbols, entries);
}

square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    return immediate_squares_fast(board, symbols, entries, own, opp);
}

}  // namespace novra
