// A session fed one line at a time, as the browser build feeds it, answers exactly as the
// command loop over a whole input does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/session.h"
#include "tests/support/session_replies.h"

namespace {

using novra_test::session_replies;

// Lines cut by read_line, each taken by the session as it comes, replies gathered per line.
std::string line_by_line_replies(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::seed_random(1);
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

// Each word of the loop's table selects its command, and only that exact spelling does: in
// lower case, or with one more letter, it is an unknown command.
TEST(Session, TheCommandTableHoldsTheWordsTheLoopKnows) {
    for (const novra::command_name& name : novra::command_names) {
        const std::string word(name.word);
        std::string lower = word;
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(novra::command_of(word), name.action) << word;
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
