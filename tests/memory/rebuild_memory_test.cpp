// How much memory board rebuilds take, counted at the global operator new: a program of its
// own, since it replaces that operator for everything linked into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "board/board.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace {

long allocations = 0;

void* counted(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Tarvane;

// Calls `work` once and answers how many allocations it made; replies go nowhere.
template <typename Work>
long allocations_of(Work work) {
    std::ostream nowhere(nullptr);
    novra::scoped_reply_stream quiet(nowhere);
    const long before = allocations;
    work();
    return allocations - before;
}

TEST(RebuildMemory, ABoardRebuiltAtASizeThatFitsTakesNoMemory) {
    owned_board board;
    const auto start = [&](int w, int h) {
        return allocations_of([&] { new_board(board.grid, board.width, board.height, w, h); });
    };
    EXPECT_EQ(start(100, 100), 1) << "the first board: one block for all its cells";
    EXPECT_EQ(start(100, 100), 0) << "START at the same size";
    EXPECT_EQ(start(board.width, board.height), 0) << "RESTART";
    EXPECT_EQ(start(20, 15), 0) << "a smaller board fits in the block";
    EXPECT_EQ(start(100, 100), 0) << "and the larger one again";
    EXPECT_EQ(allocations_of([&] {
                  free_board(board.grid, board.width, board.height);
                  build_board(board.grid, board.width, board.height);
              }),
              0)
        << "the clearing of a position list";
    EXPECT_EQ(allocations_of([&] { free_board(board.grid, board.width, board.height); }), 0);
    EXPECT_EQ(start(100, 100), 0) << "END, then START";
}

TEST(RebuildMemory, ABoardLargerThanTheBlockTakesOneAllocation) {
    owned_board board;
    const auto start = [&](int w, int h) {
        return allocations_of([&] { new_board(board.grid, board.width, board.height, w, h); });
    };
    EXPECT_EQ(start(10, 10), 1);
    EXPECT_EQ(start(20, 20), 1);
    EXPECT_EQ(start(100, 100), 1);
    EXPECT_EQ(start(4, 4), 0) << "a refused size";
}

// The whole session as a manager drives it: after the first START 100, a game's rebuilds take
// no memory at all, the position list's clearing included.
TEST(RebuildMemory, SessionRebuildsTakeNoMemoryPerCell) {
    novra::session conversation;
    const auto line = [&](const std::string& text) {
        return allocations_of([&] { conversation.take_line(text); });
    };
    line("START 100");
    EXPECT_EQ(line("START 100"), 0);
    EXPECT_EQ(line("RESTART"), 0);
    EXPECT_EQ(line("RECTSTART 100,100"), 0);
    EXPECT_EQ(line("BOARD"), 0);
    line("DONE");
    EXPECT_EQ(line("RECTSTART 60,40"), 0);
}

}  // namespace
