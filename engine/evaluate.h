// Move evaluation: grading one trial square with three threat codes from the entry counts
// of 21 pattern searches on the two trial boards.
#pragma once

#include <array>

#include "engine/pattern.h"

namespace novra {

constexpr int attack_search_count = 11;
constexpr int opp_search_count = 5;
constexpr int no_grade = -1;

// Entries of one search, split by their both_sides flag.
struct entry_counts {
    int one_sided = 0;
    int two_sided = 0;
    int total() const { return one_sided + two_sided; }
};

struct search_counts {
    std::array<entry_counts, opp_search_count> block;     // opponent's searches on trial_opp
    std::array<entry_counts, opp_search_count> residual;  // opponent's searches on trial_own
    std::array<entry_counts, attack_search_count> attack; // engine's searches on trial_own
};

struct threat_grades {
    int attack_code;
    int block_code;
    int residual_code;
};

// The searches, with the symbol of the side they look for.
std::array<pattern_spec, attack_search_count> attack_searches(char own);
std::array<pattern_spec, opp_search_count> opp_searches(char opp);

entry_counts count_entries(const std::vector<int>& both_sides);

// 0, 1 or 2 for a count against threshold T; a search without entries is always 0.
int count_class(int count, int threshold, bool search_has_entries);

// A short list of codes: a search adds at most two, so 22 is the most a list can hold.
struct code_list {
    std::array<int, 2 * attack_search_count> codes{};
    int size = 0;
    void add(int code) { codes[size++] = code; }
    bool empty() const { return size == 0; }
};

code_list block_list(const std::array<entry_counts, opp_search_count>& counts);
code_list residual_list(const std::array<entry_counts, opp_search_count>& counts);
code_list attack_list(const std::array<entry_counts, attack_search_count>& counts);

// The fold of one list: terminal, upgrades to the top or second code, else the largest code.
struct fold_parameters {
    int terminal_code;
    int top_code;
    int second_code;
    std::array<int, 4> line_codes;
    std::array<int, 2> single_line_codes;
    std::array<int, 4> shape_codes;
    std::array<int, 2> single_shape_codes;
};

extern const fold_parameters attack_fold;
extern const fold_parameters block_fold;
extern const fold_parameters residual_fold;

int fold_codes(const code_list& list, const fold_parameters& fold);

threat_grades grade_counts(const search_counts& counts);

// Runs the 21 whole-board searches and writes all three codes.
void evaluate_move(const cell_grid& trial_own, const cell_grid& trial_opp, int width,
                   int height, char own, char opp, int& attack_code, int& block_code,
                   int& residual_code);

}  // namespace novra
