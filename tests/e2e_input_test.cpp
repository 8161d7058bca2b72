// The real engine on inputs and outputs that fail or stall the way they do in the field: a
// terminal that hangs up, a non-blocking pipe that has nothing yet, no standard input at all, a
// directory for standard input, a manager that stops reading. The engine waits where waiting
// helps and otherwise ends the conversation as at the end of the input: exit status 0, nothing
// on standard error, and no reply to a line the failure may have cut short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "protocol/session.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/engine_under_test.h"
#include "tests/support/printable.h"

namespace {

using namespace std::chrono_literals;
using novra_test::engine_input;
using novra_test::engine_process;
using novra_test::printable;

const std::string identity(novra::identity_line);

// Ended by itself in time, with status 0, silent on standard error, nothing more written.
void expect_quiet_end(engine_process& engine) {
    const novra_test::engine_result end = engine.finish(10s);
    ASSERT_EQ(end.failure, "");
    EXPECT_FALSE(end.timed_out) << "the engine did not end";
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.err, "") << "nothing may be written on standard error";
    EXPECT_EQ(end.out, "") << "unexpected replies:\n" << printable(end.out);
}

// A move reply on the 10 x 10 start-up board that is not on the square named.
void expect_move(engine_process& engine, int x, int y) {
    std::string line;
    ASSERT_TRUE(engine.next_line(line, 10s)) << "no move";
    int mx = -1, my = -1;
    char rest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d%c", &mx, &my, &rest), 2) << line;
    EXPECT_TRUE(mx >= 0 && mx < 10 && my >= 0 && my < 10) << line;
    EXPECT_FALSE(mx == x && my == y) << "played on a stone: " << line;
}

// The master side of a pseudo-terminal whose slave side, in raw mode, is the engine's input
// (not its controlling terminal: the hang-up reaches the engine as a failed read).
struct pseudo_terminal {
    int master = -1;
    int slave = -1;

    pseudo_terminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode;
        if (slave >= 0 && tcgetattr(slave, &mode) == 0) {
            cfmakeraw(&mode);
            tcsetattr(slave, TCSANOW, &mode);
        }
    }
    ~pseudo_terminal() {
        close_slave();
        hang_up();
    }
    void write_text(const std::string& text) const {
        ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_slave() {
        if (slave >= 0) ::close(slave);
        slave = -1;
    }
    void hang_up() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

TEST(EngineInput, TerminalHangsUpAfterATurn) {
    pseudo_terminal tty;
    ASSERT_GE(tty.slave, 0) << "no pseudo-terminal";
    engine_process engine(novra_test::engine_under_test(), {engine_input::descriptor, tty.slave});
    tty.close_slave();
    tty.write_text("TURN 4,4\n");
    expect_move(engine, 4, 4);
    // The hang-up comes after a line without its newline: it may be cut, so it gets no reply.
    tty.write_text("ABOUT\nAB");
    std::string line;
    ASSERT_TRUE(engine.next_line(line, 10s));
    EXPECT_EQ(line, identity);
    std::this_thread::sleep_for(100ms);
    tty.hang_up();
    expect_quiet_end(engine);
}

TEST(EngineInput, TerminalHangsUpInsideAPositionList) {
    pseudo_terminal tty;
    ASSERT_GE(tty.slave, 0) << "no pseudo-terminal";
    engine_process engine(novra_test::engine_under_test(), {engine_input::descriptor, tty.slave});
    tty.close_slave();
    tty.write_text("BOARD\n0,0,1\n1,0,1\n2,0");
    std::this_thread::sleep_for(100ms);
    tty.hang_up();
    expect_quiet_end(engine);
}

// A non-blocking pipe that runs dry in the middle of a line, and of a position list, loses
// nothing: the engine waits for the rest.
TEST(EngineInput, NonBlockingPipeWaitsForTheRestOfTheLine) {
    engine_process engine(novra_test::engine_under_test(), {engine_input::nonblocking_pipe});
    struct piece {
        const char* text;
        const char* reply;  // after the piece; nullptr: none yet, "move": a move off 4,4
    };
    const piece pieces[] = {
        {"TUR", nullptr},
        {"N 4,", nullptr},
        {"4\n", "move"},
        {"BOARD\n0,0,1\n1,0", nullptr},
        {",1\n2,0,1\n3,0,1\nDO", nullptr},
        {"NE\n", "4,0"},
        {"AB", nullptr},
        {"OUT\n", identity.c_str()},
    };
    std::string line;
    for (const piece& p : pieces) {
        SCOPED_TRACE(printable(p.text));
        ASSERT_TRUE(engine.send(p.text, 5s));
        if (p.reply == nullptr) {
            EXPECT_FALSE(engine.next_line(line, 300ms)) << "early reply: " << line;
            ASSERT_EQ(engine.error_output(), "");
        } else if (std::string(p.reply) == "move") {
            expect_move(engine, 4, 4);
        } else {
            ASSERT_TRUE(engine.next_line(line, 10s));
            EXPECT_EQ(line, p.reply);
        }
    }
    ASSERT_TRUE(engine.send("END\n", 5s));
    expect_quiet_end(engine);
}

TEST(EngineInput, NoStandardInput) {
    engine_process engine(novra_test::engine_under_test(), {engine_input::closed});
    expect_quiet_end(engine);
}

TEST(EngineInput, DirectoryForStandardInput) {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    engine_process engine(novra_test::engine_under_test(), {engine_input::descriptor, directory});
    ::close(directory);
    expect_quiet_end(engine);
}

// A manager that stops reading: the next reply cannot be written, and the engine ends by itself
// although its input stays open.
TEST(EngineOutput, ReaderClosesThePipe) {
    engine_process engine(novra_test::engine_under_test());
    std::string line;
    ASSERT_TRUE(engine.send("ABOUT\n", 5s));
    ASSERT_TRUE(engine.next_line(line, 10s));
    EXPECT_EQ(line, identity);
    engine.close_output();
    ASSERT_TRUE(engine.send("ABOUT\n", 5s));
    expect_quiet_end(engine);
}

}  // namespace
