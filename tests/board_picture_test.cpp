// The picture fixture itself: a wrong placement would make every pattern test meaningless.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/board_picture.h"
#include "tests/support/run_snapshot.h"

namespace novra_test {
namespace {

TEST(BoardPicture, LaysTheRowAlongTheDirectionOfItsLayout) {
    const struct {
        line_layout layout;
        square q;
        square stone;  // the X right after Q in the picture
    } cases[] = {
        {{3, false}, {0, 7}, {1, 7}},     {{3, true}, {14, 7}, {13, 7}},
        {{1, false}, {7, 14}, {7, 13}},   {{1, true}, {7, 0}, {7, 1}},
        {{0, false}, {14, 14}, {13, 13}}, {{0, true}, {0, 0}, {1, 1}},
        {{2, false}, {0, 14}, {1, 13}},   {{2, true}, {14, 0}, {13, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout);
        picture_board board(15, 15);
        EXPECT_EQ(lay_row(board, "| Q X _ O", c.layout), c.q);
        EXPECT_EQ(symbol_at(board, c.stone), 'X');
    }
}

TEST(BoardPicture, CentresAPictureWithoutEdgesAndKeepsRunsCurrent) {
    picture_board board(15, 15);
    const square q = lay_row(board, "X X Q X X", {3, false});
    EXPECT_EQ(q, (square{7, 7}));
    const Tarvane::cell& c = *board.grid[Tarvane::slot_of(q.x, q.y)];
    EXPECT_EQ(c.run_len[3], 2);
    EXPECT_EQ(c.run_len[7], 2);
    EXPECT_EQ(c.run_end[3], 0);
}

TEST(BoardPicture, RefusesWhatDoesNotFit) {
    picture_board board(5, 5);
    EXPECT_THROW(lay_row(board, "| Q X X X X X |", {3, false}), std::invalid_argument);
    EXPECT_THROW(lay_row_at(board, "X Q", {3, false}, {4, 0}), std::invalid_argument);
    EXPECT_THROW(lay_row_at(board, "| Q", {3, false}, {0, 0}), std::invalid_argument);
    EXPECT_THROW(lay_row(board, "X ? Q", {3, false}), std::invalid_argument);
}

TEST(BoardPicture, BoardFromRowsMarksTheQSquares) {
    const picture_board board = board_from_rows({
        "X_Q .",
        ".O#Q~",
    });
    EXPECT_EQ(board.width, 5);
    EXPECT_EQ(board.height, 2);
    EXPECT_EQ(board.marked, (square_list{{2, 0}, {3, 1}}));
    EXPECT_EQ(rows_of(board), (std::vector<std::string>{"X____", "_O#_~"}));
}

TEST(BoardPicture, BothWaysOfDrawingGiveTheSameBoard) {
    const std::vector<std::string> rows = {"X_O~.", "_#Q_X", "OX__O"};
    picture_board by_set_symbol(rows);
    picture_board by_constructor(rows, drawn_by::constructor);
    EXPECT_EQ(first_difference(by_constructor, by_set_symbol), "");
    EXPECT_EQ(first_difference(whole_scan_of(by_set_symbol), snapshot(by_set_symbol), 5), "");
    EXPECT_EQ(by_constructor.marked, (square_list{{2, 1}}));
    EXPECT_EQ(by_set_symbol.marked, by_constructor.marked);
}

TEST(BoardPicture, RowsWithARowPictureKeepItsHolesAndEdges) {
    EXPECT_EQ(rows_with_row(4, 3, "X~O|", layout_of(3), {1, 1}),
              (std::vector<std::string>{"____", "_X~O", "____"}));
    EXPECT_EQ(rows_with_row(3, 3, "XO~", layout_of(5), {2, 0}),
              (std::vector<std::string>{"__X", "__O", "__~"}));
    EXPECT_THROW(rows_with_row(4, 3, "X~O|", layout_of(7), {3, 1}), std::invalid_argument);
    EXPECT_THROW(rows_with_row(4, 3, "X?O", layout_of(3), {0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace novra_test
