// The integer write: unsigned decimal text, read back by GetPrivateProfileInt.
#include "util/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/test_system.h"

namespace {

// Writes three values through one platform and checks both the file's exact text and the value
// read back. Each round must replace the last entry, and 65535 must not turn into -1.
TEST(WritePrivateProfileInt, WritesUnsignedDecimal) {
    w16test::TestSystem platform;
    for (WORD value : {0, 1, 65535}) {
        EXPECT_TRUE(
            UTL_WRITEPRIVATEPROFILEINT("Screen Saver.Grallix", "Clear", value, "control.ini"));
        std::ifstream in(platform.windir().File("control.ini"));
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "[Screen Saver.Grallix]\nClear=" + std::to_string(value) + "\n");
        // The default 7 is none of the values written, so a failed lookup cannot pass.
        EXPECT_EQ(GetPrivateProfileInt("Screen Saver.Grallix", "Clear", 7, "control.ini"), value);
    }
}

}  // namespace
