#include <gtest/gtest.h>
#include <sstream>
#include "protocol/session.h"

TEST(Smoke, AboutAndBegin) {
    std::istringstream in("ABOUT\nBEGIN\nEND\n");
    std::ostringstream out;
    EXPECT_EQ(novra::run_session(in, out), 0);
    EXPECT_EQ(out.str(), std::string(novra::identity_line) + "\n5,5\n");
}
