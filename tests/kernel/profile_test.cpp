// Initialization files: reading, listing and writing as tables of cases (file before,
// call, result, file after), values that must read back exactly, and bad files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "support/case_name.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using namespace std::literals;

// A name without a directory, so the calls look for it in the windows directory, where Path()
// finds the same file. The temporary and lock names spelled out further down contain it, so a
// change here has to be made there too.
constexpr const char* kIni = "control.ini";

// Gives nullopt for a file that cannot be opened and an empty string for one that is empty, so a
// case can tell "no file" from "nothing in it". Binary mode and the stream buffer keep CRs and
// zero bytes as they stand on disk.
std::optional<std::string> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes by length, not up to the first zero, so table entries with NUL bytes reach the disk
// whole. An existing file is cut to nothing first. A failed open is not reported; it shows only in
// the checks that follow.
void Put(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// GoogleTest builds a new fixture for each test and each table row, so every case has its own
// TestSystem and no file from the case before. The cases whose "before" is none depend on that.
class ProfileTest : public ::testing::Test {
  protected:
    std::string Path() const { return platform.windir().File(kIni); }
    // With nullopt nothing is written, which leaves the file missing; an empty view would make an
    // empty file instead.
    void Before(std::optional<std::string_view> bytes) {
        if (bytes)
            Put(Path(), *bytes);
    }
    // The size must not be above 64, the length of the local buffer. A smaller one tries how a
    // result is cut.
    std::string Read(LPCSTR section, LPCSTR key, LPCSTR fallback = "", int size = 64) {
        char buffer[64];
        int length = GetPrivateProfileString(section, key, fallback, buffer, size, kIni);
        // Built from the returned length, so the zeros between the names of a list stay in the
        // string. A wrong length shows up as a wrong string.
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    w16test::TestSystem platform;
};

// ---- Reads -------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::optional<std::string_view> before;  // none: no file
    LPCSTR section;
    LPCSTR key;
    LPCSTR fallback;
    // The size told to the call. It must stay below 72, the length of the test's buffer, since the
    // byte at this index is checked as well.
    int size;
    std::string_view buffer;  // the buffer's first bytes afterwards, zeros included
    // The returned length leaves out the closing zero. For a list it counts the zero after each
    // name but not the extra one at the end: "s\0t u\0" is 2 + 4 = 6.
    int result;
};

class ProfileRead : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

// Fills the buffer with a marker, makes one call and checks four things: the length, the bytes
// with their closing zeros, the first byte past the given size, and that reading neither made nor
// changed the file.
TEST_P(ProfileRead, GivesValueOrDefault) {
    const ReadCase& c = GetParam();
    Before(c.before);
    char buffer[72];
    // The marker stands in no expected result, so a missing closing zero or a byte written too far
    // is seen, whatever was on the stack.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, buffer, c.size, kIni),
              c.result);
    EXPECT_EQ(std::string_view(buffer, c.buffer.size()), c.buffer);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    EXPECT_EQ(Contents(Path()), c.before ? std::optional<std::string>(*c.before) : std::nullopt);
}

