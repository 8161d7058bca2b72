#include "engine/evaluate.h"

#include <algorithm>

namespace novra {

namespace {

// Per search: threshold one-sided, threshold two-sided; codes one-sided class 1, class 2,
// two-sided class 1, class 2.
struct code_row {
    int threshold_one;
    int threshold_two;
    int one_class1;
    int one_class2;
    int two_class1;
    int two_class2;
};

constexpr code_row attack_codes[attack_search_count] = {
    // T1  T2  one1 one2 two1 two2
    {1, 1, 200, 200, 10, 18},  // 0: five stones joined, levels 0-5
    {2, 1, 19, 19, 10, 18},    // 1: four joined, levels 0-1
    {2, 1, 19, 19, 10, 19},    // 2: four joined, level 3
    {1, 1, 11, 19, 10, 18},    // 3: four joined, levels 0-5
    {2, 1, 7, 15, 6, 14},      // 4: three joined, levels 0-1
    {2, 1, 3, 3, 2, 2},        // 5: three joined, level 3
    {1, 1, 3, 3, 2, 2},        // 6: three joined, level 2
    {2, 1, 2, 3, 1, 2},        // 7: two joined, levels 0-1
    {8, 8, 0, 0, 0, 0},        // 8: one joined, levels 0-1
    {1, 1, 1, 2, 0, 1},        // 9: two joined, level 2
    {0, 0, 0, 0, 0, 0},        // 10: one joined, level 2
};

constexpr code_row block_codes[opp_search_count] = {
    {1, 1, 100, 100, 8, 16},
    {2, 1, 17, 17, 8, 16},
    {2, 1, 17, 17, 8, 16},
    {1, 1, 9, 17, 8, 16},
    {2, 1, 5, 13, 4, 12},
};

constexpr code_row residual_codes[opp_search_count] = {
    {1, 1, 200, 200, 200, 200},
    {2, 1, 200, 200, 200, 200},
    {2, 1, 200, 200, 200, 200},
    {1, 1, 200, 200, 200, 200},
    {2, 1, 19, 19, 18, 18},
};

//                                     length contiguous check_level check_all
constexpr int attack_search_table[attack_search_count][4] = {
    {5, 1, 5, 1}, {4, 1, 1, 1}, {4, 1, 3, 0}, {4, 1, 5, 1}, {3, 1, 1, 1}, {3, 1, 3, 0},
    {3, 1, 2, 0}, {2, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 2, 0}, {1, 1, 2, 0},
};

void add_search_codes(code_list& list, entry_counts counts, const code_row& row) {
    const bool any = counts.total() > 0;
    const int one = count_class(counts.one_sided, row.threshold_one, any);
    const int two = count_class(counts.two_sided, row.threshold_two, any);
    if (one == 1) list.add(row.one_class1);
    if (one == 2) list.add(row.one_class2);
    if (two == 1) list.add(row.two_class1);
    if (two == 2) list.add(row.two_class2);
}

template <std::size_t N>
code_list build_list(const std::array<entry_counts, N>& counts, const code_row (&rows)[N]) {
    code_list list;
    for (std::size_t i = 0; i < N; ++i) add_search_codes(list, counts[i], rows[i]);
    return list;
}

template <std::size_t N>
int occurrences(const code_list& list, const std::array<int, N>& wanted) {
    int found = 0;
    for (int i = 0; i < list.size; ++i)
        if (std::find(wanted.begin(), wanted.end(), list.codes[i]) != wanted.end()) ++found;
    return found;
}

template <std::size_t N>
std::array<entry_counts, N> run_searches(const cell_grid& board, int width, int height,
                                         const std::array<pattern_spec, N>& searches) {
    std::array<entry_counts, N> counts;
    std::vector<int> both_sides;
    for (std::size_t i = 0; i < N; ++i) {
        find_pattern_moves(board, width, height, searches[i], both_sides);
        counts[i] = count_entries(both_sides);
    }
    return counts;
}

}  // namespace

const fold_parameters attack_fold = {200, 19, 15, {10, 11, 18, 19}, {10, 11}, {6, 7, 14, 15}, {6, 7}};
const fold_parameters block_fold = {100, 17, 13, {8, 9, 16, 17}, {8, 9}, {4, 5, 12, 13}, {4, 5}};
const fold_parameters residual_fold = {200, 19, 15, {10, 11, 18, 19}, {10, 11}, {6, 7, 14, 15}, {6, 7}};

std::array<pattern_spec, attack_search_count> attack_searches(char own) {
    std::array<pattern_spec, attack_search_count> searches{};
    for (int i = 0; i < attack_search_count; ++i) {
        const int* row = attack_search_table[i];
        searches[i] = {own, row[0], row[1], row[2], row[3]};
    }
    return searches;
}

std::array<pattern_spec, opp_search_count> opp_searches(char opp) {
    const auto all = attack_searches(opp);
    std::array<pattern_spec, opp_search_count> searches{};
    std::copy(all.begin(), all.begin() + opp_search_count, searches.begin());
    return searches;
}

entry_counts count_entries(const std::vector<int>& both_sides) {
    entry_counts counts;
    for (int flag : both_sides) ++(flag == 1 ? counts.two_sided : counts.one_sided);
    return counts;
}

int count_class(int count, int threshold, bool search_has_entries) {
    if (!search_has_entries || count < threshold) return 0;
    return count < 2 * threshold ? 1 : 2;
}

code_list block_list(const std::array<entry_counts, opp_search_count>& counts) {
    return build_list(counts, block_codes);
}

code_list residual_list(const std::array<entry_counts, opp_search_count>& counts) {
    return build_list(counts, residual_codes);
}

code_list attack_list(const std::array<entry_counts, attack_search_count>& counts) {
    return build_list(counts, attack_codes);
}

int fold_codes(const code_list& list, const fold_parameters& fold) {
    const int largest = *std::max_element(list.codes.begin(), list.codes.begin() + list.size);
    if (largest == fold.terminal_code) return fold.terminal_code;
    const bool shape_and_line =
        occurrences(list, fold.shape_codes) > 0 && occurrences(list, fold.line_codes) > 0;
    if (shape_and_line || occurrences(list, fold.single_line_codes) >= 2 ||
        largest == fold.top_code)
        return fold.top_code;
    if (occurrences(list, fold.single_shape_codes) >= 2 || largest == fold.second_code)
        return fold.second_code;
    return largest;
}

threat_grades grade_counts(const search_counts& counts) {
    const code_list blocks = block_list(counts.block);
    const code_list residuals = residual_list(counts.residual);
    const code_list attacks = attack_list(counts.attack);
    threat_grades grades{no_grade, no_grade, no_grade};
    if (!attacks.empty()) grades.attack_code = fold_codes(attacks, attack_fold);
    if (!blocks.empty()) {
        grades.block_code = fold_codes(blocks, block_fold);
        grades.residual_code = residuals.empty() ? 0 : fold_codes(residuals, residual_fold);
    }
    return grades;
}

void evaluate_move(const cell_grid& trial_own, const cell_grid& trial_opp, int width,
                   int height, char own, char opp, int& attack_code, int& block_code,
                   int& residual_code) {
    search_counts counts;
    counts.block = run_searches(trial_opp, width, height, opp_searches(opp));
    counts.residual = run_searches(trial_own, width, height, opp_searches(opp));
    counts.attack = run_searches(trial_own, width, height, attack_searches(own));
    const threat_grades grades = grade_counts(counts);
    attack_code = grades.attack_code;
    block_code = grades.block_code;
    residual_code = grades.residual_code;
}

}  // namespace novra
