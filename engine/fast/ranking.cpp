#include "engine/fast/ranking.h"

#include <algorithm>

#include "engine/tables.h"

namespace novra {

using namespace Tarvane;

namespace {

// Cells built since the last whole rescan hold zero runs, so the live board's own searches
// find nothing there but what its stored runs say.
void immediate_squares_on_cells(const cell_grid& board, const symbol_board& symbols,
                                const position_entries& entries, char own, char opp,
                                square_list& found, int& row) {
    found.clear();
    const auto searches = immediate_specs(own, opp);
    for (row = 0; row < immediate_spec_count; ++row) {
        for (const int at : entries.near) {
            const square s = square_at(symbols, at);
            for (int k = 0; k < axis_count; ++k)
                if (axis_entry(board, s.x, s.y, k, searches[row]) >= 0) found.push_back(s);
        }
        if (!found.empty()) return;
    }
    row = -1;
}

// Grades every candidate in scan order and hands each, by its point, with its grades to
// `take`; with a cache, keeps every trial.
template <typename Take>
void grade_each_candidate(const cell_grid& board, symbol_board& symbols, fast_grader& grader,
                          grade_cache* cache, Take take) {
    // Cells built since the last whole rescan hold zero runs, which the stored-run test reads:
    // squares far from every stone may pass it.
    const bool zero_runs = board.has_unscanned;
    const square_box box = zero_runs ? square_box{0, 0, symbols.width - 1, symbols.height - 1}
                                     : near_stones_box(symbols);
    for (int y = box.low_y; y <= box.high_y; ++y) {
        const board_point* row = &symbols.points[symbols.index(0, y)];
        for (int x = box.low_x; x <= box.high_x; ++x) {
            const bool candidate = zero_runs ? is_candidate(board, x, y)
                                             : row[x].symbol == ' ' && row[x].within_two_steps;
            if (!candidate) continue;
            const int at = static_cast<int>(&row[x] - symbols.points.data());
            if (cache == nullptr) {
                take(at, grader.grade(x, y));
                continue;
            }
            const threat_grades grades =
                cache->by_memo ? grader.grade_by_memo(x, y, *cache) : grader.grade(x, y, *cache);
            keep_first_graded(*cache, at);  // a grading afresh has kept none yet
            take(at, grades);
        }
    }
}

// Grades the kept squares that the new stones may change, and moves the classes they moved.
void grade_kept_candidates(const symbol_board& symbols, fast_grader& grader, grade_cache& cache) {
    gather_squares_to_grade(cache);
    for (const int at : cache.to_grade) {
        if (cache.squares[at].graded == cache.round) continue;  // listed twice
        const square s = square_at(symbols, at);
        grader.grade(s.x, s.y, cache);
        keep_graded(cache, at);
    }
}

// Every kept candidate in scan order, by its point, with its grades to `take`.
template <typename Take>
void take_kept_candidates(const grade_cache& cache, Take take) {
    cache.kept.for_each_between(cache.first_point, cache.end_point, [&](int at) {
        take(at, cache.classes.grades[cache.squares[at].summary]);
    });
}

// The kept candidates that the selection can keep, in scan order, to `take`: those of the
// classes whose attack code is the best of all (0 when none is higher), and those whose block
// code beats it. The selection of these alone keeps what it keeps from every candidate.
template <typename Take>
void take_best_kept_candidates(grade_cache& cache, Take take) {
    const summary_classes& classes = cache.classes;
    const std::int32_t count = static_cast<std::int32_t>(classes.size());
    int best_attack = 0;
    for (std::int32_t c = 0; c < count; ++c)
        if (classes.sizes[c] != 0)
            best_attack = std::max(best_attack, classes.grades[c].attack_code);
    const auto kept_by_selection = [&](std::int32_t c) {
        return classes.sizes[c] != 0 && (classes.grades[c].attack_code == best_attack ||
                                         classes.grades[c].block_code > best_attack);
    };
    int taken = 0;
    std::int32_t only = 0;
    for (std::int32_t c = 0; c < count; ++c)
        if (kept_by_selection(c)) {
            only = c;
            ++taken;
        }
    if (taken == 0) return;
    const square_set* squares = &classes.members[only];
    if (taken > 1) {
        cache.selected.clear_between(cache.first_point, cache.end_point);
        for (std::int32_t c = 0; c < count; ++c)
            if (kept_by_selection(c))
                cache.selected.unite_between(classes.members[c], cache.first_point,
                                             cache.end_point);
        squares = &cache.selected;
    }
    squares->for_each_between(cache.first_point, cache.end_point,
                              [&](int at) { take(at, classes.grades[cache.squares[at].summary]); });
}

// Grades the candidates, with a cache from the kept trials when it can, and hands them to
// `take` in scan order, with a record to it too: every one when `every` or a record asks, else
// those that the selection can keep.
template <typename Take>
void grade_candidates(const cell_grid& board, symbol_board& symbols,
                      const position_entries& entries, char own, char opp, grade_cache* cache,
                      ranking_record* record, bool every, Take take) {
    fast_grader grader(symbols, own, opp, entries, cache != nullptr ? &cache->windows : nullptr);
    if (cache != nullptr) begin_grading(*cache, board, symbols, own, opp, entries.base);
    const bool from_kept = cache != nullptr && cache->reused_round != 0;
    if (from_kept) grade_kept_candidates(symbols, grader, *cache);
    const auto each = [&](auto&& take_one) {
        if (!from_kept) return grade_each_candidate(board, symbols, grader, cache, take_one);
        if (every || record != nullptr) return take_kept_candidates(*cache, take_one);
        take_best_kept_candidates(*cache, take_one);
    };
    // Two instances of one loop, so that a ranking nobody explains pays nothing for it.
    if (record == nullptr) return each(take);
    record->candidates.clear();
    each([&take, record, &symbols](int at, const threat_grades& g) {
        take(at, g);
        record->candidates.push_back({square_at(symbols, at), g});
    });
}

}  // namespace

bool is_candidate_square(const symbol_board& symbols, int x, int y) {
    const int at = symbols.index(x, y);
    return symbols[at] == ' ' && symbols.points[at].within_two_steps;
}

void grade_candidates_fast(const cell_grid& board, symbol_board& symbols,
                           const position_entries& entries, char own, char opp,
                           candidate_grades& grades, grade_cache* cache, ranking_record* record) {
    grades.clear();
    grade_candidates(board, symbols, entries, own, opp, cache, record, true,
                     [&grades, &symbols](int at, const threat_grades& g) {
                         grades.record(square_at(symbols, at), g);
                     });
}

void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    grade_candidates_fast(board, symbols, entries, own, opp, grades);
}

void rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                          const position_entries& entries, char own, char opp, square_list& best,
                          grade_cache* cache, ranking_record* record) {
    running_selection own_selection;
    std::vector<int> own_points;
    running_selection& selection = cache != nullptr ? cache->selection : own_selection;
    std::vector<int>& best_points = cache != nullptr ? cache->best_points : own_points;
    selection.restart();
    grade_candidates(board, symbols, entries, own, opp, cache, record, false,
                     [&selection](int at, const threat_grades& g) { selection.take(at, g); });
    selection.finish(best_points, record != nullptr ? &record->selection : nullptr);
    best.clear();
    best.reserve(best_points.size());
    for (const int at : best_points) best.push_back(square_at(symbols, at));
}

void immediate_squares_fast(const cell_grid& board, const symbol_board& symbols,
                            const position_entries& entries, char own, char opp, square_list& found,
                            int* search) {
    int row = -1;
    if (board.has_unscanned)
        immediate_squares_on_cells(board, symbols, entries, own, opp, found, row);
    else
        first_immediate_squares(symbols, entries, found, &row);
    if (search != nullptr) *search = row;
}

square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    square_list found;
    immediate_squares_fast(board, symbols, entries, own, opp, found);
    return found;
}

}  // namespace novra
