// The rule tables that both engine paths play by: the immediate searches of the move choice,
// the graded searches of the move evaluation with the thresholds and codes of each, and the
// folds that turn a list of codes into one grade, made from the rows they summarise and
// checked against them as the tables compile.
#pragma once

#include <array>

#include "engine/pattern.h"

namespace novra {

// Values of a pattern_spec's contiguous and check_all fields, by what they ask for.
constexpr int runs_touching = 1;  // contiguous: the runs that touch the square
constexpr int levels_up_to = 1;   // check_all: any level from 0 to check_level
constexpr int level_only = 0;     // check_all: check_level alone

constexpr int immediate_spec_count = 14;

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

// Whose stones an immediate search looks for.
enum class searched_side { own, opp };

// One immediate search, with what a stone on a square it lists does, in words: as a rule, and
// as told to the opponent.
struct immediate_row {
    searched_side side;
    search_shape search;
    const char* words;
    const char* told;
};

// Complete an own five down to stopping the opponent's four, searched in row order. The rows
// marked * ask for level 3 alone and never fire (can_fire); they keep their place in the
// order, which the fast path's row bits follow.
// clang-format off
inline constexpr immediate_row immediate_search_rows[immediate_spec_count] = {
    // side, {length, contiguous, check_level, check_all}, rule, told to the opponent
    {searched_side::own, {4, runs_touching, both_closed, levels_up_to},
        "completes five", "NOVRA completed five in a row"},
    {searched_side::own, {5, runs_touching, both_closed, levels_up_to},
        "completes a line of six", "NOVRA completed a line of six"},
    {searched_side::own, {6, runs_touching, both_closed, levels_up_to},
        "completes a line of seven", "NOVRA completed a line of seven"},
    {searched_side::own, {7, runs_touching, both_closed, levels_up_to},
        "completes a line of eight", "NOVRA completed a line of eight"},
    {searched_side::own, {8, runs_touching, both_closed, levels_up_to},
        "completes a line of nine", "NOVRA completed a line of nine"},
    {searched_side::opp, {4, runs_touching, both_closed, levels_up_to},
        "stops the opponent's five", "NOVRA stopped your five"},
    {searched_side::opp, {5, runs_touching, both_closed, levels_up_to},
        "stops the opponent's line of six", "NOVRA stopped your line of six"},
    {searched_side::opp, {6, runs_touching, both_closed, levels_up_to},
        "stops the opponent's line of seven", "NOVRA stopped your line of seven"},
    {searched_side::opp, {7, runs_touching, both_closed, levels_up_to},
        "stops the opponent's line of eight", "NOVRA stopped your line of eight"},
    {searched_side::opp, {8, runs_touching, both_closed, levels_up_to},
        "stops the opponent's line of nine", "NOVRA stopped your line of nine"},
    {searched_side::own, {3, runs_touching, foreign_and_open, levels_up_to},
        "makes an open four", "NOVRA made an open four"},
    {searched_side::own, {3, runs_touching, both_foreign, level_only},  // *
        "makes a four between foreign ends", "NOVRA made a four between foreign ends"},
    {searched_side::opp, {3, runs_touching, foreign_and_open, levels_up_to},
        "stops the opponent's open four", "NOVRA blocked your open four"},
    {searched_side::opp, {3, runs_touching, both_foreign, level_only},  // *
        "stops the opponent's four between foreign ends",
        "NOVRA blocked your four between foreign ends"},
};
// clang-format on

// The immediate searches with the symbols of the call, in row order.
constexpr std::array<pattern_spec, immediate_spec_count> immediate_specs(char own, char opp) {
    std::array<pattern_spec, immediate_spec_count> searches{};
    for (int i = 0; i < immediate_spec_count; ++i) {
        const immediate_row& row = immediate_search_rows[i];
        searches[i] = row.search.for_symbol(row.side == searched_side::own ? own : opp);
    }
    return searches;
}

// Every entry's square has a stone of the searched symbol beside it on the entry's axis (the
// runs that touch the square hold at least one stone, across a gap too), so that side is never
// foreign and level 3, both sides foreign, never passes: a search that accepts no other level
// has no entry on any board.
constexpr bool can_fire(search_shape search) {
    return (accepted_levels(search.check_level, search.check_all) & ~(1u << both_foreign)) != 0;
}

// A row whose search can have no entry says so where it stands. It keeps its place, so that
// the rows after it, and the bits and counters that follow row order, stay where they are.
enum row_firing { may_fire, never_fires };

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
    row_firing firing = may_fire;
};

