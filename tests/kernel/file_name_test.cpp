// File names in any letter case: the match of one name in its directory, and the
// initialization files and OpenFile reading and writing through it, as tables of the
// entries a directory holds and what each spelling finds.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/file_name.h"
#include "support/case_name.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using Entries = std::set<std::string>;

// The stream is a temporary, so it is flushed and closed before Put returns and the code under
// test can read the file at once. A file already there is emptied first.
void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a comparison
// with non-empty text also proves that the file exists.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names in a directory, the lock files of the initialization files left out.
Entries Listing(const std::string& directory) {
    Entries names;
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened gives an empty set. readdir promises no order; the set
    // sorts the names, so the comparisons do not depend on it.
    while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        // Any name starting with a dot is skipped, which also hides the ".trace" file that
        // ProfileSpelling keeps in its Windows directory.
        if (name != "." && name != ".." && name.front() != '.')
            names.insert(name);
    }
    if (dir)
        closedir(dir);
    return names;
}

// ---- The match -------------------------------------------------------------------------

struct MatchCase {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, with no duplicate in a suite.
    const char* name;
    Entries entries;    // files in the directory
    const char* asked;  // the name the program gives
    const char* found;  // the entry it names
    bool noted;         // the trace is told of several matches
};

class FileNameMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FileNameMatch, FindsTheEntryOfThatNameInAnyCase) {
    const MatchCase& c = GetParam();
    w16test::TempDir dir;
    // Needs a file system that tells letter case apart; on another, the three names of kThree
    // would fall together into one file.
    for (const std::string& entry : c.entries) Put(dir.File(entry), entry);
    std::vector<std::string> notes;
    // The callback copies each line into a string, so the notes do not depend on the view after
    // the call.
    std::string found = w16::kernel::MatchFileName(
        dir.File(c.asked), [&](std::string_view line) { notes.emplace_back(line); });
    // The whole path is compared: the directory part comes back unchanged and only the last name
    // may take another spelling.
    EXPECT_EQ(found, dir.File(c.found));
    // An ASSERT, so that notes[0] below is not read from an empty vector.
    ASSERT_EQ(notes.size(), c.noted ? 1u : 0u);
    if (c.noted) {
        // The text is written out for kThree, with the candidates in byte order; a noted case with
        // other entries would need its own text.
        EXPECT_EQ(notes[0], "file name " + dir.File(c.asked) + " matches CONTROL.INI Control.ini " +
                                "control.INI: CONTROL.INI is used");
    }
}

// In byte order as listed: at the second byte 'O' (0x4F) comes before 'o' (0x6F), and at the first
// 'C' (0x43) before 'c' (0x63).
const Entries kThree = {"CONTROL.INI", "Control.ini", "control.INI"};

// An exact spelling wins without a note even among several. The near misses are one letter short,
// longer at the end and longer at the front, so the whole name has to match. 0xC9 and 0xE9 differ
// by 0x20, just as 'A' and 'a' do, so a fold that flips that bit in any byte would wrongly pair
// them.
INSTANTIATE_TEST_SUITE_P(
    Spellings, FileNameMatch,
    ::testing::Values(
        MatchCase{"Exact", {"control.ini"}, "control.ini", "control.ini", false},
        MatchCase{"Capitals", {"CONTROL.INI"}, "control.ini", "CONTROL.INI", false},
        MatchCase{"Mixed", {"Control.ini"}, "CONTROL.INI", "Control.ini", false},
        MatchCase{"ExactBeforeOthers", kThree, "Control.ini", "Control.ini", false},
        MatchCase{"FirstInByteOrderOfSeveral", kThree, "control.ini", "CONTROL.INI", true},
        MatchCase{"NoneKeepsTheSpellingGiven",
                  {"control.in", "control.ini.bak", "xcontrol.ini"},
                  "Control.ini",
                  "Control.ini",
                  false},
        MatchCase{"EmptyDirectory", {}, "control.ini", "control.ini", false},
        // Only ASCII letters pair up: the other bytes of a name must be the same.
        MatchCase{"AccentedLettersDoNotPair", {"CAF\xC9.INI"}, "caf\xE9.ini", "caf\xE9.ini", false},
        MatchCase{
            "AccentedLettersKeptAsTheyAre", {"CAF\xC9.INI"}, "caf\xC9.ini", "CAF\xC9.INI", false}),
    w16test::NameFrom<&MatchCase::name>());

