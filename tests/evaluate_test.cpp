// Move evaluation: from entry counts to code lists, from code lists to the three threat
// codes, and a few trial positions graded by hand.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/fast/table_grading.h"
#include "engine/reference/evaluate.h"
#include "tests/support/board_picture.h"
#include "tests/support/split_mix.h"

namespace novra_test {
namespace {

using novra::attack_fold;
using novra::block_fold;
using novra::code_list;
using novra::count_class;
using novra::entry_counts;
using novra::fold_codes;
using novra::fold_parameters;
using novra::grade_counts;
using novra::no_grade;
using novra::residual_fold;
using novra::search_counts;

code_list codes(std::initializer_list<int> values) {
    code_list list;
    for (int v : values) list.add(v);
    return list;
}

std::vector<int> values_of(const code_list& list) {
    return {list.codes.begin(), list.codes.begin() + list.size};
}

TEST(CountClass, AgainstEachThreshold) {
    // clang-format off
    const struct {
        int count;
        int threshold;
        bool any_entry;  // the search returned some entry, of either side
        int expected;
    } cases[] = {
        // T = 0: class 2 as soon as the search has an entry, even of the other side.
        {0, 0, false, 0}, {0, 0, true, 2}, {3, 0, true, 2},
        // T = 1: exactly one entry is class 1.
        {0, 1, true, 0}, {1, 1, true, 1}, {2, 1, true, 2}, {7, 1, true, 2},
        // T = 2: one is not enough, two or three are class 1, four or more class 2.
        {1, 2, true, 0}, {2, 2, true, 1}, {3, 2, true, 1}, {4, 2, true, 2},
        // T = 8.
        {7, 8, true, 0}, {8, 8, true, 1}, {15, 8, true, 1}, {16, 8, true, 2},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(count_class(c.count, c.threshold, c.any_entry), c.expected)
            << "count " << c.count << ", T " << c.threshold << (c.any_entry ? "" : ", no entry");
}

// The classes that one search's counts make, all other searches empty: the list gets the
// row's code for each side's class, one-sided first, and nothing for class 0.
struct search_case {
    int search;
    entry_counts counts;
    int one_sided_class;
    int two_sided_class;
};

std::vector<int> codes_of_classes(const novra::search_codes& codes, int one, int two) {
    std::vector<int> list;
    if (one == 1) list.push_back(codes.one_sided_class1);
    if (one == 2) list.push_back(codes.one_sided_class2);
    if (two == 1) list.push_back(codes.two_sided_class1);
    if (two == 2) list.push_back(codes.two_sided_class2);
    return list;
}

TEST(CodeLists, WhatOneSearchAdds) {
    // clang-format off
    const search_case cases[] = {
        {0, {1, 0}, 1, 0},
        {0, {0, 1}, 0, 1},
        {0, {3, 2}, 2, 2},
        {1, {1, 0}, 0, 0},  // threshold 2: a single one-sided entry adds nothing
        {1, {2, 1}, 1, 1},
        {2, {0, 2}, 0, 2},
        {3, {1, 0}, 1, 0},
        {3, {2, 0}, 2, 0},
        {4, {1, 1}, 0, 1},
        {4, {3, 0}, 1, 0},
        {4, {4, 2}, 2, 2},
        {5, {2, 1}, 1, 1},
        {6, {1, 0}, 1, 0},
        {7, {4, 1}, 2, 1},
        {8, {7, 7}, 0, 0},  // eight entries of one side are needed
        {8, {8, 0}, 1, 0},
        {8, {0, 16}, 0, 2},
        {9, {1, 2}, 1, 2},
        {10, {1, 0}, 2, 2},  // threshold 0: both sides add their code
        {10, {0, 5}, 2, 2},
    };
    // clang-format on
    for (const search_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "search " << c.search << " with " << c.counts.one_sided
                                        << " one-sided, " << c.counts.two_sided << " two-sided");
        const int one = c.one_sided_class, two = c.two_sided_class;
        std::array<entry_counts, novra::attack_search_count> attack{};
        attack[c.search] = c.counts;
        EXPECT_EQ(values_of(novra::attack_list(attack)),
                  codes_of_classes(novra::attack_rows[c.search].codes, one, two));
        if (c.search < novra::opp_search_count) {
            std::array<entry_counts, novra::opp_search_count> opp{};
            opp[c.search] = c.counts;
            const novra::opp_row& row = novra::opp_rows[c.search];
            EXPECT_EQ(values_of(novra::block_list(opp)), codes_of_classes(row.block, one, two));
            EXPECT_EQ(values_of(novra::residual_list(opp)),
                      codes_of_classes(row.residual, one, two));
        }
    }
}

TEST(FoldCodes, Examples) {
    // clang-format off
    const struct {
        const char* list_name;
        const fold_parameters& fold;
        std::initializer_list<int> list;
        int expected;
    } cases[] = {
        {"attack", attack_fold, {10}, 10},
        {"attack", attack_fold, {10, 11}, 19},
        {"attack", attack_fold, {10, 10}, 19},  // two single line codes, counted with repetition
        {"attack", attack_fold, {7, 6}, 15},
        {"attack", attack_fold, {6, 6}, 15},
        {"attack", attack_fold, {7, 11}, 19},
        {"attack", attack_fold, {14, 18}, 19},
        {"attack", attack_fold, {15}, 15},
        {"attack", attack_fold, {18}, 18},
        {"attack", attack_fold, {14}, 14},
        {"attack", attack_fold, {18, 10}, 18},  // one single line code is not two
        {"attack", attack_fold, {19, 200, 3}, 200},
        {"attack", attack_fold, {3, 2, 0}, 3},
        {"attack", attack_fold, {2, 1}, 2},
        {"attack", attack_fold, {1, 0, 0}, 1},
        {"attack", attack_fold, {0, 0}, 0},
        {"block", block_fold, {9, 8}, 17},
        {"block", block_fold, {5, 4}, 13},
        {"block", block_fold, {5, 9}, 17},
        {"block", block_fold, {16}, 16},
        {"block", block_fold, {12}, 12},
        {"block", block_fold, {16, 4}, 17},
        {"block", block_fold, {8}, 8},
        {"block", block_fold, {100, 17}, 100},
        {"block", block_fold, {4, 100}, 100},
        {"residual", residual_fold, {200, 18}, 200},
        {"residual", residual_fold, {19, 18}, 19},
        {"residual", residual_fold, {18}, 18},
        {"residual", residual_fold, {18, 18}, 18},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string shown;
        for (int v : c.list) shown += std::to_string(v) + " ";
        EXPECT_EQ(fold_codes(codes(c.list), c.fold), c.expected) << c.list_name << ": " << shown;
    }
}

struct grades {
    int attack;
    int block;
    int residual;
    friend bool operator==(grades a, grades b) {
        return a.attack == b.attack && a.block == b.block && a.residual == b.residual;
    }
    friend std::ostream& operator<<(std::ostream& out, grades g) {
        return out << "(" << g.attack << ", " << g.block << ", " << g.residual << ")";
    }
};

grades graded(const search_counts& counts) {
    const novra::threat_grades g = grade_counts(counts);
    return {g.attack_code, g.block_code, g.residual_code};
}

TEST(GradeCounts, EmptyListsGiveNoGrade) {
    search_counts none{};
    EXPECT_EQ(graded(none), (grades{no_grade, no_grade, no_grade}));

    // A block code without anything left for the opponent: residual 0.
    search_counts block_only{};
    block_only.block[4] = {2, 0};
    EXPECT_EQ(graded(block_only), (grades{no_grade, 5, 0}));

    // Without a block code the residual list is never looked at.
    search_counts residual_only{};
    residual_only.residual[0] = {1, 0};
    residual_only.residual[4] = {2, 2};
    EXPECT_EQ(graded(residual_only), (grades{no_grade, no_grade, no_grade}));

    // Counts below every threshold make no list either.
    search_counts too_few{};
    too_few.block[1] = {1, 0};
    too_few.attack[8] = {7, 7};
    too_few.attack[4] = {1, 0};
    EXPECT_EQ(graded(too_few), (grades{no_grade, no_grade, no_grade}));
}

TEST(GradeCounts, TheQuietSearchesDecideOnlyWhetherThereIsAnAttackGrade) {
    search_counts search_10{};
    search_10.attack[10] = {1, 0};
    EXPECT_EQ(graded(search_10).attack, 0);

    search_counts search_8{};
    search_8.attack[8] = {0, 8};
    EXPECT_EQ(graded(search_8).attack, 0);
}

TEST(GradeCounts, FoldsEachListWithItsOwnCodes) {
    search_counts counts{};
    counts.block[3] = {1, 0};     // 9
    counts.block[0] = {0, 1};     // 8
    counts.residual[4] = {0, 1};  // 18
    counts.attack[4] = {2, 0};    // 7
    counts.attack[6] = {1, 0};    // 3
    counts.attack[3] = {1, 0};    // 11
    EXPECT_EQ(graded(counts), (grades{19, 17, 18}));
}

// evaluate_move on the two trial boards of a candidate of the live position `rows`.
grades evaluate_candidate(const std::vector<std::string>& rows, square candidate) {
    picture_board trial_own(rows);
    picture_board trial_opp(rows);
    put(trial_own, candidate, 'X');
    put(trial_opp, candidate, 'O');
    int attack = -7, block = -7, residual = -7;
    novra::evaluate_move(trial_own.grid, trial_opp.grid, trial_own.width, trial_own.height, 'X',
                         'O', attack, block, residual);
    return {attack, block, residual};
}

TEST(EvaluateMove, HandGradedPositions) {
    // clang-format off
    const struct {
        const char* what;
        std::vector<std::string> rows;
        square candidate;
        grades expected;
    } cases[] = {
        {"a lone stone: eight open neighbours (search 8)",
         {".........", ".........", ".........", ".........", ".........", ".........",
          ".........", ".........", "........."},
         {4, 4},
         {0, no_grade, no_grade}},
        {"a lone stone in the corner: only closed lines (search 10)",
         {".........", ".........", ".........", ".........", "........."},
         {0, 0},
         {0, no_grade, no_grade}},
        {"an open two of the engine",
         {"..........", "..........", "..........", "..........", "....X.....",
          "..........", "..........", "..........", "..........", ".........."},
         {5, 4},
         {2, no_grade, no_grade}},
        {"a two against the edge",
         {"..........", "..........", "..........", "..........", "X.........",
          "..........", "..........", "..........", "..........", ".........."},
         {1, 4},
         {1, no_grade, no_grade}},
        {"a three closed by the opponent's stone",
         {"..........", "..........", "..........", "..........", "OXX.......",
          "..........", "..........", "..........", "..........", ".........."},
         {3, 4},
         {3, no_grade, no_grade}},
        {"an open four of the engine",
         {"..........", "..........", "..........", "..........", "...XXX....",
          "..........", "..........", "..........", "..........", ".........."},
         {6, 4},
         {19, no_grade, no_grade}},
        {"five for the engine",
         {"..........", "..........", "..........", "..........", "..XXXX....",
          "..........", "..........", "..........", "..........", ".........."},
         {6, 4},
         {200, no_grade, no_grade}},
        {"the opponent's open four denied, nothing left for it",
         {"..........", "..........", "..........", "..........", "...OOO....",
          "..........", "..........", "..........", "..........", ".........."},
         {6, 4},
         {0, 17, 0}},
        {"an open three of the opponent elsewhere is left standing",
         {"..........", "...OOO....", "..........", "..........", "..........",
          "..........", "..........", "..........", "..........", ".........."},
         {6, 7},
         {0, 5, 19}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(evaluate_candidate(c.rows, c.candidate), c.expected);
    }
}

TEST(EvaluateMove, WritesAllThreeCodesWhenNothingIsFound) {
    // Every square taken but the candidate: no search finds any empty square.
    const std::vector<std::string> rows = {"#####", "#####", "##.##", "#####", "#####"};
    EXPECT_EQ(evaluate_candidate(rows, {2, 2}), (grades{no_grade, no_grade, no_grade}));
}

// Split counts graded when told which searches may have entries: those that have, and the
// searches in `extra` besides.
template <std::size_t N>
unsigned present_in(const std::array<entry_counts, N>& counts, unsigned extra) {
    unsigned present = extra & ((1u << N) - 1);
    for (std::size_t i = 0; i < N; ++i)
        if (counts[i].total() > 0) present |= 1u << i;
    return present;
}

// The counts of the lists as the fast path's tallies keep them: one array by side.
struct split_search_counts {
    std::array<std::array<int, novra::attack_search_count>, 2> attack{};
    std::array<std::array<int, novra::opp_search_count>, 2> residual{};
    std::array<std::array<int, novra::opp_search_count>, 2> block{};

    explicit split_search_counts(const search_counts& counts) {
        for (int i = 0; i < novra::attack_search_count; ++i)
            attack[0][i] = counts.attack[i].one_sided, attack[1][i] = counts.attack[i].two_sided;
        for (int i = 0; i < novra::opp_search_count; ++i) {
            residual[0][i] = counts.residual[i].one_sided;
            residual[1][i] = counts.residual[i].two_sided;
            block[0][i] = counts.block[i].one_sided;
            block[1][i] = counts.block[i].two_sided;
        }
    }
};

// The fast path's table grading of the same counts, every search taken as present.
novra::threat_grades grade_counts_by_table(const search_counts& counts) {
    const split_search_counts split(counts);
    return novra::grade_split_counts({split.attack[0].data(), split.attack[1].data()},
                                     {split.residual[0].data(), split.residual[1].data()},
                                     {split.block[0].data(), split.block[1].data()});
}

bool same_when_told_present(const search_counts& counts, unsigned extra) {
    const split_search_counts split(counts);
    const novra::searches_present present{present_in(counts.attack, extra),
                                          present_in(counts.residual, extra >> 11),
                                          present_in(counts.block, extra >> 16)};
    const novra::threat_grades a = grade_counts(counts);
    const novra::threat_grades b =
        novra::grade_split_counts({split.attack[0].data(), split.attack[1].data()},
                                  {split.residual[0].data(), split.residual[1].data()},
                                  {split.block[0].data(), split.block[1].data()}, present);
    return grades{a.attack_code, a.block_code, a.residual_code} ==
           grades{b.attack_code, b.block_code, b.residual_code};
}

// The table-driven grading against the lists and folds it stands for: every single search at
// every count around its thresholds, then random mixes of counts of every size that occurs.
TEST(GradeCountsByTable, AgreesWithTheListsAndFolds) {
    auto same = [](const search_counts& counts) {
        const novra::threat_grades a = grade_counts(counts);
        const novra::threat_grades b = grade_counts_by_table(counts);
        return grades{a.attack_code, a.block_code, a.residual_code} ==
               grades{b.attack_code, b.block_code, b.residual_code};
    };
    for (int i = 0; i < novra::attack_search_count; ++i)
        for (int one = 0; one <= 17; ++one)
            for (int two = 0; two <= 17; ++two) {
                search_counts counts{};
                counts.attack[i] = {one, two};
                if (i < novra::opp_search_count) counts.block[i] = counts.residual[i] = {two, one};
                ASSERT_TRUE(same(counts)) << "search " << i << ": " << one << ", " << two;
            }
    novra_test::split_mix random{7};
    auto some = [&random] {
        const int size = static_cast<int>(random.next() % 4);
        return static_cast<int>(random.next() % (size == 0   ? 1
                                                 : size == 1 ? 3
                                                 : size == 2 ? 6
                                                             : 20));
    };
    for (int round = 0; round < 100000; ++round) {
        search_counts counts{};
        for (entry_counts& c : counts.attack) c = {some(), some()};
        for (entry_counts& c : counts.block) c = {some(), some()};
        for (entry_counts& c : counts.residual) c = {some(), some()};
        ASSERT_TRUE(same(counts)) << "round " << round;
        // Told only of the searches with entries, and of some without: the same grades.
        const auto extra = static_cast<unsigned>(random.next());
        ASSERT_TRUE(same_when_told_present(counts, extra)) << "round " << round;
    }
}

}  // namespace
}  // namespace novra_test