// The sv suffix keeps the zeros inside the literals; without it a view would end at the first one.
// Cut results differ by kind. A value in 4 bytes keeps 3 characters and one zero, so "abcdef"
// gives "abc" and 3. A list keeps room for two zeros: the key "abc" gives "abc" and 3 in 5 bytes,
// but "ab" and 2 in 4. Names match without regard to case above 0x7F too, as \xDE and \xFE show.
const ReadCase kReads[] = {
    {"NoFileGivesDefault", std::nullopt, "s", "k", "dflt", 64, "dflt\0"sv, 4},
    {"DefaultLosesTrailingBlanks", std::nullopt, "s", "k", " abc \t ", 64, " abc\0"sv, 4},
    {"NullDefaultIsEmpty", std::nullopt, "s", "k", nullptr, 64, "\0"sv, 0},
    {"MissingSection", "[t]\nk=1\n"sv, "s", "k", "d", 64, "d\0"sv, 1},
    {"MissingKey", "[s]\nj=1\n"sv, "s", "k", "d", 64, "d\0"sv, 1},
    {"CaseAndBlanksIgnored", "[ Screen Saver.Grallix ]\n  clear \t=  1  \n"sv,
     "screen saver.GRALLIX", "CLEAR", "d", 64, "1\0"sv, 1},
    {"AnsiCaseInNames", "[\xC9t\xE9]\n\xDE=x\n"sv, "\xE9T\xC9", "\xFE", "", 64, "x\0"sv, 1},
    {"ValueCutToBuffer", "[s]\nk=abcdef\n"sv, "s", "k", "", 4, "abc\0"sv, 3},
    {"EmptyValueIsNotTheDefault", "[s]\nk=\n"sv, "s", "k", "d", 64, "\0"sv, 0},
    {"CommentIsNoKey", "[s]\n;k=1\n  ; k=2\nk=3\n"sv, "s", "k", "", 64, "3\0"sv, 1},
    {"LineWithoutEqualsIsNoKey", "[s]\nk\nk=2\n"sv, "s", "k", "", 64, "2\0"sv, 1},
    {"FirstKeyOfFirstSectionCounts", "[s]\nk=1\nk=2\n[S]\nk=3\n"sv, "s", "k", "", 64, "1\0"sv, 1},
    {"KeyOfOtherSectionIsNotSeen", "[s]\n[t]\nk=1\n"sv, "s", "k", "d", 64, "d\0"sv, 1},
    {"QuotesAroundValueGo", "[s]\nk= \"  padded \" \n"sv, "s", "k", "", 64, "  padded \0"sv, 9},
    {"SingleQuotesToo", "[s]\nk='x'\n"sv, "s", "k", "", 64, "x\0"sv, 1},
    {"UnpairedQuoteStays", "[s]\nk=\"abc'\n"sv, "s", "k", "", 64, "\"abc'\0"sv, 5},
    {"LoneQuoteStays", "[s]\nk=\"\n"sv, "s", "k", "", 64, "\"\0"sv, 1},
    {"EqualsAndSemicolonInValue", "[s]\nk==a;b=[c]\n"sv, "s", "k", "", 64, "=a;b=[c]\0"sv, 8},
    {"CrLfLines", "[s]\r\nk=v\r\nj=w\r\n"sv, "s", "k", "", 64, "v\0"sv, 1},
    {"NoFinalLineEnd", "[s]\nk=v"sv, "s", "k", "", 64, "v\0"sv, 1},
    {"LoneCrEndsTheLastLine", "[s]\r\nk=v\r"sv, "s", "k", "", 64, "v\0"sv, 1},
    {"StrayCrIsNoPartOfValue", "[s]\r\nk=v\r\r\nj= w \r \r\n"sv, "s", "k", "", 64, "v\0"sv, 1},
    {"StrayCrAmongBlanks", "[s]\r\nk=v\r\r\nj= w \r \r\n"sv, "s", "j", "", 64, "w\0"sv, 1},
    {"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[s]\r\nk=1\r\n"sv, "s", "k", "", 64, "1\0"sv,
     1},
    {"ByteOrderMarkIsNoSectionName", "\xEF\xBB\xBF[s]\n[t]\n"sv, nullptr, nullptr, "", 64,
     "s\0t\0\0"sv, 4},
    {"ByteOrderMarkOnlyAtTheStart", "[t]\n\xEF\xBB\xBF[s]\nk=1\n"sv, "s", "k", "d", 64, "d\0"sv, 1},
    {"NulEndsTheLine", "[s]\nk=v\0w\nj=2\n"sv, "s", "k", "", 64, "v\0"sv, 1},
    {"LineAfterNulStillRead", "[s]\nk=v\0w\nj=2\n"sv, "s", "j", "", 64, "2\0"sv, 1},
    {"BinaryBeforeSection", "\xFF\xFE\0\x01[x\n\x80\x81=\n[s]\nk=1\n"sv, "s", "k", "", 64, "1\0"sv,
     1},
    {"KeysOfSection", "[s]\na=1\n;c=0\nb = 2\n[t]\nc=3\n"sv, "s", nullptr, "d", 64, "a\0b\0\0"sv,
     4},
    {"KeysCutWithDoubleZero", "[s]\nabc=1\nd=2\n"sv, "s", nullptr, "", 5, "abc\0\0"sv, 3},
    {"KeysCutInsideName", "[s]\nabc=1\n"sv, "s", nullptr, "", 4, "ab\0\0"sv, 2},
    {"KeysOfMissingSectionEmpty", "[t]\na=1\n"sv, "s", nullptr, "d", 64, "\0\0"sv, 0},
    {"Sections", "; c\n[s]\nk=1\n[ t u ]\n"sv, nullptr, nullptr, "", 64, "s\0t u\0\0"sv, 6},
    {"NoSectionsWithoutFile", std::nullopt, nullptr, nullptr, "", 64, "\0\0"sv, 0},
    {"OneByteList", "[s]\n"sv, nullptr, nullptr, "", 1, "\0"sv, 0},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProfileRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// The default and the buffer are the same memory, so the call must be done with the default before
// it overwrites it. The two trailing blanks go, which leaves "kept" and a length of 4.
TEST_F(ProfileTest, BufferMayHoldItsOwnDefault) {
    char buffer[16] = "kept  ";
    EXPECT_EQ(GetPrivateProfileString("s", "k", buffer, buffer, sizeof buffer, kIni), 4);
    EXPECT_STREQ(buffer, "kept");
}

// The key exists, so the zeros come from the missing room and not from a missing value. With size
// 0 not even a closing zero may be written, which the marker shows.
TEST_F(ProfileTest, NoBufferGivesZero) {
    Before("[s]\nk=v\n"sv);
    char buffer[4] = "##";
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, 0, kIni), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", nullptr, 4, kIni), 0);
}