TEST(FileNameTest, AMissingDirectoryOrAPlainNameStaysAsGiven) {
    w16test::TempDir dir;
    EXPECT_EQ(w16::kernel::MatchFileName(dir.File("none/CONTROL.INI")),
              dir.File("none/CONTROL.INI"));
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end; the checks between are EXPECTs, so a failed one still reaches the restore.
    char home[PATH_MAX];
    ASSERT_TRUE(getcwd(home, sizeof home));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Put(dir.File("DATA.BIN"), "");
    // The result is the bare entry name, with no "./" put before it.
    EXPECT_EQ(w16::kernel::MatchFileName("data.bin"), "DATA.BIN") << "in the current directory";
    EXPECT_EQ(w16::kernel::MatchFileName(".."), "..");
    ASSERT_EQ(chdir(home), 0);
}

// ---- Initialization files --------------------------------------------------------------

struct ProfileCase {
    const char* name;
    Entries before;       // files in the Windows directory, each holding kStored
    // Empty stands for no file found, and then the integer read below must give its default.
    std::string read;     // what "Password" reads as
    const char* written;  // the file the write went to
    Entries after;        // the Windows directory afterwards
    bool noted = false;   // the trace is told of several matches
};

constexpr const char* kStored = "[ScreenSaver]\nPassword=Stored\n";
// The new section goes after the old text with a blank line between; in a new file it stands
// alone, without that line.
constexpr const char* kWritten =
    "[ScreenSaver]\nPassword=Stored\n\n[Screen Saver.Grallix]\nClear=0\n";

class ProfileSpelling : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileSpelling, ReadsAndWritesTheFileFoundKeepingItsName) {
    const ProfileCase& c = GetParam();
    w16test::TempDir windir;
    w16::Settings settings = w16test::TestSettings(windir.path());
    // Set before the system is built from these settings.
    settings.trace = windir.File(".trace");
    w16test::TestSystem platform(settings);
    for (const std::string& entry : c.before) Put(windir.File(entry), kStored);

    char buffer[32] = "";
    GetPrivateProfileString("ScreenSaver", "Password", "", buffer, sizeof buffer, "control.ini");
    EXPECT_EQ(std::string(buffer), c.read);
    // "Stored" has no leading digits and so reads as 0, while a missing key gives the default 7:
    // the two results tell a file that was found from one that was not.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver", "Password", 7, "control.ini"),
              c.read.empty() ? 7u : 0u);
    EXPECT_TRUE(WritePrivateProfileString("Screen Saver.Grallix", "Clear", "0", "control.ini"));

    EXPECT_EQ(Listing(windir.path()), c.after);
    std::string expected = c.before.empty() ? "[Screen Saver.Grallix]\nClear=0\n" : kWritten;
    EXPECT_EQ(Contents(windir.File(c.written)), expected);
    for (const std::string& entry : c.after) {
        // With several spellings present, the write may change only the one chosen.
        if (entry != c.written) {
            EXPECT_EQ(Contents(windir.File(entry)), kStored) << entry << " left as it was";
        }
    }
    std::string trace = Contents(windir.File(".trace"));
    // The trace gives the file name as the program spelled it, even where the write went to
    // CONTROL.INI.
    EXPECT_NE(trace.find("ini write control.ini [Screen Saver.Grallix] Clear"), std::string::npos)
        << trace;
    EXPECT_EQ(trace.find(" matches ") != std::string::npos, c.noted) << trace;
}

