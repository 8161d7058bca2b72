// The fuzzer's reply checker, and the fuzz corpus replayed through it in the ordinary suite:
// every session the fuzzer was seeded with or has turned up stays a regression case here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "board/size_limits.h"
#include "protocol/session.h"
#include "tests/fuzz/session_check.h"

namespace {

using novra::checks::affordable_prefix;
using novra::checks::check_replies;
using novra::checks::run_and_check;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, EverySessionGetsOnlyRepliesTheEngineMayWrite) {
    int sessions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NOVRA_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        ++sessions;
        EXPECT_EQ(run_and_check(read_file(entry.path())), "") << entry.path().filename();
    }
    EXPECT_GE(sessions, 10);
}

struct reply_case {
    const char* name;
    const char* input;
    std::string output;
};

// Outputs an engine may write: a move is free in its square, fixed replies are not.
const reply_case accepted[] = {
    {"empty input", "", ""},
    {"size, centre, move", "START 10\nBEGIN\nTURN 0,0\nEND\n", "OK\n5,5\n9,9\n"},
    {"a refused TURN still gets a move", "START 5\nTURN 7,7\n", "OK\nERROR bad coordinates\n2,2\n"},
    {"rectangle edges", "RECTSTART 20,15\nTURN 19,14\nTURN 14,19\n",
     "OK\n0,0\nERROR bad coordinates\n1,1\n"},
    {"refused sizes keep the board", "START 5\nSTART 4\nRECSTART 20 15\nTURN 4,4\n",
     "OK\nERROR bad size of the board 4,4\nERROR bad size of the board 15,0\n0,4\n"},
    {"position list", "BOARD\n1,1,1\n1,1,2\n9,9,3\n10,0,1\nEND\nDONE\n",
     "ERROR bad coordinates\nERROR bad coordinates\n2,2\n"},
    {"BEGIN on a taken centre says nothing", "START 5\nTURN 2,2\nBEGIN\nABOUT\n",
     "OK\n0,0\n" + std::string(novra::identity_line) + "\n"},
    {"unknown words", "start 10\n\nDONE\n3,4,1\nINFO x\n",
     "UNKNOWN command start\nUNKNOWN command \nUNKNOWN command DONE\nUNKNOWN command \n"},
    {"input ends inside a list", "BOARD\n1,1,7\n", ""},
    {"nothing after END", "END\nABOUT\n", ""},
    {"an accepted size clears the board", "BEGIN\nSTART 10\nTURN 0,0\n", "5,5\nOK\n5,5\n"},
    {"a SWAP2BOARD block gets one reply", "SWAP2BOARD\n5,5,1\nEND\nTURN 1,1\nDONE 2,2\nBEGIN\n",
     "UNKNOWN command SWAP2BOARD\n5,5\n"},
    {"input ends inside a SWAP2BOARD block", "SWAP2BOARD\n7,7\nABOUT\n",
     "UNKNOWN command SWAP2BOARD\n"},
    {"the other spellings are unknown words", "swap2board\nSWAP2BOARD,1\n",
     "UNKNOWN command swap2board\nUNKNOWN command SWAP2BOARD,1\n"},
};

TEST(ReplyChecker, AcceptsWhatTheEngineMayWrite) {
    for (const reply_case& c : accepted) EXPECT_EQ(check_replies(c.input, c.output), "") << c.name;
}

// A full 5 x 5 board: a move reply is due only while a square is free.
std::string full_five_by_five() {
    std::string input = "START 5\nBOARD\n";
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            if (x != 4 || y != 4)
                input += std::to_string(x) + "," + std::to_string(y) + "," +
                         std::to_string(1 + (x + y) % 2) + "\n";
    return input + "DONE\nTURN 0,0\n";
}

TEST(ReplyChecker, AFullBoardOwesNoMove) {
    const std::string input = full_five_by_five();
    EXPECT_EQ(check_replies(input, "OK\n4,4\nERROR bad coordinates\n"), "");
    EXPECT_NE(check_replies(input, "OK\n4,4\nERROR bad coordinates\n4,4\n"), "");
    EXPECT_NE(check_replies(input, "OK\n3,3\nERROR bad coordinates\n"), "");
}

