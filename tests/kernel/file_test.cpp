// Files: opening in each mode, reading, writing, seeking, and bad handles; plus the tick
// count.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "support/test_system.h"
#include "windows.h"

namespace {

// Exercises the file calls on real files, with the process's working directory moved to the test
// system's windir so that bare names land there. The constructor remembers the old directory and
// the destructor returns to it. Handles pass from OpenFile to the read, write and seek calls until
// _lclose, and LiveObjects shows whether any are left open.
class FileTest : public ::testing::Test {
  protected:
    FileTest() {
        getcwd(home, sizeof home);
        chdir(platform.windir().path().c_str());
    }
    // This body runs before the members are destroyed, so the process has left windir by the time
    // platform goes away.
    ~FileTest() override { chdir(home); }
    w16test::TestSystem platform;
    char home[PATH_MAX];
    OFSTRUCT of;
};

TEST_F(FileTest, CreateWriteSeekReadAndCut) {
    HFILE hf = OpenFile("data.bin", &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 0);
    EXPECT_EQ(of.cBytes, sizeof of);
    EXPECT_EQ(std::string(of.szPathName), platform.windir().File("data.bin"))
        << "a bare name is in the current directory";
    EXPECT_EQ(_lwrite(hf, "hello world", 11), 11);
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end.
    EXPECT_EQ(_llseek(hf, 0, 2), 11);
    EXPECT_EQ(_llseek(hf, 6, 0), 6);
    char buffer[16] = {};
    // Five bytes remain after position 6, so the read comes up short; the zeroed buffer supplies
    // the terminator for the comparison.
    EXPECT_EQ(_lread(hf, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "world");
    // The read ended at 11, and 11 - 6 = 5, just after "hello".
    EXPECT_EQ(_llseek(hf, -6, 1), 5);
    EXPECT_EQ(_lwrite(hf, "", 0), 0) << "a write of nothing cuts the file here";
    EXPECT_EQ(_llseek(hf, 0, 2), 5);
    EXPECT_EQ(_lclose(hf), 0);

    hf = OpenFile("data.bin", &of, OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(_hread(hf, buffer, 100), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    EXPECT_EQ(_lwrite(hf, "x", 1), static_cast<UINT>(-1)) << "opened for reading only";
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_TRUE(platform.system().LiveObjects().empty());
}

TEST_F(FileTest, MissingFileAndExistenceCheck) {
    EXPECT_EQ(OpenFile("none.txt", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    // Even OF_CREATE does not make a missing directory, and the error is the same as for a missing
    // file.
    EXPECT_EQ(OpenFile("none/x.txt", &of, OF_CREATE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_EQ(OpenFile(".", &of, OF_READ), HFILE_ERROR) << "a directory is no file";
    HFILE hf = OpenFile("there.txt", &of, OF_CREATE | OF_WRITE);
    _lclose(hf);
    EXPECT_NE(OpenFile("there.txt", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_TRUE(platform.system().LiveObjects().empty()) << "OF_EXIST leaves nothing open";
    EXPECT_EQ(OpenFile(nullptr, &of, OF_READ), HFILE_ERROR);
}

TEST_F(FileTest, HandlesNotOpenedHereAreBad) {
    char buffer[4];
    // 0 and 1 are valid descriptors of the host process, so these calls must check the task's own
    // handles and not pass the numbers through.
    EXPECT_EQ(_lread(0, buffer, 4), static_cast<UINT>(-1)) << "standard input is not the task's";
    EXPECT_EQ(_hwrite(1, "x", 1), HFILE_ERROR);
    EXPECT_EQ(_llseek(12345, 0, 0), HFILE_ERROR);
    HFILE hf = OpenFile("f", &of, OF_CREATE | OF_READWRITE);
    // The handle is good here; only the origin is out of range.
    EXPECT_EQ(_llseek(hf, 0, 3), HFILE_ERROR);
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(_lclose(hf), HFILE_ERROR);
    EXPECT_EQ(_lread(hf, buffer, 4), static_cast<UINT>(-1));
}

TEST(TickCount, FollowsThePlatformClock) {
    w16::Settings settings = w16test::TestSettings("");
    // Sixteen below the 32-bit wrap, which shows that the count keeps its full unsigned range.
    settings.clockStart = 0xFFFFFFF0u;
    w16test::TestSystem platform(settings);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(GetCurrentTime(), 0xFFFFFFF0u);
}

}  // namespace