struct IntCase {
    const char* value;  // the line after "[s]\n", or null for no key
    int fallback;
    UINT result;
};

class ProfileInt : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

// A null value writes no file at all, so those rows try the default alone. The result is narrowed
// to 16 bits whether it comes from the file or from the default.
TEST_P(ProfileInt, ParsesDecimalInto16Bits) {
    if (GetParam().value)
        Before("[s]\n"s + GetParam().value + "\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "k", GetParam().fallback, kIni), GetParam().result);
}

// 70000 - 65536 = 4464, and the default -1 becomes 65535. Digits are read up to the first other
// character, so "12abc" is 12. A value without leading digits, "abc" or "-5", gives 0 and not the
// default, while an empty value counts as no value and gives the default 7.
INSTANTIATE_TEST_SUITE_P(Table, ProfileInt,
                         ::testing::Values(IntCase{"k=42", 7, 42}, IntCase{" K = 12abc ", 7, 12},
                                           IntCase{"k=abc", 7, 0}, IntCase{"k=-5", 7, 0},
                                           IntCase{"k=65535", 7, 65535},
                                           IntCase{"k=70000", 7, 4464}, IntCase{"k=\"5\"", 7, 5},
                                           IntCase{"k=", 7, 7}, IntCase{nullptr, 7, 7},
                                           IntCase{nullptr, -1, 65535}),
                         w16test::NameFrom<&IntCase::value>());

// ---- Writes ------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::optional<std::string_view> before;
    LPCSTR section;
    LPCSTR key;
    LPCSTR value;
    BOOL result;
    // Compared byte for byte. For a refused write it equals "before", or is none where there was
    // no file, so a refusal must not leave an empty file behind.
    std::optional<std::string_view> after;  // none: no file
};

class ProfileWrite : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

// Checks the file's bytes after the write, then reads the value back through the matching call, so
// that writer and reader agree on quoting.
TEST_P(ProfileWrite, ChangesOnlyWhatItIsAbout) {
    const WriteCase& c = GetParam();
    Before(c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, kIni), c.result);
    EXPECT_EQ(Contents(Path()), c.after ? std::optional<std::string>(*c.after) : std::nullopt);
    // Refused writes and deletions have no value to read back. The default "missing" is no row's
    // value, so a key that was not found cannot pass for one that was.
    if (c.result && c.key && c.value) {
        EXPECT_EQ(Read(c.section, c.key, "missing"), c.value);
    }
}