const reply_case rejected[] = {
    {"missing OK", "START 10\nBEGIN\n", "5,5\n"},
    {"move onto the opponent's stone", "START 10\nTURN 3,3\n", "OK\n3,3\n"},
    {"move onto its own stone", "START 10\nBEGIN\nTURN 0,0\n", "OK\n5,5\n5,5\n"},
    {"move off the board", "START 10\nTURN 3,3\n", "OK\n10,3\n"},
    {"move off a rectangle", "RECSTART 20,15\nTURN 3,3\n", "OK\n3,15\n"},
    {"move off the start-up board", "TURN 3,3\n", "10,0\n"},
    {"negative square", "START 10\nTURN 3,3\n", "OK\n-1,3\n"},
    {"leading zero", "START 10\nTURN 3,3\n", "OK\n03,3\n"},
    {"blank in a move", "START 10\nTURN 3,3\n", "OK\n4, 3\n"},
    {"carriage return in a move", "START 10\nTURN 3,3\n", "OK\n4,3\r\n"},
    {"no move after TURN", "START 10\nTURN 3,3\nABOUT\n", "OK\nname=\"NOVRA\"\n"},
    {"no move after DONE", "BOARD\nDONE\n", ""},
    {"missing coordinates error", "START 10\nTURN 30,3\n", "OK\n4,4\n"},
    {"a reply to INFO", "INFO rule 1\n", "OK\n"},
    {"a reply after END", "START 10\nEND\n", "OK\nOK\n"},
    {"a reply to a list entry without an owner", "BOARD\n5,5\nDONE\n", "OK\n4,4\n"},
    {"an unknown word cut short", "start123456789012345\n", "UNKNOWN command start\n"},
    {"size error with the wrong values", "RECSTART 20 15\n", "ERROR bad size of the board 20,15\n"},
    {"unterminated last line", "START 10\n", "OK"},
    {"a refused size keeps the stones", "BEGIN\nSTART 4\nTURN 0,0\n",
     "5,5\nERROR bad size of the board 4,4\n5,5\n"},
    {"a reply to each line of a SWAP2BOARD block", "SWAP2BOARD\n7,7\nDONE\n",
     "UNKNOWN command SWAP2BOARD\nUNKNOWN command 7,7\nUNKNOWN command DONE\n"},
    {"a reply inside a SWAP2BOARD block", "SWAP2BOARD\nABOUT\nDONE\n",
     "UNKNOWN command SWAP2BOARD\n" + std::string(novra::identity_line) + "\n"},
    {"a SWAP2BOARD block that places its stone", "START 5\nSWAP2BOARD\n2,2,1\nDONE\nBEGIN\n",
     "OK\nUNKNOWN command SWAP2BOARD\n"},
    {"no reply to SWAP2BOARD", "SWAP2BOARD\nDONE\nABOUT\n",
     std::string(novra::identity_line) + "\n"},
};

TEST(ReplyChecker, NamesEveryReplyTheEngineMayNotWrite) {
    for (const reply_case& c : rejected) EXPECT_NE(check_replies(c.input, c.output), "") << c.name;
}

TEST(WorkBudget, CheapSessionsRunWhole) {
    const std::string input = "START 15\nBEGIN\nTURN 6,6\nBOARD\n1,1,1\nDONE\nABOUT\nEND\n";
    EXPECT_EQ(affordable_prefix(input), input);
    EXPECT_EQ(affordable_prefix("ABOUT"), "ABOUT");
}

TEST(WorkBudget, CutsAtTheStartOfTheFirstReplyPastTheBudget) {
    // An empty list leaves the cells unscanned, so every square of the board is a candidate:
    // a handful of such replies on the largest board fill the budget.
    const std::string largest = "START " + std::to_string(Tarvane::max_board_side) + "\n";
    std::string cleared = largest;
    for (int i = 0; i < 40; ++i) cleared += "BOARD\n1,1,9\nDONE\n";
    const std::string_view cleared_kept = affordable_prefix(cleared);
    EXPECT_LT(cleared_kept.size(), cleared.size());
    EXPECT_GT(cleared_kept.size(), (largest + "BOARD\n1,1,9\nDONE\n").size());
    EXPECT_EQ(cleared_kept.substr(cleared_kept.size() - 6), "1,1,9\n");
    std::string rebuilds;
    for (int i = 0; i < 400; ++i) rebuilds += largest;
    const std::string_view rebuilds_kept = affordable_prefix(rebuilds);
    EXPECT_LT(rebuilds_kept.size(), rebuilds.size());
    EXPECT_EQ(rebuilds_kept.size() % largest.size(), 0u);
    std::string many = "START 10\n";
    for (int i = 0; i < 3000; ++i) many += "TURN 1,1\n";
    const std::string_view kept = affordable_prefix(many);
    EXPECT_LT(kept.size(), many.size());
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_EQ(run_and_check(many), "");
}

}  // namespace
