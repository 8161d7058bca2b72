// How much memory board rebuilds take, counted at the global operator new: a program of its
// own, since it replaces that operator for everything linked into it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/fast/ranking.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace {

long allocations = 0;
std::size_t allocated_bytes = 0;

void* counted(std::size_t size) {
    ++allocations;
    allocated_bytes += size;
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

// Replies written into a block of its own, so that reading them takes no memory either.
class fixed_replies : public std::streambuf {
public:
    fixed_replies() { setp(text_, text_ + sizeof text_); }
    std::string taken() {
        std::string all(pbase(), pptr());
        setp(text_, text_ + sizeof text_);
        return all;
    }

private:
    char text_[4096];
};

// A game by TURN on 20 x 20 as a manager plays it: after its first replies, a reply that
// follows the kept trials takes no memory of its own, whether it grades the candidates or
// answers a threat; only storage that meets more than it ever held grows, a few times in a
// game. The opponent takes the free square nearest the centre, so the game runs long.
TEST(RebuildMemory, RepliesInsideAGameTakeNoMemory) {
    constexpr int side = 20;
    novra::session conversation;
    fixed_replies replies;
    std::ostream out(&replies);
    novra::scoped_reply_stream into(out);
    std::vector<bool> taken(side * side, false);
    const auto take_reply = [&] {
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(replies.taken().c_str(), "%d,%d", &x, &y), 2);
        taken[y * side + x] = true;
    };
    std::vector<int> nearest;
    for (int at = 0; at < side * side; ++at) nearest.push_back(at);
    const auto distance = [](int at) {
        const int dx = 2 * (at % side) - (side - 1), dy = 2 * (at / side) - (side - 1);
        return dx * dx + dy * dy;
    };
    // Not a stable sort: that takes its buffer through the nothrow operator new, which this
    // program leaves as it is.
    std::sort(nearest.begin(), nearest.end(), [&](int a, int b) {
        return distance(a) < distance(b) || (distance(a) == distance(b) && a < b);
    });
    conversation.take_line("START 20");
    replies.taken();
    conversation.take_line("BEGIN");
    take_reply();
    long later_allocations = 0;
    for (int turn = 0; turn < 60 && !HasFailure(); ++turn) {
        int at = 0;
        for (const int square : nearest)
            if (!taken[square]) {
                at = square;
                break;
            }
        taken[at] = true;
        const std::string line =
            "TURN " + std::to_string(at % side) + "," + std::to_string(at / side);
        const long made = allocations;
        conversation.take_line(line);
        if (turn >= 10) later_allocations += allocations - made;
        const std::string reply = replies.taken();
        if (reply.rfind("ERROR", 0) == 0 || reply.empty()) break;  // the board is full
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(reply.c_str(), "%d,%d", &x, &y), 2) << reply;
        taken[y * side + x] = true;
    }
    EXPECT_LE(later_allocations, 5) << "of 50 replies";
}

// The pages of memory the system has given the process so far, each touched once.
long touched_pages() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// START on a large board takes the memory that the first reply reads, and writes it through,
// before any reply is timed: the reply to a crowded position list finds its storage at hand.
// Without that, the reply takes about 2.5 MB, and the system's first touch of each of its six
// hundred pages costs longer than the reply itself.
TEST(RebuildMemory, TheFirstReplyOnALargeBoardFindsItsMemoryTakenAtStart) {
    // A thousand stones over the whole board with no four or five among them, so that the reply
    // grades seven thousand candidates. The scratch board lives on, so that the reply cannot
    // take the pages it leaves.
    owned_board scratch;
    new_board(scratch.grid, scratch.width, scratch.height, 100, 100);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coordinate(0, 99);
    std::vector<std::string> list;
    while (list.size() < 1000) {
        const int x = coordinate(rng), y = coordinate(rng);
        const char symbol = list.size() % 2 == 0 ? 'X' : 'O';
        if (!place_stone(scratch.grid, 100, 100, x, y, symbol, false, false)) continue;
        if (!novra::immediate_squares_fast(scratch.grid, 100, 100, 'X', 'O').empty()) {
            scratch.grid[slot_of(x, y)]->set_symbol(' ');
            continue;
        }
        list.push_back(std::to_string(x) + "," + std::to_string(y) + "," +
                       (symbol == 'X' ? "1" : "2"));
    }
    novra::session conversation;
    fixed_replies replies;
    std::ostream out(&replies);
    novra::scoped_reply_stream into(out);
    conversation.take_line("START 100");
    conversation.take_line("BOARD");
    for (const std::string& line : list) conversation.take_line(line);
    replies.taken();
    const std::size_t bytes = allocated_bytes;
    const long pages = touched_pages();
    conversation.take_line("DONE");
    const long pages_taken = touched_pages() - pages;
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(replies.taken().c_str(), "%d,%d", &x, &y), 2) << "a move";
    // What it takes is the storage of what it meets: the sets of its classes of trials.
    EXPECT_LE(allocated_bytes - bytes, std::size_t{64} << 10);
    // The grading's code runs for the first time too, and its pages come in as it runs.
    EXPECT_LE(pages_taken, 100);
}

}  // namespace
