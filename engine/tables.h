// The rule tables that both engine paths play by: the immediate searches of the move choice,
// the graded searches of the move evaluation with the thresholds and codes of each, and the
// folds that turn a list of codes into one grade.
#pragma once

#include <array>

#include "engine/pattern.h"

namespace novra {

// Values of a pattern_spec's contiguous and check_all fields, by what they ask for.
constexpr int runs_touching = 1;   // contiguous: the runs that touch the square
constexpr int across_one_gap = 0;  // contiguous: across exactly one empty square
constexpr int levels_up_to = 1;    // check_all: any level from 0 to check_level
constexpr int level_only = 0;      // check_all: check_level alone

constexpr int immediate_spec_count = 14;

// Complete an own five down to stopping the opponent's four, searched in row order.
std::array<pattern_spec, immediate_spec_count> immediate_specs(char own, char opp);

// A pattern_spec without its symbol, which comes from the call.
struct search_shape {
    int length;
    int contiguous;
    int check_level;
    int check_all;
    constexpr pattern_spec for_symbol(char symbol) const {
        return {symbol, length, contiguous, check_level, check_all};
    }
    friend constexpr bool operator==(search_shape a, search_shape b) {
        return a.length == b.length && a.contiguous == b.contiguous &&
               a.check_level == b.check_level && a.check_all == b.check_all;
    }
};

// Entries of one side turn into class 1 from T entries on, class 2 from 2T on (count_class).
struct count_thresholds {
    int one_sided;
    int two_sided;
};

// The code a class adds to a list, by side and class; class 0 adds nothing.
struct search_codes {
    int one_sided_class1;
    int one_sided_class2;
    int two_sided_class1;
    int two_sided_class2;
};

// One search of the engine's stones on trial_own, with what its entries add to the attack list.
struct attack_row {
    search_shape search;
    count_thresholds threshold;
    search_codes codes;
};

constexpr int attack_search_count = 11;
constexpr int opp_search_count = 5;

// A row's length counts the stones a further stone on an entry's square would join: length 4
// is a four (five at the next move), length 5 a five already standing. "Open" is levels 0-1
// (both sides open, or one open and one foreign), "closed" level 2 alone (one side open, the
// other closed), "any" levels 0-5. Level 3 alone (both neighbours foreign) passes no entry,
// since the stones of an entry touch its square; its rows keep their place and add nothing.
inline constexpr attack_row attack_rows[attack_search_count] = {
    // {length, contiguous, check_level, check_all}, {T one, T two},
    //     {one-sided class 1, class 2, two-sided class 1, class 2}
    // 0: five: a line of five stands
    {{5, runs_touching, both_closed, levels_up_to}, {1, 1}, {200, 200, 10, 18}},
    // 1: open four
    {{4, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {19, 19, 10, 18}},
    // 2: four between foreign ends
    {{4, runs_touching, both_foreign, level_only}, {2, 1}, {19, 19, 10, 19}},
    // 3: any four
    {{4, runs_touching, both_closed, levels_up_to}, {1, 1}, {11, 19, 10, 18}},
    // 4: open three
    {{3, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {7, 15, 6, 14}},
    // 5: three between foreign ends
    {{3, runs_touching, both_foreign, level_only}, {2, 1}, {3, 3, 2, 2}},
    // 6: closed three
    {{3, runs_touching, closed_and_open, level_only}, {1, 1}, {3, 3, 2, 2}},
    // 7: open two
    {{2, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {2, 3, 1, 2}},
    // 8: open single stones; code 0 from eight entries of one side on
    {{1, runs_touching, foreign_and_open, levels_up_to}, {8, 8}, {0, 0, 0, 0}},
    // 9: closed two
    {{2, runs_touching, closed_and_open, level_only}, {1, 1}, {1, 2, 0, 1}},
    // 10: closed single stone; any entry at all gives the square a grade, 0
    {{1, runs_touching, closed_and_open, level_only}, {0, 0}, {0, 0, 0, 0}},
};

// One search of the opponent's stones: searches 0-4 of the engine's with the same thresholds,
// adding to the block list on trial_opp and to the residual list on trial_own.
struct opp_row {
    search_shape search;
    count_thresholds threshold;
    search_codes block;     // what the opponent's stone on the square would make
    search_codes residual;  // what the opponent still has with the engine's stone there
};

inline constexpr opp_row opp_rows[opp_search_count] = {
    // {search and thresholds of the engine's row}, block codes, residual codes
    // 0: the opponent's five; a five, or any four, the opponent keeps is as bad as a five
    {attack_rows[0].search, attack_rows[0].threshold, {100, 100, 8, 16}, {200, 200, 200, 200}},
    // 1: the opponent's open four
    {attack_rows[1].search, attack_rows[1].threshold, {17, 17, 8, 16}, {200, 200, 200, 200}},
    // 2: the opponent's four between foreign ends
    {attack_rows[2].search, attack_rows[2].threshold, {17, 17, 8, 16}, {200, 200, 200, 200}},
    // 3: any four of the opponent
    {attack_rows[3].search, attack_rows[3].threshold, {9, 17, 8, 16}, {200, 200, 200, 200}},
    // 4: the opponent's open three
    {attack_rows[4].search, attack_rows[4].threshold, {5, 13, 4, 12}, {19, 19, 18, 18}},
};

// The searches, with the symbol of the side they look for.
std::array<pattern_spec, attack_search_count> attack_searches(char own);
std::array<pattern_spec, opp_search_count> opp_searches(char opp);

// The fold of one list: terminal, upgrades to the top or second code, else the largest code.
struct fold_parameters {
    int terminal_code;
    int top_code;
    int second_code;
    std::array<int, 4> line_codes;  // what searches 0-3 add, the terminal code aside
    std::array<int, 2> single_line_codes;
    std::array<int, 4> shape_codes;  // what search 4 adds
    std::array<int, 2> single_shape_codes;
};

inline constexpr fold_parameters attack_fold = {
    200, 19, 15, {10, 11, 18, 19}, {10, 11}, {6, 7, 14, 15}, {6, 7}};
inline constexpr fold_parameters block_fold = {
    100, 17, 13, {8, 9, 16, 17}, {8, 9}, {4, 5, 12, 13}, {4, 5}};
inline constexpr fold_parameters residual_fold = {
    200, 19, 15, {10, 11, 18, 19}, {10, 11}, {6, 7, 14, 15}, {6, 7}};

}  // namespace novra