// The entries are sets, so the order they are written in has no effect: "FirstOfSeveral" lists
// Control.ini first, yet CONTROL.INI is chosen by byte order.
INSTANTIATE_TEST_SUITE_P(
    Spellings, ProfileSpelling,
    ::testing::Values(
        ProfileCase{"Exact", {"control.ini"}, "Stored", "control.ini", {"control.ini"}},
        ProfileCase{"Capitals", {"CONTROL.INI"}, "Stored", "CONTROL.INI", {"CONTROL.INI"}},
        ProfileCase{"Mixed", {"Control.ini"}, "Stored", "Control.ini", {"Control.ini"}},
        ProfileCase{"NewFileTakesTheProgramsSpelling", {}, "", "control.ini", {"control.ini"}},
        ProfileCase{"ExactAmongSeveral",
                    {"CONTROL.INI", "control.ini"},
                    "Stored",
                    "control.ini",
                    {"CONTROL.INI", "control.ini"}},
        ProfileCase{"FirstOfSeveral",
                    {"Control.ini", "CONTROL.INI"},
                    "Stored",
                    "CONTROL.INI",
                    {"CONTROL.INI", "Control.ini"},
                    true}),
    w16test::NameFrom<&ProfileCase::name>());

// A write keeps the file it found whole: its mode, and a symbolic link stays a link.
TEST(FileNameTest, AWriteReplacesTheFileFoundKeepingItsModeAndLink) {
    w16test::TempDir windir;
    w16test::TempDir elsewhere;
    w16test::TestSystem platform(w16test::TestSettings(windir.path()));
    Put(elsewhere.File("real.ini"), kStored);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a file
    // recreated with default permissions would show.
    ASSERT_EQ(chmod(elsewhere.File("real.ini").c_str(), 0640), 0);
    ASSERT_EQ(symlink(elsewhere.File("real.ini").c_str(), windir.File("CONTROL.INI").c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileString("Screen Saver.Grallix", "Clear", "0", "control.ini"));
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(windir.File("CONTROL.INI").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Contents(elsewhere.File("real.ini")), kWritten);
    ASSERT_EQ(stat(elsewhere.File("real.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Listing(windir.path()), Entries{"CONTROL.INI"});
}

// ---- OpenFile --------------------------------------------------------------------------

struct OpenCase {
    const char* name;
    const char* asked;
    // OF_CREATE also decides what the test does: with it "new" is written and read back, without
    // it "old" must still be there.
    UINT mode;
    const char* opened;  // the entry the handle is of
    Entries after;
};

class OpenFileSpelling : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFileSpelling, OpensTheFileFound) {
    const OpenCase& c = GetParam();
    w16test::TestSystem platform;
    const w16test::TempDir& dir = platform.windir();
    // As long as "new", so both kinds of case read three bytes.
    Put(dir.File("DATA.BIN"), "old");
    OFSTRUCT of;
    HFILE hf = OpenFile(dir.File(c.asked).c_str(), &of, c.mode);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), dir.File(c.opened));
    if (c.mode & OF_CREATE) {
        EXPECT_EQ(_lwrite(hf, "new", 3), 3u);
    }
    char buffer[4] = "";
    // After the write the position is 3, at the end of the file; without going back to 0 the read
    // would return nothing.
    EXPECT_EQ(_llseek(hf, 0, 0), 0);
    EXPECT_EQ(_lread(hf, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), (c.mode & OF_CREATE) ? "new" : "old");
    EXPECT_EQ(_lclose(hf), 0);
    // Creating over DATA.BIN must not leave a second entry spelled "Data.Bin" beside it.
    EXPECT_EQ(Listing(dir.path()), c.after);
}

// The creating cases open for reading too, since the test reads back through the same handle.
// "data.bin2" is one character longer than DATA.BIN, so it matches nothing and becomes a file of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Spellings, OpenFileSpelling,
    ::testing::Values(OpenCase{"Read", "data.bin", OF_READ, "DATA.BIN", {"DATA.BIN"}},
                      OpenCase{"CreateOverTheFileFound",
                               "Data.Bin",
                               OF_CREATE | OF_READWRITE,
                               "DATA.BIN",
                               {"DATA.BIN"}},
                      OpenCase{"CreateANewOne",
                               "data.bin2",
                               OF_CREATE | OF_READWRITE,
                               "data.bin2",
                               {"DATA.BIN", "data.bin2"}}),
    w16test::NameFrom<&OpenCase::name>());

}  // namespace
