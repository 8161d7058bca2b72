// The rule tables: which rows can fire, and how the folds follow the rows they summarise when
// a maintainer changes a code, with the checks that stand beside the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reference/code_lists.h"
#include "engine/tables.h"
#include "tests/support/board_picture.h"
#include "tests/support/split_mix.h"

namespace novra_test {
namespace {

using novra::attack_row;
using novra::attack_rows;
using novra::attack_search_count;
using novra::both_closed;
using novra::both_foreign;
using novra::can_fire;
using novra::code_list;
using novra::fold_parameters;
using novra::foreign_and_closed;
using novra::foreign_and_open;
using novra::level_only;
using novra::levels_up_to;
using novra::may_fire;
using novra::never_fires;
using novra::opp_row;
using novra::opp_rows;
using novra::opp_search_count;
using novra::runs_touching;
using novra::search_shape;

int folded(const fold_parameters& fold, std::initializer_list<int> values) {
    code_list list;
    for (int v : values) list.add(v);
    return novra::fold_codes(list, fold);
}

// A made-up table on the engine's line and shape searches, with codes of the test's own, so
// that what a change does shows apart from the engine's numbers: rows 0-3 are a five and three
// fours (row 2 never fires), row 4 the open three.
struct made_up_rows {
    attack_row rows[5] = {
        {{5, runs_touching, both_closed, levels_up_to}, {1, 1}, {90, 90, 30, 40}},
        {{4, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {50, 50, 30, 40}},
        {{4, runs_touching, both_foreign, level_only}, {2, 1}, {50, 50, 30, 50}, never_fires},
        {{4, runs_touching, both_closed, levels_up_to}, {1, 1}, {35, 50, 30, 40}},
        {{3, runs_touching, foreign_and_open, levels_up_to}, {2, 1}, {20, 45, 15, 25}},
    };
    fold_parameters fold() const { return novra::fold_from(rows, &attack_row::codes); }
};

bool same_fold(const fold_parameters& a, const fold_parameters& b) {
    return a.terminal_code == b.terminal_code && a.top_code == b.top_code &&
           a.second_code == b.second_code && a.line_codes == b.line_codes &&
           a.single_line_codes == b.single_line_codes && a.shape_codes == b.shape_codes &&
           a.single_shape_codes == b.single_shape_codes;
}

TEST(RowFiring, OnlyBothSidesForeignAloneNeverPasses) {
    // clang-format off
    const struct {
        search_shape search;
        bool fires;
    } cases[] = {
        {{4, runs_touching, both_foreign, level_only}, false},
        {{3, 0, both_foreign, level_only}, false},  // across a gap the runs touch the square too
        {{4, runs_touching, both_foreign, levels_up_to}, true},
        {{4, runs_touching, foreign_and_closed, level_only}, true},
        {{4, runs_touching, 6, level_only}, false},  // a level above 5 never passes
        {{4, runs_touching, 6, levels_up_to}, true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(can_fire(c.search), c.fires)
            << "length " << c.search.length << " contiguous " << c.search.contiguous << " level "
            << c.search.check_level << " all " << c.search.check_all;
}

// Random positions of both symbols, from sparse to crowded.
std::vector<std::string> random_rows(split_mix& random, int side) {
    const int stones_in_ten = random.between(2, 8);
    std::vector<std::string> rows(side, std::string(side, '.'));
    for (std::string& row : rows)
        for (char& c : row)
            if (random.between(1, 10) <= stones_in_ten) c = random.one_in(2) ? 'X' : 'O';
    return rows;
}

int entries(const owned_board& board, const novra::pattern_spec& search) {
    std::vector<int> both_sides;
    return static_cast<int>(
        novra::find_pattern_moves(board.grid, board.width, board.height, search, both_sides)
            .size());
}

// What the rows say of themselves against what their searches find: a row marked never_fires
// (and an immediate search that cannot fire) finds nothing on any board, and every other
// graded row finds entries on some board.
TEST(RowFiring, RowsFindEntriesExactlyWhenTheySaySo) {
    split_mix random{11};
    int attack_found[attack_search_count] = {};
    int opp_found[opp_search_count] = {};
    int immediate_found[novra::immediate_spec_count] = {};
    const auto attack = novra::attack_searches('X');
    const auto opp = novra::opp_searches('O');
    const auto immediate = novra::immediate_specs('X', 'O');
    for (int round = 0; round < 400; ++round) {
        const picture_board board(random_rows(random, random.between(6, 14)),
                                  drawn_by::constructor);
        for (int i = 0; i < attack_search_count; ++i) attack_found[i] += entries(board, attack[i]);
        for (int i = 0; i < opp_search_count; ++i) opp_found[i] += entries(board, opp[i]);
        for (int i = 0; i < novra::immediate_spec_count; ++i)
            immediate_found[i] += entries(board, immediate[i]);
    }
    for (int i = 0; i < attack_search_count; ++i)
        EXPECT_EQ(attack_found[i] > 0, attack_rows[i].firing == novra::may_fire)
            << "attack row " << i << ": " << attack_found[i] << " entries";
    for (int i = 0; i < opp_search_count; ++i)
        EXPECT_EQ(opp_found[i] > 0, opp_rows[i].firing == novra::may_fire)
            << "opponent row " << i << ": " << opp_found[i] << " entries";
    for (int i = 0; i < novra::immediate_spec_count; ++i) {
        const novra::pattern_spec& s = immediate[i];
        if (!can_fire({s.length, s.contiguous, s.check_level, s.check_all})) {
            EXPECT_EQ(immediate_found[i], 0) << "immediate row " << i;
        }
    }
}

// The made-up table as it stands, then a maintainer changes one code of a row: the fold
// follows without a second edit.
TEST(FoldFromRows, TheFoldReadsItsRows) {
    const fold_parameters fold = made_up_rows{}.fold();
    EXPECT_EQ(fold.terminal_code, 90);
    EXPECT_EQ(fold.top_code, 50);
    EXPECT_EQ(fold.second_code, 45);
    EXPECT_EQ(folded(fold, {35, 30}), 50);  // two single fours
    EXPECT_EQ(folded(fold, {40, 30}), 40);  // one single four is not two
    EXPECT_EQ(folded(fold, {40, 15}), 50);  // a four and an open three
    EXPECT_EQ(folded(fold, {20, 15}), 45);  // two single open threes
    EXPECT_EQ(folded(fold, {25}), 25);
    EXPECT_EQ(folded(fold, {50, 90}), 90);
}

TEST(FoldFromRows, AFourCodeChangedInItsRowMovesIntoTheFold) {
    made_up_rows changed;
    changed.rows[3].codes.one_sided_class1 = 36;
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(folded(fold, {36, 15}), 50);  // a four and an open three
    EXPECT_EQ(folded(fold, {36, 30}), 50);  // two single fours
    EXPECT_EQ(folded(fold, {35, 15}), 35);  // the code it replaced is no four's code any longer
    EXPECT_EQ(folded(fold, {35, 30}), 35);
}

TEST(FoldFromRows, ARaisedOpenThreeCodeBecomesTheSecondCode) {
    made_up_rows changed;
    changed.rows[4].codes.one_sided_class2 = 47;
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(fold.second_code, 47);
    EXPECT_EQ(folded(fold, {20, 15}), 47);
    EXPECT_EQ(folded(fold, {47, 30}), 50);
    EXPECT_EQ(folded(fold, {45}), 45);  // the old second code is a plain number now
}

TEST(FoldFromRows, ARaisedFourCodeBecomesTheTopCode) {
    made_up_rows changed;
    changed.rows[1].codes.one_sided_class1 = changed.rows[1].codes.one_sided_class2 = 60;
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(fold.top_code, 60);
    EXPECT_EQ(folded(fold, {35, 30}), 60);
    EXPECT_EQ(folded(fold, {40, 15}), 60);
}

TEST(FoldFromRows, TheFiveRowGivesTheTerminalCode) {
    made_up_rows changed;
    changed.rows[0].codes.one_sided_class1 = changed.rows[0].codes.one_sided_class2 = 95;
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(fold.terminal_code, 95);
    EXPECT_EQ(folded(fold, {50, 95}), 95);
    EXPECT_EQ(folded(fold, {90}), 90);
}

TEST(FoldFromRows, ARowThatNeverFiresLeavesTheFoldAlone) {
    made_up_rows changed;
    changed.rows[2].codes = {52, 53, 31, 54};
    EXPECT_TRUE(same_fold(changed.fold(), made_up_rows{}.fold()));
}

// The engine's block fold is made by the same rules from the block codes of its rows.
TEST(FoldFromRows, TheBlockFoldFollowsTheBlockCodes) {
    opp_row rows[opp_search_count];
    std::copy(std::begin(opp_rows), std::end(opp_rows), rows);
    EXPECT_TRUE(same_fold(novra::fold_from(rows, &opp_row::block), novra::block_fold));
    // The opponent's single four graded just below the top code: two of them reach it.
    const int four = novra::block_fold.top_code - 1;
    rows[3].block.one_sided_class1 = four;
    const fold_parameters fold = novra::fold_from(rows, &opp_row::block);
    EXPECT_EQ(folded(fold, {four, four}), fold.top_code);
}

// The checks that stand beside the tables as static_asserts, on rows a maintainer might write.
TEST(TableChecks, CatchARowThatBreaksItsFold) {
    using novra::fits_fold_slots;
    using novra::fold_code_sets_of;
    using novra::upgrades_never_lower;
    auto upgrades_hold = [](const made_up_rows& t) {
        return upgrades_never_lower(t.rows, &attack_row::codes, t.fold());
    };
    EXPECT_TRUE(upgrades_hold(made_up_rows{}));

    made_up_rows above_top;
    above_top.rows[4].codes.one_sided_class2 = 55;  // an open three above any four
    EXPECT_FALSE(upgrades_hold(above_top));

    made_up_rows above_five;
    above_five.rows[3].codes.one_sided_class2 = 99;  // two fours above a five standing
    EXPECT_FALSE(upgrades_hold(above_five));

    made_up_rows many_fours;
    many_fours.rows[3].codes = {31, 32, 33, 34};
    EXPECT_TRUE(fits_fold_slots(fold_code_sets_of(made_up_rows{}.rows, &attack_row::codes)));
    EXPECT_FALSE(fits_fold_slots(fold_code_sets_of(many_fours.rows, &attack_row::codes)));

    made_up_rows unmarked;
    unmarked.rows[2].firing = may_fire;
    EXPECT_TRUE(novra::firing_told_truly(made_up_rows{}.rows));
    EXPECT_FALSE(novra::firing_told_truly(unmarked.rows));
    made_up_rows marked;
    marked.rows[1].firing = never_fires;
    EXPECT_FALSE(novra::firing_told_truly(marked.rows));
}

// A list without a line code folds to its largest code, or the second code: a code of a
// search outside the lines and the shape above the second code would be lowered.
TEST(TableChecks, CatchACodeAboveTheSecondCodeOutsideTheLines) {
    attack_row rows[attack_search_count];
    std::copy(std::begin(attack_rows), std::end(attack_rows), rows);
    EXPECT_TRUE(novra::upgrades_never_lower(rows, &attack_row::codes, novra::attack_fold));
    rows[6].codes.one_sided_class1 = novra::attack_fold.second_code + 1;  // a closed three
    EXPECT_FALSE(novra::upgrades_never_lower(rows, &attack_row::codes,
                                             novra::fold_from(rows, &attack_row::codes)));
}

// What the opponent keeps folds to its largest code; a residual code the engine's fold
// upgrades from is caught.
TEST(TableChecks, CatchAResidualCodeTheEngineFoldUpgradesFrom) {
    opp_row rows[opp_search_count];
    std::copy(std::begin(opp_rows), std::end(opp_rows), rows);
    EXPECT_TRUE(novra::graded_by_largest(rows, &opp_row::residual, novra::residual_fold));
    rows[4].residual.one_sided_class1 = novra::attack_fold.shape_codes[0];
    EXPECT_FALSE(novra::graded_by_largest(rows, &opp_row::residual, novra::residual_fold));
    rows[4].residual.one_sided_class1 = novra::attack_fold.single_line_codes[0];
    EXPECT_FALSE(novra::graded_by_largest(rows, &opp_row::residual, novra::residual_fold));
}

}  // namespace
}  // namespace novra_test
