// Reference grading of one trial square from the entry counts of its searches: each count
// becomes a class against its threshold, each class a code of its row (engine/tables.h), and
// each list of codes one grade by its fold, as the lists are written out one by one.
#pragma once

#include <array>
#include <vector>

#include "engine/tables.h"
#include "engine/threat_grades.h"

namespace novra {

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

entry_counts count_entries(const std::vector<int>& both_sides);

code_list block_list(const std::array<entry_counts, opp_search_count>& counts);
code_list residual_list(const std::array<entry_counts, opp_search_count>& counts);
code_list attack_list(const std::array<entry_counts, attack_search_count>& counts);

int fold_codes(const code_list& list, const fold_parameters& fold);

threat_grades grade_counts(const search_counts& counts);

}  // namespace novra