// A new key goes after the section's last line that is not blank, before the blank lines that part
// it from the next section. A replaced line keeps its own line end, while added lines follow the
// file's: in an LF file "a=1\r" is completed to "\r\n" and the new "b=2" ends in "\n". Deleting
// takes every match, so both "a" and "A", or both [s] and [S], go. A value gets double quotes
// around it only where reading would strip something: a matching pair of quotes, or blanks at its
// ends.
const WriteCase kWrites[] = {
    {"NewFile", std::nullopt, "s", "k", "v", TRUE, "[s]\nk=v\n"sv},
    {"ReplaceValue", "; top\n[a]\nk=1\n\n[s]\n K = old \nother=2\n"sv, "S", "k", "new", TRUE,
     "; top\n[a]\nk=1\n\n[s]\nk=new\nother=2\n"sv},
    {"SectionHeaderKeptAsItWas", "[ s ] ; x\nk=1\n"sv, "S", "k", "2", TRUE, "[ s ] ; x\nk=2\n"sv},
    {"NewKeyAtEndOfSection", "[s]\na=1\n;note\n\n[t]\nb=2\n"sv, "s", "c", "3", TRUE,
     "[s]\na=1\n;note\nc=3\n\n[t]\nb=2\n"sv},
    {"NewKeyInEmptySection", "[s]\n[t]\n"sv, "s", "c", "3", TRUE, "[s]\nc=3\n[t]\n"sv},
    {"NewSectionAtEnd", "[s]\na=1\n"sv, "t", "b", "2", TRUE, "[s]\na=1\n\n[t]\nb=2\n"sv},
    {"NewSectionAfterBlankLine", "[s]\na=1\n\n"sv, "t", "b", "2", TRUE, "[s]\na=1\n\n[t]\nb=2\n"sv},
    {"NewKeyWithoutFinalLineEnd", "[s]\na=1"sv, "s", "b", "2", TRUE, "[s]\na=1\nb=2\n"sv},
    {"NewSectionWithoutFinalLineEnd", "[s]\na=1"sv, "t", "b", "2", TRUE,
     "[s]\na=1\n\n[t]\nb=2\n"sv},
    {"NewKeyAfterLoneCr", "[s]\na=1\r"sv, "s", "b", "2", TRUE, "[s]\na=1\r\nb=2\n"sv},
    {"CrLfNewKeyAfterLoneCr", "[s]\r\na=1\r"sv, "s", "b", "2", TRUE, "[s]\r\na=1\r\nb=2\r\n"sv},
    // The scrambled password of "secret" on a last line that ends in a lone CR, and the
    // saver's section added by a configure OK: the CR becomes CR LF, not CR CR LF.
    {"CrLfNewSectionAfterLoneCr", "[ScreenSaver]\r\nPassword=\xB2\x44\xF1\xF4\x53\xB4\r"sv,
     "Screen Saver.Grallix", "PWProtected", "1", TRUE,
     "[ScreenSaver]\r\nPassword=\xB2\x44\xF1\xF4\x53\xB4\r\n\r\n"
     "[Screen Saver.Grallix]\r\nPWProtected=1\r\n"sv},
    {"ReplaceDropsStrayCr", "[s]\r\na=1\r\r\n"sv, "s", "a", "2", TRUE, "[s]\r\na=2\r\n"sv},
    {"ByteOrderMarkKeptByNewKey", "\xEF\xBB\xBF[s]\r\nk=1\r\n"sv, "s", "j", "2", TRUE,
     "\xEF\xBB\xBF[s]\r\nk=1\r\nj=2\r\n"sv},
    {"ByteOrderMarkKeptByDeletedSection", "\xEF\xBB\xBF[s]\nk=1\n[t]\n"sv, "s", nullptr, nullptr,
     TRUE, "\xEF\xBB\xBF[t]\n"sv},
    {"ByteOrderMarkAloneKept", "\xEF\xBB\xBF"sv, "s", "k", "v", TRUE, "\xEF\xBB\xBF[s]\nk=v\n"sv},
    {"ReplaceInLastLineWithoutEnd", "[s]\na=1"sv, "s", "a", "22", TRUE, "[s]\na=22"sv},
    {"CrLfFileGetsCrLf", "[s]\r\na=1\r\n"sv, "s", "b", "2", TRUE, "[s]\r\na=1\r\nb=2\r\n"sv},
    {"CrLfReplaceKeepsLineEnd", "[s]\r\na=1\r\n"sv, "s", "a", "3", TRUE, "[s]\r\na=3\r\n"sv},
    {"SameValueLeavesFile", "[s]\nk=v\n"sv, "s", "k", "v", TRUE, "[s]\nk=v\n"sv},
    {"KeyBlanksTrimmed", std::nullopt, " s ", "  k  ", "v", TRUE, "[s]\nk=v\n"sv},
    {"EverythingElseByteForByte", "junk line\n\x01\xFF\0x\n[s]\t; c\r\nk = 1 ; not a comment\n\n"sv,
     "s", "k", "2", TRUE, "junk line\n\x01\xFF\0x\n[s]\t; c\r\nk=2\n\n"sv},
    {"DeleteKey", "[s]\na=1\nb=2\nA=3\n"sv, "s", "a", nullptr, TRUE, "[s]\nb=2\n"sv},
    {"DeleteMissingKey", "[s]\nb=2\n"sv, "s", "a", nullptr, TRUE, "[s]\nb=2\n"sv},
    {"DeleteSection", "[s]\na=1\n\n[t]\nb=2\n[S]\nc=3\n"sv, "s", nullptr, nullptr, TRUE,
     "[t]\nb=2\n"sv},
    {"DeleteInMissingFile", std::nullopt, "s", "k", nullptr, TRUE, std::nullopt},
    {"ValueInQuotesIsProtected", std::nullopt, "s", "k", "\"q\"", TRUE, "[s]\nk=\"\"q\"\"\n"sv},
    {"ValueInSingleQuotesIsProtected", std::nullopt, "s", "k", "'x'", TRUE, "[s]\nk=\"'x'\"\n"sv},
    {"ValueWithBlanksIsProtected", std::nullopt, "s", "k", " a ", TRUE, "[s]\nk=\" a \"\n"sv},
    {"SemicolonsNeedNothing", std::nullopt, "s", "k", ";a;", TRUE, "[s]\nk=;a;\n"sv},
    {"OpenQuoteNeedsNothing", std::nullopt, "s", "k", "\"a", TRUE, "[s]\nk=\"a\n"sv},
    {"LineBreakInValueRefused", "[s]\nk=1\n"sv, "s", "k", "2\n[x]", FALSE, "[s]\nk=1\n"sv},
    {"EqualsInKeyRefused", "[s]\n"sv, "s", "a=b", "1", FALSE, "[s]\n"sv},
    {"CommentKeyRefused", "[s]\n"sv, "s", ";a", "1", FALSE, "[s]\n"sv},
    {"BracketInSectionRefused", std::nullopt, "a]b", "k", "1", FALSE, std::nullopt},
    {"NoSectionRefused", "[s]\n"sv, nullptr, "k", "1", FALSE, "[s]\n"sv},
};

