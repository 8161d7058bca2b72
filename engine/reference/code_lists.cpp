#include "engine/reference/code_lists.h"

#include <algorithm>

namespace novra {

namespace {

void add_search_codes(code_list& list, entry_counts counts, count_thresholds threshold,
                      const search_codes& codes) {
    const bool any = counts.total() > 0;
    const int one = count_class(counts.one_sided, threshold.one_sided, any);
    const int two = count_class(counts.two_sided, threshold.two_sided, any);
    if (one == 1) list.add(codes.one_sided_class1);
    if (one == 2) list.add(codes.one_sided_class2);
    if (two == 1) list.add(codes.two_sided_class1);
    if (two == 2) list.add(codes.two_sided_class2);
}

template <std::size_t N>
int occurrences(const code_list& list, const std::array<int, N>& wanted) {
    int found = 0;
    for (int i = 0; i < list.size; ++i)
        if (std::find(wanted.begin(), wanted.end(), list.codes[i]) != wanted.end()) ++found;
    return found;
}

}  // namespace

entry_counts count_entries(const std::vector<int>& both_sides) {
    entry_counts counts;
    for (int flag : both_sides) ++(flag == 1 ? counts.two_sided : counts.one_sided);
    return counts;
}

code_list block_list(const std::array<entry_counts, opp_search_count>& counts) {
    code_list list;
    for (int i = 0; i < opp_search_count; ++i)
        add_search_codes(list, counts[i], opp_rows[i].threshold, opp_rows[i].block);
    return list;
}

code_list residual_list(const std::array<entry_counts, opp_search_count>& counts) {
    code_list list;
    for (int i = 0; i < opp_search_count; ++i)
        add_search_codes(list, counts[i], opp_rows[i].threshold, opp_rows[i].residual);
    return list;
}

code_list attack_list(const std::array<entry_counts, attack_search_count>& counts) {
    code_list list;
    for (int i = 0; i < attack_search_count; ++i)
        add_search_codes(list, counts[i], attack_rows[i].threshold, attack_rows[i].codes);
    return list;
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

}  // namespace novra
