/*
 * Checks that shell::fixDecimalPoint turns each comma into a point, leaves existing points alone,
 * and both changes its argument and returns the result.
 */
#include "shell/helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(FixDecimalPoint, CommasBecomePointsInTheCallersText) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c :
         {Case{"1,5", "1.5"}, Case{"1.000,25,5", "1.000.25.5"}, Case{"2.5", "2.5"}, Case{"", ""}}) {
        std::string t = c.in;
        EXPECT_EQ(shell::fixDecimalPoint(t), c.out);
        EXPECT_EQ(t, c.out);
    }
}

}  // namespace
