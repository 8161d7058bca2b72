// The rule tables: which rows can fire, and how the folds follow the rows they summarise when
// a maintainer changes a code, with the checks that stand beside the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/grading.h"
#include "engine/tables.h"
#include "tests/support/board_picture.h"
#include "tests/support/split_mix.h"

namespace novra_test {
namespace {

using novra::attack_row;
using novra::attack_rows;
using novra::attack_search_count;
using novra::can_fire;
using novra::code_list;
using novra::fold_parameters;
using novra::opp_row;
using novra::opp_rows;
using novra::opp_search_count;
using novra::search_shape;

int folded(const fold_parameters& fold, std::initializer_list<int> values) {
    code_list list;
    for (int v : values) list.add(v);
    return novra::fold_codes(list, fold);
}

struct engine_rows {
    attack_row rows[attack_search_count];
    engine_rows() { std::copy(std::begin(attack_rows), std::end(attack_rows), rows); }
    fold_parameters fold() const { return novra::fold_from(rows, &attack_row::codes); }
};

struct opponent_rows {
    opp_row rows[opp_search_count];
    opponent_rows() { std::copy(std::begin(opp_rows), std::end(opp_rows), rows); }
    fold_parameters block_fold() const { return novra::fold_from(rows, &opp_row::block); }
};

bool same_fold(const fold_parameters& a, const fold_parameters& b) {
    return a.terminal_code == b.terminal_code && a.top_code == b.top_code &&
           a.second_code == b.second_code && a.line_codes == b.line_codes &&
           a.single_line_codes == b.single_line_codes && a.shape_codes == b.shape_codes &&
           a.single_shape_codes == b.single_shape_codes;
}

TEST(RowFiring, OnlyBothSidesForeignAloneNeverPasses) {
    using novra::both_foreign;
    using novra::foreign_and_closed;
    using novra::level_only;
    using novra::levels_up_to;
    using novra::runs_touching;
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

// A maintainer changes one code of a row; the folds follow without a second edit.
TEST(FoldFromRows, AFourCodeChangedInItsRowMovesIntoTheFold) {
    engine_rows changed;
    changed.rows[3].codes.one_sided_class1 = 12;  // any four, one entry
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(folded(fold, {12, 7}), fold.top_code);   // a four and an open three
    EXPECT_EQ(folded(fold, {12, 10}), fold.top_code);  // two fours
    EXPECT_EQ(folded(fold, {12}), 12);
    // The code it replaced is no four's code any longer.
    EXPECT_EQ(folded(novra::attack_fold, {11, 7}), novra::attack_fold.top_code);
    EXPECT_EQ(folded(fold, {11, 7}), 11);
}

TEST(FoldFromRows, ARaisedOpenThreeCodeBecomesTheSecondCode) {
    engine_rows changed;
    changed.rows[4].codes.one_sided_class2 = 16;  // open three, four entries or more
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(fold.second_code, 16);
    EXPECT_EQ(folded(fold, {7, 6}), 16);  // two open threes
    EXPECT_EQ(folded(fold, {16, 3}), 16);
    EXPECT_EQ(folded(fold, {16, 10}), fold.top_code);
    EXPECT_EQ(folded(fold, {15}), 15);  // the old second code is a plain number now
}

TEST(FoldFromRows, ABlockCodeChangedInItsRowMovesIntoTheBlockFold) {
    opponent_rows changed;
    changed.rows[3].block.one_sided_class1 = 10;  // the opponent's any four, one entry
    const fold_parameters fold = changed.block_fold();
    EXPECT_EQ(folded(fold, {10, 8}), fold.top_code);
    EXPECT_EQ(folded(fold, {10, 5}), fold.top_code);
    EXPECT_EQ(folded(fold, {9, 8}), 9);
}

TEST(FoldFromRows, TheFiveRowGivesTheTerminalCode) {
    engine_rows changed;
    changed.rows[0].codes.one_sided_class1 = changed.rows[0].codes.one_sided_class2 = 300;
    const fold_parameters fold = changed.fold();
    EXPECT_EQ(fold.terminal_code, 300);
    EXPECT_EQ(folded(fold, {19, 300}), 300);
    EXPECT_EQ(folded(fold, {10, 10}), fold.top_code);
}

TEST(FoldFromRows, ARowThatNeverFiresLeavesTheFoldAlone) {
    engine_rows changed;
    changed.rows[2].codes.two_sided_class2 = 21;
    changed.rows[5].codes.one_sided_class1 = 16;
    EXPECT_TRUE(same_fold(changed.fold(), novra::attack_fold));
    opponent_rows opponent;
    opponent.rows[2].block.one_sided_class1 = 50;
    EXPECT_TRUE(same_fold(opponent.block_fold(), novra::block_fold));
}

// The checks that stand beside the tables as static_asserts, on rows a maintainer might write.
TEST(TableChecks, CatchARowThatBreaksItsFold) {
    using novra::fits_fold_slots;
    using novra::fold_code_sets_of;
    using novra::graded_by_largest;
    using novra::upgrades_never_lower;
    auto upgrades_hold = [](const engine_rows& e) {
        return upgrades_never_lower(e.rows, &attack_row::codes, e.fold());
    };
    EXPECT_TRUE(upgrades_hold(engine_rows{}));

    engine_rows above_top;
    above_top.rows[4].codes.one_sided_class2 = 20;  // an open three above any four
    EXPECT_FALSE(upgrades_hold(above_top));

    engine_rows above_second;
    above_second.rows[6].codes.one_sided_class1 = 16;  // a closed three above the open three
    EXPECT_FALSE(upgrades_hold(above_second));

    engine_rows above_five;
    above_five.rows[3].codes.one_sided_class2 = 250;  // two fours above a five standing
    EXPECT_FALSE(upgrades_hold(above_five));

    engine_rows many_fours;
    many_fours.rows[3].codes = {12, 13, 14, 16};
    EXPECT_TRUE(fits_fold_slots(fold_code_sets_of(engine_rows{}.rows, &attack_row::codes)));
    EXPECT_FALSE(fits_fold_slots(fold_code_sets_of(many_fours.rows, &attack_row::codes)));

    opponent_rows shaped_residual;
    shaped_residual.rows[4].residual.one_sided_class1 = 7;  // one of the engine's shape codes
    EXPECT_TRUE(graded_by_largest(opp_rows, &opp_row::residual, novra::residual_fold));
    EXPECT_FALSE(graded_by_largest(shaped_residual.rows, &opp_row::residual, novra::residual_fold));

    engine_rows unmarked;
    unmarked.rows[2].firing = novra::may_fire;
    EXPECT_TRUE(novra::firing_told_truly(engine_rows{}.rows));
    EXPECT_FALSE(novra::firing_told_truly(unmarked.rows));
    engine_rows marked;
    marked.rows[1].firing = novra::never_fires;
    EXPECT_FALSE(novra::firing_told_truly(marked.rows));
}

}  // namespace
}  // namespace novra_test
