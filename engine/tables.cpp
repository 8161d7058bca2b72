#include "engine/tables.h"

namespace novra {

std::array<pattern_spec, immediate_spec_count> immediate_specs(char own, char opp) {
    std::array<pattern_spec, immediate_spec_count> searches{};
    for (int i = 0; i < immediate_spec_count; ++i) {
        const immediate_row& row = immediate_search_rows[i];
        searches[i] = row.search.for_symbol(row.side == searched_side::own ? own : opp);
    }
    return searches;
}

std::array<pattern_spec, attack_search_count> attack_searches(char own) {
    std::array<pattern_spec, attack_search_count> searches{};
    for (int i = 0; i < attack_search_count; ++i)
        searches[i] = attack_rows[i].search.for_symbol(own);
    return searches;
}

std::array<pattern_spec, opp_search_count> opp_searches(char opp) {
    std::array<pattern_spec, opp_search_count> searches{};
    for (int i = 0; i < opp_search_count; ++i) searches[i] = opp_rows[i].search.for_symbol(opp);
    return searches;
}

}  // namespace novra
