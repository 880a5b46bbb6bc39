// Snapshots go only where a regular file or nothing stands: a file keeps its mode, a
// symbolic link stays and its regular file is written, and a directory, FIFO, device or a
// link to one (or to nothing) is refused, left as it was, with one line when the snapshot
// is the run's.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "display/display.h"
#include "display/screen.h"
#include "support/test_system.h"
#include "task.h"

namespace {

namespace fs = std::filesystem;

// Checks which targets a PNG snapshot may replace, first by calling WritePng directly and then
// once through RunTask. The first test is a table: each case puts something at snap.png in a fresh
// temporary directory, the shared loop writes a screen there, and the case's own check looks at
// what stands afterwards. The helpers read file modes without following links, so a link and its
// target are judged separately. The second test puts a FIFO at the run's snapshot path and
// compares the whole of stderr.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// The mask can only be read by setting it, so a throwaway 022 goes in and the old value is put
// back at once. The mask belongs to the whole process: a file another thread created in between
// would get 022.
mode_t Umask() {
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Whether a picture of the screen stands (or a link's file holds it) at the path.
bool HoldsPicture(const std::string& path) {
    // Width 8 and a first pixel of 0x123456 match the screen the table test writes, so an empty
    // file left by a case's set-up does not pass.
    auto picture = w16::display::ReadPng(path);
    return picture && picture->width == 8 && picture->pixels[0] == 0x123456u;
}

// Nothing but what the case put there: no temporary file is left beside a target.
void ExpectNoLeftovers(const std::string& dir, std::size_t entries) {
    // The walk goes into subdirectories and counts them too: the link to a regular file gives
    // real, real/target.png and snap.png, hence 3. It does not follow links to directories.
    std::size_t seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        ++seen;
        EXPECT_EQ(entry.path().filename().string().find(".snap"), std::string::npos)
            << entry.path();
    }
    EXPECT_EQ(seen, entries);
}

TEST(Snapshot, IsWrittenOnlyWhereARegularFileOrNothingStands) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& dir)> make;  // false: cannot be made here
        bool written;
        const char* said;  // part of the reason, when refused
        std::function<void(const std::string& dir)> check;
        std::size_t entries;  // what the directory holds afterwards
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) { return true; }, true, "",
         [](const std::string& dir) {
             // A new file gets the ordinary creation mode: under a umask of 022 that is 0644.
             EXPECT_EQ(ModeOf(dir + "/snap.png") & 07777, 0666 & ~Umask());
         },
         1},
        {"a regular file of mode 0640",
         [](const std::string& dir) {
             std::FILE* f = std::fopen((dir + "/snap.png").c_str(), "w");
             std::fclose(f);
             // chmod sets the mode exactly, whatever the umask. Under 022 a newly created file
             // would have 0644, so 0640 afterwards shows that the old mode was kept.
             return chmod((dir + "/snap.png").c_str(), 0640) == 0;
         },
         true, "",
         [](const std::string& dir) { EXPECT_EQ(ModeOf(dir + "/snap.png") & 07777, 0640u); }, 1},
        {"a link to a regular file elsewhere",
         [](const std::string& dir) {
             fs::create_directory(dir + "/real");
             std::FILE* f = std::fopen((dir + "/real/target.png").c_str(), "w");
             std::fclose(f);
             // The link's text is relative and resolves from the link's own directory, not from
             // the working directory.
             return chmod((dir + "/real/target.png").c_str(), 0604) == 0 &&
                    symlink("real/target.png", (dir + "/snap.png").c_str()) == 0;
         },
         true, "",
         [](const std::string& dir) {
             EXPECT_TRUE(S_ISLNK(ModeOf(dir + "/snap.png")));
             EXPECT_TRUE(HoldsPicture(dir + "/real/target.png"));
             EXPECT_EQ(ModeOf(dir + "/real/target.png") & 07777, 0604u);
         },
         3},
        {"a directory",
         [](const std::string& dir) { return mkdir((dir + "/snap.png").c_str(), 0700) == 0; },
         false, "directory",
         [](const std::string& dir) { EXPECT_TRUE(S_ISDIR(ModeOf(dir + "/snap.png"))); }, 1},
        {"a FIFO",
         [](const std::string& dir) { return mkfifo((dir + "/snap.png").c_str(), 0600) == 0; },
         false, "FIFO",
         [](const std::string& dir) { EXPECT_TRUE(S_ISFIFO(ModeOf(dir + "/snap.png"))); }, 1},
        {"a device (made only where nodes may be made)",
         [](const std::string& dir) {
             // Making a device node usually takes privileges; on failure the loop prints a note
             // and skips the case.
             return mknod((dir + "/snap.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         false, "device",
         [](const std::string& dir) { EXPECT_TRUE(S_ISCHR(ModeOf(dir + "/snap.png"))); }, 1},
        {"a link to a FIFO",
         [](const std::string& dir) {
             // Nothing reads this FIFO, so a plain blocking open for writing would hang the test
             // rather than fail it.
             return mkfifo((dir + "/fifo").c_str(), 0600) == 0 &&
                    symlink("fifo", (dir + "/snap.png").c_str()) == 0;
         },
         false, "FIFO",
         [](const std::string& dir) {
             EXPECT_TRUE(S_ISLNK(ModeOf(dir + "/snap.png")));
             EXPECT_TRUE(S_ISFIFO(ModeOf(dir + "/fifo")));
         },
         2},
        {"a link to nothing",
         [](const std::string& dir) {
             return symlink("gone.png", (dir + "/snap.png").c_str()) == 0;
         },
         false, "link to no file",
         [](const std::string& dir) {
             EXPECT_TRUE(S_ISLNK(ModeOf(dir + "/snap.png")));
             // Opening a dangling link with permission to create would make its target, so the
             // target's absence is checked as well as the link.
             EXPECT_FALSE(fs::exists(dir + "/gone.png"));
         },
         1},
    };
    w16::display::Screen screen(8, 4, 0x123456);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w16test::TempDir dir;
        if (!c.make(dir.path())) {
            std::printf("not tried here: %s\n", c.name);
            continue;
        }
        std::string error;
        EXPECT_EQ(w16::display::WritePng(screen, dir.File("snap.png"), &error), c.written);
        if (c.written)
            EXPECT_TRUE(HoldsPicture(dir.File("snap.png")));
        else
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        c.check(dir.path());
        ExpectNoLeftovers(dir.path(), c.entries);
    }
}

// A program that ends at once with 0; the test expects that same 0 from RunTask, so a refused
// snapshot must not change the run's status.
int Return0(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

TEST(Snapshot, TheRunsSnapshotRefusedIsOneLineNamingThePathAndWhy) {
    w16test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("exit.png").c_str(), 0600), 0);
    w16::Settings settings = w16test::TestSettings(dir.path());
    settings.snapshot = dir.File("exit.png");
    const w16::kernel::ModuleImage module{.name = "SNAP", .description = "A program"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16::RunTask(settings, module, Return0, {}), 0);
    std::string said = testing::internal::GetCapturedStderr();
    // Equality, not a search, so a second line or any other output on stderr fails the test.
    EXPECT_EQ(said, "w16: W16_SNAPSHOT: cannot write '" + settings.snapshot +
                        "': a FIFO, not a regular file\n");
    EXPECT_TRUE(S_ISFIFO(ModeOf(settings.snapshot)));
}

}  // namespace