INSTANTIATE_TEST_SUITE_P(Table, ProfileWrite, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// All values go to the same key one after another, so a quoted value is also replaced by an
// unquoted one and the other way round.
TEST_F(ProfileTest, EveryPasswordByteReadsBackExactly) {
    // Values of the bytes a scrambled password may hold, beginning and ending with the
    // characters a reader might strip, then random ones.
    std::vector<std::string> values = {
        "\"", "\"\"", "''",  "\"a'",  "'a\"", ";",        ";;",       "a;",     "=", "==",
        "[",  "]",    "[a]", "\"=\"", "'",    "\x91\x92", "\xFF\xA0", "\"\"\"", "\\"};
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int i = 0; i < 300; ++i) {
        // The length is 1 to 20, which with the closing zero just fits the 21-byte buffer below.
        // Longer values would need a larger buffer, or they would be cut and compare unequal.
        std::string value(1 + random() % 20, ' ');
        // Gives bytes from 0x21 to 0xFF. That leaves out zero, which would end the C string, the
        // line breaks, which a write refuses, and the blank.
        for (char& c : value) c = static_cast<char>(0x21 + random() % (0x100 - 0x21));
        values.push_back(value);
    }
    for (const std::string& value : values) {
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", value.c_str(), kIni));
        char buffer[21];
        GetPrivateProfileString("ScreenSaver", "Password", "", buffer, sizeof buffer, kIni);
        ASSERT_EQ(std::string(buffer), value);
    }
}

// A CR LF file whose last line, the scrambled password of "secret", ends in a lone CR:
// every edit of it leaves the password as it was and adds no CR to any line.
TEST_F(ProfileTest, LoneCrAtTheEndJoinsNoValue) {
    const std::string password = "\xB2\x44\xF1\xF4\x53\xB4";
    Before("[ScreenSaver]\r\nPassword=" + password + "\r");
    // The edits build on one another in one file: the first adds a section after the password's
    // line, the second a key to that section, the third a key right below the password, and the
    // fourth takes that key away again. Their order decides which line is next to the password at
    // each step.
    struct {
        LPCSTR section, key, value;
    } edits[] = {
        {"Screen Saver.Grallix", "PWProtected", "1"},
        {"Screen Saver.Grallix", "Clear", "0"},
        {"ScreenSaver", "Other", "x"},
        {"ScreenSaver", "Other", nullptr},
    };
    for (const auto& edit : edits) {
        ASSERT_TRUE(WritePrivateProfileString(edit.section, edit.key, edit.value, kIni));
        EXPECT_EQ(Read("ScreenSaver", "Password"), password) << edit.key;
        // A CR kept as part of the line and then followed by a new CR LF would show as two CRs in
        // a row.
        EXPECT_EQ(Contents(Path())->find("\r\r"), std::string::npos) << edit.key;
    }
    EXPECT_EQ(Read("Screen Saver.Grallix", "PWProtected"), "1");
}

// ---- Where files live, and their modes ---------------------------------------------------

