// Whole sessions answered by the fast path and by the reference: the same replies, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "engine/engine_path.h"
#include "tests/support/session_replies.h"

namespace {

using namespace Tarvane;
using namespace novra;

// A manager's session with everything a manager or a careless GUI may send.
std::string generated_session(std::mt19937& rng) {
    std::ostringstream s;
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    int width = 10, height = 10;
    const int commands = pick(5, 30);
    for (int i = 0; i < commands; ++i) {
        const int what = pick(0, 99);
        if (what < 8) {
            static const char* const refused[] = {"-3", "0", "4", "101", "4294967306", ""};
            if (pick(0, 9) == 0) {
                s << "START " << refused[pick(0, 5)] << "\n";
            } else {
                width = height = pick(5, 11);
                s << "START " << width << "\n";
            }
        } else if (what < 12) {
            const int w = pick(5, 12), h = pick(5, 9);
            s << (pick(0, 1) ? "RECTSTART " : "RECSTART ") << w << "," << h << "\n";
            width = w;
            height = h;
        } else if (what < 14) {
            s << "RESTART\n";
        } else if (what < 17) {
            s << "BEGIN\n";
        } else if (what < 70) {
            s << "TURN " << pick(-1, width) << "," << pick(-1, height) << "\n";
        } else if (what < 82) {
            s << "BOARD\n";
            const int entries = pick(0, 3) == 0 ? 0 : pick(1, width * height / 2);
            for (int e = 0; e < entries; ++e) {
                s << pick(-1, width) << "," << pick(-1, height) << "," << pick(0, 4);
                s << (pick(0, 5) == 0 ? "\r\n" : "\n");
                if (pick(0, 15) == 0) s << "END\n";
                if (pick(0, 15) == 0) s << pick(0, width) << "," << pick(0, height) << "\n";
            }
            if (pick(0, 4) == 0)
                s << "DONE " << pick(-1, width) << "," << pick(-1, height) << "\n";
            else
                s << "DONE\n";
        } else if (what < 86) {
            s << "INFO timeout_turn " << pick(0, 5000) << "\n";
        } else if (what < 88) {
            s << "ABOUT\n";
        } else if (what < 92) {
            s << "\n";
        } else if (what < 95) {
            s << "turn " << pick(0, 9) << "," << pick(0, 9) << "\n";
        } else {
            s << pick(0, 9) << "," << pick(0, 9) << "," << pick(1, 2) << "\n";
        }
    }
    if (pick(0, 3) > 0) s << "END\n";
    return s.str();
}

std::string replies_of(const std::string& session, engine_path path) {
    return novra_test::session_replies(session, path);
}

TEST(FastPath, GeneratedSessionsGiveTheSameReplies) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const std::string session = generated_session(rng);
        ASSERT_EQ(replies_of(session, engine_path::fast),
                  replies_of(session, engine_path::reference))
            << session;
    }
}

// Long thin boards reach the 100-square side while the reference stays quick.
TEST(FastPath, SessionsOnLongBoardsGiveTheSameReplies) {
    std::mt19937 rng(17);
    for (const char* size : {"100,5", "5,100", "100,6"}) {
        std::ostringstream s;
        s << "RECTSTART " << size << "\nBEGIN\n";
        const int width = std::atoi(size);
        const int height = std::atoi(std::strchr(size, ',') + 1);
        for (int turn = 0; turn < 10; ++turn)
            s << "TURN " << std::uniform_int_distribution<int>(0, width - 1)(rng) << ","
              << std::uniform_int_distribution<int>(0, height - 1)(rng) << "\n";
        s << "BOARD\n" << width - 1 << "," << height - 1 << ",2\nDONE\nEND\n";
        EXPECT_EQ(replies_of(s.str(), engine_path::fast),
                  replies_of(s.str(), engine_path::reference))
            << size;
    }
}

// Long games with position lists and restarts between them, the fast path against the
// reference.
TEST(FastPath, LongGamesWithPositionListsGiveTheSameReplies) {
    std::mt19937 rng(2024);
    for (const int side : {12, 20}) {
        std::ostringstream s;
        s << "START " << side << "\n";
        for (int part = 0; part < 3; ++part) {
            if (part == 1) {
                s << "BOARD\n";
                for (int e = 0; e < side * 2; ++e)
                    s << std::uniform_int_distribution<int>(0, side - 1)(rng) << ","
                      << std::uniform_int_distribution<int>(0, side - 1)(rng) << ","
                      << std::uniform_int_distribution<int>(1, 3)(rng) << "\n";
                s << "DONE\n";
            } else if (part == 2) {
                s << "RESTART\nBEGIN\n";
            }
            for (int turn = 0; turn < 12; ++turn)
                s << "TURN " << std::uniform_int_distribution<int>(0, side)(rng) << ","
                  << std::uniform_int_distribution<int>(0, side - 1)(rng) << "\n";
        }
        s << "END\n";
        EXPECT_EQ(replies_of(s.str(), engine_path::fast),
                  replies_of(s.str(), engine_path::reference))
            << side;
    }
}

// Games by TURN whose squares wander around the previous one, so that most replies follow
// the one before by two stones, with refused squares, restarts and position lists between.
std::string turn_heavy_session(std::mt19937& rng) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    std::ostringstream s;
    const int side = pick(8, 13);
    s << "START " << side << "\n";
    if (pick(0, 1) == 0) s << "BEGIN\n";
    int x = pick(0, side - 1), y = pick(0, side - 1);
    for (int turn = 0; turn < 60; ++turn) {
        const int what = pick(0, 99);
        if (what < 3) {
            s << "RESTART\n";
        } else if (what < 6) {
            s << "BOARD\n";
            for (int e = pick(0, side); e > 0; --e)
                s << pick(0, side - 1) << "," << pick(0, side - 1) << "," << pick(1, 3) << "\n";
            const int row = pick(0, side - 1), owner = pick(1, 3);
            for (int i = pick(0, 3); i < side - pick(0, 3); ++i)
                s << i << "," << row << "," << owner << "\n";
            s << "DONE\n";
        } else if (what < 9) {
            s << "TURN " << pick(-1, side) << "," << side << "\n";
        } else {
            x = std::clamp(x + pick(-2, 2), 0, side - 1);
            y = std::clamp(y + pick(-2, 2), 0, side - 1);
            s << "TURN " << x << "," << y << "\n";
        }
    }
    s << "END\n";
    return s.str();
}

TEST(FastPath, TurnHeavySessionsGiveTheSameReplies) {
    std::mt19937 rng(31);
    for (int round = 0; round < 12; ++round) {
        const std::string session = turn_heavy_session(rng);
        ASSERT_EQ(replies_of(session, engine_path::fast),
                  replies_of(session, engine_path::reference))
            << session;
    }
}

}  // namespace
