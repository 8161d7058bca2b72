#include "engine/tables.h"

namespace novra {

std::array<pattern_spec, immediate_spec_count> immediate_specs(char own, char opp) {
    // The rows marked * ask for level 3 alone and never fire (can_fire); they keep their place
    // in the order, which the fast path's row bits follow.
    return {{
        // symbol length contiguous     check_level       check_all
        {own, 4, runs_touching, both_closed, levels_up_to},       // 0: own five
        {own, 5, runs_touching, both_closed, levels_up_to},       // 1: own six
        {own, 6, runs_touching, both_closed, levels_up_to},       // 2: own seven
        {own, 7, runs_touching, both_closed, levels_up_to},       // 3: own eight
        {own, 8, runs_touching, both_closed, levels_up_to},       // 4: own nine
        {opp, 4, runs_touching, both_closed, levels_up_to},       // 5: stop the opponent's five
        {opp, 5, runs_touching, both_closed, levels_up_to},       // 6: ... six
        {opp, 6, runs_touching, both_closed, levels_up_to},       // 7: ... seven
        {opp, 7, runs_touching, both_closed, levels_up_to},       // 8: ... eight
        {opp, 8, runs_touching, both_closed, levels_up_to},       // 9: ... nine
        {own, 3, runs_touching, foreign_and_open, levels_up_to},  // 10: own open four
        {own, 3, runs_touching, both_foreign, level_only},        // 11: own four, foreign ends *
        {opp, 3, runs_touching, foreign_and_open, levels_up_to},  // 12: stop the opponent's four
        {opp, 3, runs_touching, both_foreign, level_only},        // 13: ... between foreign ends *
    }};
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