mode_t ModeOf(const std::string& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0. The mask keeps the permission,
    // set-id and sticky bits and drops the file type, so results compare directly with octal
    // modes. Links are followed.
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(ProfileTest, NewFileIsOwnersOnlyAndOldFileKeepsItsMode) {
    // With no mask, the 0600 below can come only from the mode the writer asks for. The mask
    // belongs to the whole process, so it is put back at the end for the tests that follow.
    mode_t old = umask(0);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", kIni));
    EXPECT_EQ(ModeOf(Path()), 0600u);
    chmod(Path().c_str(), 0640);
    // The value differs from the one stored, so this write has something to change; writing the
    // same value again would not show that a rewrite keeps the mode.
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "w", kIni));
    EXPECT_EQ(ModeOf(Path()), 0640u);
    umask(old);
}

// A file without its owner's write bit is not replaced, not even by root, whom the
// directory would let rename over it. (Its contents are read back with the owner's read bit
// given again: an ordinary user cannot read a file of mode 0070 of their own.)
TEST_F(ProfileTest, ReadOnlyFileIsNotReplaced) {
    Before("[s]\nk=1\n"sv);
    // None of these has the owner's write bit, 0200. In 0070 the group may write, which must not
    // count.
    for (mode_t mode : {0400, 0444, 0070}) {
        chmod(Path().c_str(), mode);
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", kIni)) << mode;
        // Deleting a section changes the file as well, so it is refused by the same rule.
        EXPECT_FALSE(WritePrivateProfileString("s", nullptr, nullptr, kIni)) << mode;
        EXPECT_EQ(ModeOf(Path()), mode);
        chmod(Path().c_str(), mode | 0400);
        EXPECT_EQ(Contents(Path()), "[s]\nk=1\n") << mode;
    }
    // With the write bit back the same call succeeds, which shows that the mode alone was the
    // reason for the refusals.
    chmod(Path().c_str(), 0600);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", kIni));
}

// A write, even one that changes nothing, removes the temporary file a killed writer
// left, and only that one.
TEST_F(ProfileTest, WriteRemovesStaleTemporaryFile) {
    Before("[s]\nk=1\n"sv);
    // Names close to the temporary one: that of another ini file, one without the leading dot and
    // one with a character more. They would be lost if the cleanup matched by pattern instead of
    // by the exact name.
    const char* others[] = {".other.ini.new", "control.ini.new", ".control.ini.new~"};
    Put(platform.windir().File(".control.ini.new"), "[s]\nk=half");
    for (const char* other : others) Put(platform.windir().File(other), "x");
    // The key already has the value "1", so this is the write that changes nothing; the cleanup
    // must not depend on there being something to store.
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "1", kIni));
    EXPECT_EQ(access(platform.windir().File(".control.ini.new").c_str(), F_OK), -1);
    for (const char* other : others) {
        EXPECT_EQ(Contents(platform.windir().File(other)), "x") << other;
    }
}

TEST_F(ProfileTest, SymbolicLinkLoopIsNotWritten) {
    // A relative target is looked up in the link's own directory, so this link points to itself
    // and opening it fails.
    ASSERT_EQ(symlink(kIni, Path().c_str()), 0);
    EXPECT_EQ(Read("s", "k", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", kIni));
    struct stat info {};
    // lstat looks at the link itself. The refused write must not have put a regular file in its
    // place.
    ASSERT_EQ(lstat(Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Makes its own platform instead of using the fixture, because the windows directory must not
// exist yet. The root is declared first and so outlives the platform that works inside it.
TEST(ProfileDirectory, WindowsDirectoryIsMadeOwnersOnlyForBareNames) {
    w16test::TempDir root;
    // Two levels that do not exist, so the first write has to make the parent as well.
    std::string windir = root.File("config/w16");
    w16test::TestSystem platform(w16test::TestSettings(windir));
    // Reading before the directory exists simply gives the default.
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 3, kIni), 3u);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "5", kIni));
    EXPECT_EQ(ModeOf(windir), 0700u);
    EXPECT_EQ(Contents(windir + "/" + kIni), "[s]\nk=5\n");
    // A name with a directory is used as it stands.
    std::string own = root.File("own.ini");
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "6", own.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 0, own.c_str()), 6u);
    // The directory "none" is missing and is not made: only the windows directory is created on
    // demand, not one that is part of a given name.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "6", root.File("none/x.ini").c_str()));
}

// The new contents must end up in the link's target. A rename over the link's own name would leave
// a regular file there and the target with its old value.
TEST_F(ProfileTest, SymbolicLinkIsFollowedAndKept) {
    std::string target = platform.windir().File("real.ini");
    Put(target, "[s]\nk=1\n");
    symlink(target.c_str(), Path().c_str());
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", kIni));
    struct stat info {};
    lstat(Path().c_str(), &info);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Contents(target), "[s]\nk=2\n");
}