constexpr int attack_search_count = 11;
constexpr int opp_search_count = 5;

// A row's length counts the stones a further stone on an entry's square would join: length 4
// is a four (five at the next move), length 5 a five already standing. "Open" is levels 0-1
// (both sides open, or one open and one foreign), "closed" level 2 alone (one side open, the
// other closed), "any" levels 0-5. Level 3 alone (both neighbours foreign) passes no entry
// (can_fire), so its rows never fire: they keep their place and add nothing.
inline constexpr attack_row attack_rows[attack_search_count] = {
    // {length, contiguous, check_level, check_all}, {T one, T two},
    //     {one-sided class 1, class 2, two-sided class 1, class 2}, never_fires if it cannot
    // 0: five: a line of five stands
    {{5, runs_touching, both_closed, levels_up_to}, {1, 1}, {200, 200, 10, 18}},
    // 1: open four
    {{4, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {19, 19, 10, 18}},
    // 2: four between foreign ends; never fires
    {{4, runs_touching, both_foreign, level_only}, {2, 1}, {19, 19, 10, 19}, never_fires},
    // 3: any four
    {{4, runs_touching, both_closed, levels_up_to}, {1, 1}, {11, 19, 10, 18}},
    // 4: open three
    {{3, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {7, 15, 6, 14}},
    // 5: three between foreign ends; never fires
    {{3, runs_touching, both_foreign, level_only}, {2, 1}, {3, 3, 2, 2}, never_fires},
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
    row_firing firing = may_fire;
};

inline constexpr opp_row opp_rows[opp_search_count] = {
    // {search and thresholds of the engine's row}, block codes, residual codes
    // 0: the opponent's five; a five, or any four, the opponent keeps is as bad as a five
    {attack_rows[0].search, attack_rows[0].threshold, {100, 100, 8, 16}, {200, 200, 200, 200}},
    // 1: the opponent's open four
    {attack_rows[1].search, attack_rows[1].threshold, {17, 17, 8, 16}, {200, 200, 200, 200}},
    // 2: the opponent's four between foreign ends; never fires
    // clang-format off
    {attack_rows[2].search, attack_rows[2].threshold, {17, 17, 8, 16}, {200, 200, 200, 200},
        never_fires},
    // clang-format on
    // 3: any four of the opponent
    {attack_rows[3].search, attack_rows[3].threshold, {9, 17, 8, 16}, {200, 200, 200, 200}},
    // 4: the opponent's open three
    {attack_rows[4].search, attack_rows[4].threshold, {5, 13, 4, 12}, {19, 19, 18, 18}},
};

// What a code says, in words, on the list it grades: the threat the rows above grade (a
// two-sided entry is a square between two runs, a split shape) and what the fold makes of
// several (two fours, or a four and an open three, give the top code; two open threes the
// second). The codes grade the whole trial board: what the side has once the stone stands.
struct code_words {
    int code;
    const char* words;
};

inline constexpr code_words attack_code_words[] = {
    {200, "five in a row"},
    {19, "open four or double four"},
    {18, "two split fours"},
    {15, "double open three"},
    {14, "two split open threes"},
    {11, "four"},
    {10, "split four"},
    {7, "open three"},
    {6, "split open three"},
    {3, "closed three or two open twos"},
    {2, "split closed three or open two"},
    {1, "split open two or closed two"},
    {0, "loose stones"},
};

inline constexpr code_words block_code_words[] = {
    {100, "five in a row"},
    {17, "open four or double four"},
    {16, "two split fours"},
    {13, "double open three"},
    {12, "two split open threes"},
    {9, "four"},
    {8, "split four"},
    {5, "open three"},
    {4, "split open three"},
};

// What the opponent keeps: any five or four counts as the engine's five; 0 is nothing of these.
inline constexpr code_words residual_code_words[] = {
    {200, "five or four"},
    {19, "open three"},
    {18, "split open three"},
    {0, "no four and no open three"},
};

// The words of a code, or null for a code the table does not have.
template <std::size_t N>
constexpr const char* words_of(const code_words (&table)[N], int code) {
    for (const code_words& row : table)
        if (row.code == code) return row.words;
    return nullptr;
}

// The searches, with the symbol of the side they look for.
constexpr std::array<pattern_spec, attack_search_count> attack_searches(char own) {
    std::array<pattern_spec, attack_search_count> searches{};
    for (int i = 0; i < attack_search_count; ++i)
        searches[i] = attack_rows[i].search.for_symbol(own);
    return searches;
}

constexpr std::array<pattern_spec, opp_search_count> opp_searches(char opp) {
    std::array<pattern_spec, opp_search_count> searches{};
    for (int i = 0; i < opp_search_count; ++i) searches[i] = opp_rows[i].search.for_symbol(opp);
    return searches;
}

// A row says never_fires exactly when its search can have no entry.
template <typename Row, std::size_t N>
constexpr bool firing_told_truly(const Row (&rows)[N]) {
    for (const Row& row : rows)
        if ((row.firing == may_fire) != can_fire(row.search)) return false;
    return true;
}
static_assert(firing_told_truly(attack_rows),
              "an attack row says never_fires exactly when its search can have no entry");
static_assert(firing_told_truly(opp_rows),
              "an opponent row says never_fires exactly when its search can have no entry");

// The fold of one list: terminal, upgrades to the top or second code, else the largest code.
// Slots a fold does not need hold no_code, which no list holds.
struct fold_parameters {
    int terminal_code;
    int top_code;
    int second_code;
    std::array<int, 4> line_codes;  // what searches 0-3 add, the terminal code aside
    std::array<int, 2> single_line_codes;
    std::array<int, 4> shape_codes;  // what search 4 adds
    std::array<int, 2> single_shape_codes;
};

constexpr int no_code = -1;

// What a fold reads from the rows it summarises, by the search of each row: a further stone
// on an entry of a line search makes five or more (a five standing, or a four), the open three
// is the shape, and a one-sided entry of the five search is a line of five standing.
constexpr bool is_line_search(search_shape s) { return s.length >= 4; }
constexpr bool is_five_search(search_shape s) { return s.length == 5; }
constexpr bool is_shape_search(search_shape s) {
    return s == search_shape{3, runs_touching, foreign_and_open, levels_up_to};
}

// A few distinct codes, in increasing order.
struct code_set {
    std::array<int, 4 * attack_search_count> codes{};
    int size = 0;

    constexpr bool holds(int code) const {
        for (int i = 0; i < size; ++i)
            if (codes[i] == code) return true;
        return false;
    }
    constexpr void add(int code) {
        if (holds(code)) return;
        int at = size++;
        for (; at > 0 && codes[at - 1] > code; --at) codes[at] = codes[at - 1];
        codes[at] = code;
    }
    constexpr code_set without(int code) const {
        code_set rest;
        for (int i = 0; i < size; ++i)
            if (codes[i] != code) rest.add(codes[i]);
        return rest;
    }
    constexpr int largest() const { return size == 0 ? no_code : codes[size - 1]; }
    // The codes in the first slots, no_code in the others.
    template <std::size_t N>
    constexpr void fill(std::array<int, N>& slots) const {
        for (std::size_t i = 0; i < N; ++i)
            slots[i] = static_cast<int>(i) < size ? codes[i] : no_code;
    }
};

enum class classes_read { every, class1_only };

// The codes that the rows of one kind add to a list; a row that never fires adds none.
template <typename Row, std::size_t N>
constexpr code_set codes_added(const Row (&rows)[N], search_codes Row::*codes,
                               bool (*of_kind)(search_shape), classes_read read) {
    code_set found;
    for (const Row& row : rows) {
        if (!can_fire(row.search) || !of_kind(row.search)) continue;
        const search_codes& c = row.*codes;
        found.add(c.one_sided_class1);
        found.add(c.two_sided_class1);
        if (read == classes_read::class1_only) continue;
        found.add(c.one_sided_class2);
        found.add(c.two_sided_class2);
    }
    return found;
}

// The code sets of one fold, before they go into its slots.
struct fold_code_sets {
    int terminal = no_code;
    code_set lines;
    code_set single_lines;
    code_set shapes;
    code_set single_shapes;
};

template <typename Row, std::size_t N>
constexpr fold_code_sets fold_code_sets_of(const Row (&rows)[N], search_codes Row::*codes) {
    fold_code_sets sets;
    // A line of five standing: the five search's one-sided code.
    for (const Row& row : rows)
        if (can_fire(row.search) && is_five_search(row.search))
            sets.terminal = (row.*codes).one_sided_class1;
    // What the fives and fours add short of a five standing; the largest is the top code.
    sets.lines =
        codes_added(rows, codes, is_line_search, classes_read::every).without(sets.terminal);
    // What a single four adds below the top code: two of them upgrade to it.
    sets.single_lines = codes_added(rows, codes, is_line_search, classes_read::class1_only)
                            .without(sets.terminal)
                            .without(sets.lines.largest());
    // What the open three adds; the largest is the second code.
    sets.shapes = codes_added(rows, codes, is_shape_search, classes_read::every);
    // What a single open three adds below the second code: two of them upgrade to it.
    sets.single_shapes = codes_added(rows, codes, is_shape_search, classes_read::class1_only)
                             .without(sets.shapes.largest());
    return sets;
}

// The sets fit the slots of fold_parameters; a row change that needs more slots widens them.
constexpr bool fits_fold_slots(const fold_code_sets& sets) {
    const fold_parameters slots{};
    return sets.lines.size <= static_cast<int>(slots.line_codes.size()) &&
           sets.single_lines.size <= static_cast<int>(slots.single_line_codes.size()) &&
           sets.shapes.size <= static_cast<int>(slots.shape_codes.size()) &&
           sets.single_shapes.size <= static_cast<int>(slots.single_shape_codes.size());
}

constexpr fold_parameters fold_of(const fold_code_sets& sets) {
    fold_parameters fold{};
    fold.terminal_code = sets.terminal;
    fold.top_code = sets.lines.largest();
    fold.second_code = sets.shapes.largest();
    sets.lines.fill(fold.line_codes);
    sets.single_lines.fill(fold.single_line_codes);
    sets.shapes.fill(fold.shape_codes);
    sets.single_shapes.fill(fold.single_shape_codes);
    return fold;
}

// The fold of the list that the rows' `codes` make.
template <typename Row, std::size_t N>
constexpr fold_parameters fold_from(const Row (&rows)[N], search_codes Row::*codes) {
    return fold_of(fold_code_sets_of(rows, codes));
}

template <std::size_t N>
constexpr bool slots_hold(const std::array<int, N>& slots, int code) {
    for (const int slot : slots)
        if (slot == code) return true;
    return false;
}

// The upgrades never lower a grade: a five standing is the largest code of all, the top code
// the largest short of it, and the second code the largest of a list without a line code.
template <typename Row, std::size_t N>
constexpr bool upgrades_never_lower(const Row (&rows)[N], search_codes Row::*codes,
                                    const fold_parameters& fold) {
    for (const Row& row : rows) {
        if (!can_fire(row.search)) continue;
        const search_codes& c = row.*codes;
        for (const int code :
             {c.one_sided_class1, c.one_sided_class2, c.two_sided_class1, c.two_sided_class2}) {
            if (code > fold.terminal_code) return false;
            if (code != fold.terminal_code && code > fold.top_code) return false;
            if (!is_line_search(row.search) && code > fold.second_code) return false;
        }
    }
    return true;
}

// The fold grades a list of these codes by its largest: none is a code it upgrades from.
template <typename Row, std::size_t N>
constexpr bool graded_by_largest(const Row (&rows)[N], search_codes Row::*codes,
                                 const fold_parameters& fold) {
    for (const Row& row : rows) {
        if (!can_fire(row.search)) continue;
        const search_codes& c = row.*codes;
        for (const int code :
             {c.one_sided_class1, c.one_sided_class2, c.two_sided_class1, c.two_sided_class2})
            if (slots_hold(fold.shape_codes, code) || slots_hold(fold.single_line_codes, code))
                return false;
    }
    return true;
}

inline constexpr fold_code_sets attack_fold_sets =
    fold_code_sets_of(attack_rows, &attack_row::codes);
inline constexpr fold_code_sets block_fold_sets = fold_code_sets_of(opp_rows, &opp_row::block);
static_assert(fits_fold_slots(attack_fold_sets),
              "the attack rows add more codes than the fold has slots for");
static_assert(fits_fold_slots(block_fold_sets),
              "the block codes add more codes than the fold has slots for");

inline constexpr fold_parameters attack_fold = fold_of(attack_fold_sets);
inline constexpr fold_parameters block_fold = fold_of(block_fold_sets);
// What the opponent keeps is graded on the engine's scale (a five or any four it keeps counts
// as the engine's five), so the residual list folds as the attack list does.
inline constexpr fold_parameters residual_fold = attack_fold;

static_assert(upgrades_never_lower(attack_rows, &attack_row::codes, attack_fold),
              "an attack code outranks the fold's terminal, top or second code");
static_assert(upgrades_never_lower(opp_rows, &opp_row::block, block_fold),
              "a block code outranks the fold's terminal, top or second code");
static_assert(graded_by_largest(opp_rows, &opp_row::residual, residual_fold),
              "a residual code is one the engine's fold upgrades from");

// Every code a list can hold has its words, and so has every code a fold makes by upgrading;
// the residual list is graded by its largest code (graded_by_largest) and never upgrades.
template <typename Row, std::size_t N, std::size_t W>
constexpr bool row_codes_have_words(const Row (&rows)[N], search_codes Row::*codes,
                                    const code_words (&table)[W]) {
    for (const Row& row : rows) {
        if (!can_fire(row.search)) continue;
        const search_codes& c = row.*codes;
        for (const int code :
             {c.one_sided_class1, c.one_sided_class2, c.two_sided_class1, c.two_sided_class2})
            if (words_of(table, code) == nullptr) return false;
    }
    return true;
}
template <std::size_t W>
constexpr bool fold_codes_have_words(const fold_parameters& fold, const code_words (&table)[W]) {
    for (const int code : {fold.terminal_code, fold.top_code, fold.second_code})
        if (words_of(table, code) == nullptr) return false;
    return true;
}
static_assert(row_codes_have_words(attack_rows, &attack_row::codes, attack_code_words) &&
                  fold_codes_have_words(attack_fold, attack_code_words),
              "an attack code has no words");
static_assert(row_codes_have_words(opp_rows, &opp_row::block, block_code_words) &&
                  fold_codes_have_words(block_fold, block_code_words),
              "a block code has no words");
// An empty residual list folds to 0.
static_assert(row_codes_have_words(opp_rows, &opp_row::residual, residual_code_words) &&
                  words_of(residual_code_words, 0) != nullptr,
              "a residual code has no words");

}  // namespace novra
