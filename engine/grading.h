// Grading one trial square from the entry counts of its searches: each count becomes a class
// against its threshold, each class a code of its row (engine/tables.h), and each list of codes
// one grade by its fold. Both paths count the entries their own way and grade them here.
#pragma once

#include <array>
#include <vector>

#include "engine/tables.h"

namespace novra {

constexpr int no_grade = -1;

// Entries of one search, split by their both_sides flag.
struct entry_counts {
    int one_sided = 0;
    int two_sided = 0;
    int total() const { return one_sided + two_sided; }
};

struct search_counts {
    std::array<entry_counts, opp_search_count> block;      // opponent's searches on trial_opp
    std::array<entry_counts, opp_search_count> residual;   // opponent's searches on trial_own
    std::array<entry_counts, attack_search_count> attack;  // engine's searches on trial_own
};

struct threat_grades {
    int attack_code;
    int block_code;
    int residual_code;
};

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

int fold_codes(const code_list& list, const fold_parameters& fold);

threat_grades grade_counts(const search_counts& counts);

// The same grades without building the lists: what each search adds to a fold, for each pair
// of its classes, is summed from a table made once from the rows and folds above.
threat_grades grade_counts_by_table(const search_counts& counts);

// The counts of a list's searches as a counter keeps them: one array by side, in row order.
struct split_counts {
    const int* one_sided;
    const int* two_sided;
};

// grade_counts_by_table on split counts: the engine's searches on trial_own (attack), the
// opponent's on trial_own (residual) and on trial_opp (block).
threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block);

// The same, told which searches may have entries (bit i: search i of its list): the counts of
// the others are all zero, and a search without entries adds nothing to its fold.
struct searches_present {
    unsigned attack;
    unsigned residual;
    unsigned block;
};
threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block,
                                 searches_present present);

}  // namespace novra