// A write is refused before it takes its lock where no regular file stands, a link
// followed: no lock file appears beside the link's target (a device's directory, for one).
TEST_F(ProfileTest, WhatIsNoRegularFileGetsNoWriteLock) {
    struct Case {
        const char* name;
        // Puts something other than a regular file at path, with a link's target in the directory
        // elsewhere. It returns false where the system does not allow that, and the case is then
        // skipped with a note.
        bool (*make)(const std::string& elsewhere, const std::string& path);  // false: not here
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string&,
                      const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
        {"a link to a FIFO",
         [](const std::string& elsewhere, const std::string& path) {
             return mkfifo((elsewhere + "/fifo").c_str(), 0600) == 0 &&
                    symlink((elsewhere + "/fifo").c_str(), path.c_str()) == 0;
         }},
        {"a link to a directory",
         [](const std::string& elsewhere, const std::string& path) {
             return mkdir((elsewhere + "/dir").c_str(), 0700) == 0 &&
                    symlink((elsewhere + "/dir").c_str(), path.c_str()) == 0;
         }},
        {"a link to a device (made only where nodes may be made)",
         [](const std::string& elsewhere, const std::string& path) {
             // Making a device node takes a privilege an ordinary user lacks; mknod then fails, no
             // link is made and the case is skipped.
             return mknod((elsewhere + "/zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0 &&
                    symlink((elsewhere + "/zero").c_str(), path.c_str()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w16test::TempDir elsewhere;
        // Clears what the case before left at the path, since mkfifo and symlink fail on a name
        // that is taken. In the first round there is nothing to remove and the failure does not
        // matter.
        unlink(Path().c_str());
        if (!c.make(elsewhere.path(), Path())) {
            std::printf("not tried here: %s\n", c.name);
            continue;
        }
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", kIni));
        // Looks both beside the link and beside its target, under the ini file's name and under
        // the targets' names, so a lock taken before or after following the link would be found.
        for (const std::string& dir : {elsewhere.path(), platform.windir().path()}) {
            for (const char* name :
                 {"/.control.ini.lock", "/.fifo.lock", "/.dir.lock", "/.zero.lock"})
                EXPECT_EQ(access((dir + name).c_str(), F_OK), -1) << dir + name;
        }
    }
}

// The trace must name the file, section and key but not the value. The line end expected straight
// after "Password" shows that nothing follows the key; with a null key the line ends after the
// section.
TEST(ProfileTrace, WriteIsTracedWithoutItsValue) {
    w16test::TempDir dir;
    w16::Settings settings = w16test::TestSettings(dir.path());
    settings.trace = dir.File("trace.txt");
    {
        w16test::TestSystem platform(settings);
        WritePrivateProfileString("ScreenSaver", "Password", "SECRET", kIni);
        WritePrivateProfileString("ScreenSaver", nullptr, nullptr, kIni);
    }
    // A trace file that is missing becomes an empty string, so the searches below fail with a
    // message instead of dereferencing an empty optional.
    std::string trace = Contents(dir.File("trace.txt")).value_or("");
    EXPECT_NE(trace.find(" ini write control.ini [ScreenSaver] Password\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find(" ini write control.ini [ScreenSaver]\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("SECRET"), std::string::npos);
}

// ---- Bad files ---------------------------------------------------------------------------

TEST_F(ProfileTest, HugeFileIsReadOnlyInPartAndNotRewritten) {
    // The key stands in the first 8 bytes and 6 MiB of filler follow, well past the 4 MiB that are
    // read. So "s" is still found, while a rewrite from what was read would drop about 2 MiB.
    std::string huge = "[s]\nk=1\n" + std::string(6u << 20, 'x');
    Put(Path(), huge);
    EXPECT_EQ(Read("s", "k"), "1");
    EXPECT_EQ(Read("t", "k", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("t", "k", "2", kIni)) << "it would lose the rest";
    EXPECT_EQ(Contents(Path())->size(), huge.size());
}

// A file that is there but cannot be read gives the defaults, as a missing one does, and is
// said once a run on stderr, naming it and why, however often it is read; so is one longer
// than is read, whose keys past the limit are not seen. Mode 000 and a directory that may
// not be entered refuse only an ordinary user.
TEST(ProfileUnreadable, AFileThatCannotBeReadIsSaidOnceAndGivesTheDefaults) {
    struct Case {
        const char* name;
        // Access is tried after the setup where permissions matter, so for root, whom mode 000
        // does not stop, this gives false and the case is skipped.
        bool (*make)(const std::string& windir, const std::string& path);  // false: not here
        // The part of the message that gives the reason. The path in quotes is checked separately,
        // as it differs from run to run.
        const char* said;
    };
    const Case cases[] = {
        {"a directory",
         [](const std::string&, const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
         "a directory, not a regular file; the defaults are used"},
        {"a FIFO",
         [](const std::string&, const std::string& path) {
             return mkfifo(path.c_str(), 0600) == 0;
         },
         "a FIFO, not a regular file; the defaults are used"},
        {"a link to a device",
         [](const std::string&, const std::string& path) {
             return symlink("/dev/null", path.c_str()) == 0;
         },
         "a device, not a regular file; the defaults are used"},
        {"a file of mode 000",
         [](const std::string&, const std::string& path) {
             Put(path, "[s]\nk=7\n");
             return chmod(path.c_str(), 0) == 0 && access(path.c_str(), R_OK) != 0;
         },
         "Permission denied; the defaults are used"},
        {"a file in a directory that may not be entered",
         [](const std::string& windir, const std::string& path) {
             // The file is written before the directory is closed with mode 0, since afterwards it
             // could not be made. The link's relative target is looked up from the windows
             // directory.
             mkdir((windir + "/closed").c_str(), 0700);
             Put(windir + "/closed/control.ini", "[s]\nk=7\n");
             return symlink("closed/control.ini", path.c_str()) == 0 &&
                    chmod((windir + "/closed").c_str(), 0) == 0 && access(path.c_str(), R_OK) != 0;
         },
         "Permission denied; the defaults are used"},
        {"a file with its key past the read limit",
         [](const std::string&, const std::string& path) {
             // The semicolon makes the 5 MiB line a comment, so the section stays valid and only
             // the position of "k" past 4 MiB keeps it from being seen.
             Put(path, "[s]\n;" + std::string(5u << 20, 'x') + "\nk=7\n");
             return true;
         },
         "is larger than 4 MiB; what stands past that is not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w16test::TestSystem platform;
        std::string path = platform.windir().File(kIni);
        if (!c.make(platform.windir().path(), path)) {
            std::printf("not tried here: %s\n", c.name);
            continue;
        }
        testing::internal::CaptureStderr();
        // The default 3 differs from the 7 stored in the cases that have a key, so a value that
        // was read after all would show. Three reads follow one another to prove that the message
        // comes once.
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 3, kIni), 3u);
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 3, kIni), 3u);
        char buffer[21];
        EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, sizeof buffer, kIni), 1);
        std::string said = testing::internal::GetCapturedStderr();
        // The first line end is also the last character, so there is exactly one line. With no
        // output both sides are the largest size_t and agree, so it is the two searches below that
        // demand a message.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "once: " << said;
        EXPECT_NE(said.find("'" + path + "'"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Opens the closed directory again so that its contents can be removed. In the other cases
        // there is no such directory and the call has no effect.
        chmod((platform.windir().path() + "/closed").c_str(), 0700);
    }
}

TEST_F(ProfileTest, EndlessLineGivesDefault) {
    // The whole file is one line without an end, longer than what is read. The first bracket opens
    // a section that is never closed, and the rest counts as its name.
    Put(Path(), std::string(5u << 20, '['));
    EXPECT_EQ(Read("s", "k", "d"), "d");
    // The list has 64 bytes and needs two for its closing zeros, which leaves 62 for the name.
    EXPECT_EQ(Read(nullptr, nullptr), std::string(62, '[')) << "one section, its name cut";
}

TEST_F(ProfileTest, BinaryFileKeepsItsBytesWhenWritten) {
    std::mt19937 random(7);
    std::string binary(64 << 10, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    Put(Path(), binary);
    // What these two reads return does not matter; they only have to get through 64 KiB of
    // arbitrary bytes.
    Read("s", "k");
    Read(nullptr, nullptr);
    ASSERT_TRUE(WritePrivateProfileString("grallix-test", "k", "v", kIni));
    EXPECT_EQ(Read("grallix-test", "k"), "v");
    // The section is new to the file, so it is added at the end and the old bytes must remain as
    // an unchanged beginning, even if the last of them is no line end.
    EXPECT_EQ(Contents(Path())->compare(0, binary.size(), binary), 0);
}

TEST_F(ProfileTest, FileThatIsNoRegularFileReadsAsMissingAndIsNotWritten) {
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
    EXPECT_EQ(Read("s", "k", "d"), "d");  // does not wait for a writer
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", kIni));
    unlink(Path().c_str());
    // The same expectations for a directory at the path, once the FIFO is out of the way.
    ASSERT_EQ(mkdir(Path().c_str(), 0700), 0);
    EXPECT_EQ(Read("s", "k", "d"), "d");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", kIni));
}

}  // namespace
