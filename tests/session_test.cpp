// A session fed one line at a time, as the browser build feeds it, answers exactly as the
// command loop over a whole input does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/session.h"
#include "tests/support/chunked_input.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/engine_under_test.h"
#include "tests/support/session_replies.h"

namespace {

using novra_test::chunked_input;
using novra_test::session_replies;

// Lines cut by read_line, each taken by the session as it comes, replies gathered per line.
std::string line_by_line_replies(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::session conversation;
    std::string line;
    while (novra::read_line(in, line)) conversation.take_line(line);
    return out.str();
}

TEST(Session, LineByLineGivesTheRepliesOfTheWholeInput) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NOVRA_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(line_by_line_replies(input), session_replies(input)) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

// The command loop reads lines where the stream buffer holds them: however the reads cut the
// input, the replies are those of the whole input read at once.
TEST(Session, RepliesDoNotDependOnHowTheInputIsCutIntoReads) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NOVRA_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(file)), {});
        const std::string whole = session_replies(input);
        for (const std::size_t chunk : {1, 2, 5, 16, 149, 150, 4096}) {
            chunked_input buffer(input, chunk);
            std::istream in(&buffer);
            std::ostringstream out;
            novra::run_session(in, out);
            EXPECT_EQ(out.str(), whole) << entry.path() << ", reads of " << chunk;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(Session, NothingAfterEnd) {
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::session conversation;
    for (const char* line : {"ABOUT", "END", "ABOUT", "START 15", "BEGIN"})
        conversation.take_line(line);
    EXPECT_TRUE(conversation.ended());
    EXPECT_EQ(out.str(), std::string(novra::identity_line) + "\n");
}

TEST(Session, PositionListSpansLines) {
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::session conversation;
    for (const char* line : {"START 15", "BOARD", "END", "ABOUT", "7,7,2", "99,0,1"})
        conversation.take_line(line);
    EXPECT_EQ(out.str(), "OK\nERROR bad coordinates\n");  // END and ABOUT are list lines
    EXPECT_FALSE(conversation.ended());
    conversation.take_line("DONE");
    EXPECT_NE(out.str(), "OK\nERROR bad coordinates\n");  // the move after DONE
}

TEST(Session, Swap2BlockSpansLines) {
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::session conversation;
    for (const char* line :
         {"START 15", "SWAP2BOARD", "7,7", "END", "BOARD", "TURN 1,1", "8,8,2", "done", "DONE,1"})
        conversation.take_line(line);
    EXPECT_EQ(out.str(), "OK\nUNKNOWN command SWAP2BOARD\n");  // block lines, END included
    EXPECT_FALSE(conversation.ended());
    for (const char* line : {"DONE 3,4", "BEGIN", "DONE"}) conversation.take_line(line);
    EXPECT_EQ(out.str(), "OK\nUNKNOWN command SWAP2BOARD\n7,7\nUNKNOWN command DONE\n");
}

// Each word of the loop's table selects its command, and only that exact spelling does: in
// lower case, or with one more letter, it is an unknown command.
TEST(Session, TheCommandTableHoldsTheWordsTheLoopKnows) {
    for (const novra::command_name& name : novra::command_names) {
        const std::string word(name.word);
        std::string lower = word;
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(novra::command_of(word), name.action) << word;
        if (name.action == novra::command::swap2board)  // a block NOVRA answers as unknown
            EXPECT_EQ(session_replies(word + "\n"), "UNKNOWN command " + word + "\n");
        else
            EXPECT_EQ(session_replies(word + "\n").rfind("UNKNOWN command", 0), std::string::npos)
                << word;
        for (const std::string& other : {lower, word + "S", word.substr(1)})
            EXPECT_EQ(session_replies(other + "\n"), "UNKNOWN command " + other + "\n") << other;
    }
    EXPECT_EQ(session_replies(std::string(novra::list_end_word) + "\n"),
              "UNKNOWN command " + std::string(novra::list_end_word) + "\n");
}

TEST(Session, StopsReadingOnceTheOutputFails) {
    std::istringstream in("ABOUT\nABOUT\nABOUT\n");
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(novra::run_session(in, out), 0);
    std::string rest((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(rest, "ABOUT\nABOUT\nABOUT\n");
}

}  // namespace

namespace {

// The identity line's fixed values, in their order, each as key="value"; country and email are
// the engine's own settings.
TEST(Session, IdentityLineNamesTheEngine) {
    const std::string line(novra::identity_line);
    EXPECT_EQ(line.rfind(R"(name="NOVRA", author="Velkor", version="1.12", country=")", 0), 0u);
    const auto email = line.find(R"(", email=")");
    ASSERT_NE(email, std::string::npos);
    EXPECT_EQ(line.back(), '"');
    EXPECT_EQ(line.find('"', email + 10), line.size() - 1);
}

}  // namespace

namespace {

// The lines of a game by TURN whose squares wander around the previous one, so that most
// replies follow the one before by two stones and reuse the kept trials, with a position list
// and a restart on the way.
std::vector<std::string> wandering_game(unsigned seed, int side) {
    std::mt19937 rng(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    std::vector<std::string> lines = {"START " + std::to_string(side)};
    int x = side / 2, y = side / 2;
    for (int turn = 0; turn < 70; ++turn) {
        if (turn == 30) {
            lines.push_back("BOARD");
            for (int e = 0; e < side; ++e)
                lines.push_back(std::to_string(pick(0, side - 1)) + "," +
                                std::to_string(pick(0, side - 1)) + "," +
                                std::to_string(pick(1, 3)));
            lines.push_back("DONE");
        }
        if (turn == 50) lines.push_back("RESTART");
        x = std::clamp(x + pick(-2, 2), 0, side - 1);
        y = std::clamp(y + pick(-2, 2), 0, side - 1);
        lines.push_back("TURN " + std::to_string(x) + "," + std::to_string(y));
    }
    lines.push_back("END");
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Two sessions in one process, their lines taken in turn, each on its own reply stream: each
// gives exactly the replies of an engine process of its own fed the same lines. A session of
// the reference path stands in for the second too, since both paths give the same replies.
TEST(Session, InterleavedSessionsEachGiveTheRepliesOfTheirOwnProcess) {
    struct pair_case {
        int sides[2];
        novra::engine_path paths[2];
    };
    for (const pair_case& c :
         {pair_case{{15, 15}, {novra::engine_path::fast, novra::engine_path::fast}},
          pair_case{{12, 20}, {novra::engine_path::fast, novra::engine_path::reference}}}) {
        const std::vector<std::string> games[2] = {wandering_game(3, c.sides[0]),
                                                   wandering_game(4, c.sides[1])};
        novra::session a(c.paths[0]), b(c.paths[1]);
        novra::session* sessions[2] = {&a, &b};
        std::ostringstream replies[2];
        std::size_t next[2] = {0, 0};
        std::mt19937 turns(c.sides[1]);
        while (next[0] < games[0].size() || next[1] < games[1].size()) {
            int g = std::uniform_int_distribution<int>(0, 1)(turns);
            if (next[g] == games[g].size()) g = 1 - g;
            novra::scoped_reply_stream to(replies[g]);
            sessions[g]->take_line(games[g][next[g]++]);
        }
        for (int g = 0; g < 2; ++g) {
            const novra_test::engine_result process = novra_test::run_engine(
                novra_test::engine_under_test(), joined(games[g]), std::chrono::seconds(60));
            ASSERT_EQ(process.failure, "");
            EXPECT_EQ(replies[g].str(), process.out) << "game " << g << " on " << c.sides[g];
            EXPECT_TRUE(sessions[g]->ended());
        }
    }
}

}  // namespace
