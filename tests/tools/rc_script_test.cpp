// The resource compiler's scripts: the bytes of string blocks, dialog templates, icons and
// file resources, and the faults it refuses with file and line.
#include <gtest/gtest.h>

#include <fstream>

#include "support/case_name.h"
#include "support/test_system.h"
#include "tools/rc/rc.h"

namespace {

using w16rc::Bytes;

// A folder holding a script, the files it names and a small header of constants.
class RcScript : public ::testing::Test {
  protected:
    // Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so the file
    // is closed at the end of the statement and complete before the compiler opens it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_.File(name), std::ios::binary) << text;
    }

    // Writes the header and the script to the test's folder and compiles them. The header mixes
    // the constants with plain C++ lines, such as an include and a function declaration, which the
    // compiler has to pass over. A second call in one test overwrites both files.
    std::vector<w16rc::Resource> Compile(const std::string& script) {
        Write("constants.h",
              "#pragma once\n#include <cstdint>\nint NotAConstant(int);\n"
              "#define WS_POPUP 0x80000000L\n#define WS_CHILD 0x40000000L\n#define WS_VISIBLE "
              "0x10000000L\n"
              "#define WS_CAPTION 0x00C00000L\n#define WS_BORDER 0x00800000L\n#define WS_SYSMENU "
              "0x00080000L\n"
              "#define WS_GROUP 0x00020000L\n#define WS_TABSTOP 0x00010000L\n#define DS_SETFONT "
              "0x40L\n"
              "#define DS_MODALFRAME 0x80L\n#define BS_DEFPUSHBUTTON 0x01L\n#define BS_PUSHBUTTON "
              "0x00L\n"
              "#define SS_LEFT 0x00L\n#define ES_LEFT 0L\n#define IDOK 1\n"
              "#define WS_POPUPWINDOW \\\n    (WS_POPUP | WS_BORDER | WS_SYSMENU)\n"
              "#define LOWORD(l) ((l) & 0xFFFF)\n");
        Write("test.rc", "#include \"constants.h\"\n" + script);
        return w16rc::CompileScript(dir_.File("test.rc"), {}).resources;
    }

    // The fault message of a script, or "" when it compiles.
    std::string Fault(const std::string& script) {
        try {
            // Only w16rc::Error is turned into a message. Another kind of exception would leave
            // this function and fail the test.
            Compile(script);
        } catch (const w16rc::Error& error) {
            return error.what();
        }
        return "";
    }

    // The result refers into the vector passed in, which must stay alive while it is used. A miss
    // is recorded as a failure and the first resource is returned, because a reference has to
    // refer to something.
    const w16rc::Resource& Find(const std::vector<w16rc::Resource>& resources, w16rc::Key type,
                                w16rc::Key name) {
        for (const auto& r : resources) {
            if (r.type == type && r.name == name)
                return r;
        }
        ADD_FAILURE() << "no such resource";
        return resources.front();
    }

    w16test::TempDir dir_;
};

TEST_F(RcScript, StringsGoInBlocksOfSixteenWithLengthBytes) {
    // The entries use both forms, with a comma after the id and without one, and both must be
    // accepted.
    auto resources = Compile(
        "STRINGTABLE\nBEGIN\n  17, \"ab\"\n  31 \"Two\\n\\nlines\"\n  1000, \"say "
        "\"\"hi\"\"\"\nEND\n");
    // Ids 16..31 form block 2: string 17 in slot 1, string 31 in slot 15, the rest empty.
    Bytes block2 = Find(resources, {6, ""}, {2, ""}).data;
    // Sixteen zero length bytes are a block of empty strings; the two texts are then put in.
    Bytes expected(16, 0);
    expected[1] = 2;
    // Inserting right behind the length at index 1 pushes the fourteen later length bytes back by
    // two.
    expected.insert(expected.begin() + 2, {'a', 'b'});
    // The last byte is still the length of slot 15, so it must be set before the text is appended.
    // "Two", two line ends and "lines" make 3 + 2 + 5 = 10.
    expected.back() = 10;
    for (char c : std::string("Two\n\nlines")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(block2, expected);
    // 1000 = 62 * 16 + 8: block 63, slot 8; the doubled quote is one quote.
    Bytes block63 = Find(resources, {6, ""}, {63, ""}).data;
    // Sixteen length bytes plus the eight characters of the text.
    ASSERT_EQ(block63.size(), 16u + 8u);
    // Slots 0 to 7 are empty and take one byte each, so the length of slot 8 is at index 8 and its
    // text fills 9 to 16.
    EXPECT_EQ(block63[8], 8);
    EXPECT_EQ(std::string(block63.begin() + 9, block63.begin() + 17), "say \"hi\"");
}

TEST_F(RcScript, DialogTemplateHasTheSixteenBitLayout) {
    // The three items cover three ways to name a class: a predefined name, a name of its own, and
    // a statement that implies one. The script does not mention DS_SETFONT; the FONT line has to
    // add it.
    auto resources = Compile(
        "7 DIALOG 1, 2, 300, 40\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION \"Hi\"\nFONT 8, "
        "\"Helv\"\nBEGIN\n"
        "  CONTROL \"OK\", IDOK, \"BUTTON\", BS_DEFPUSHBUTTON | WS_GROUP, 5, 6, 40, 14\n"
        "  CONTROL \"\", -1, \"cpArrow\", 0x1234, 0, 0, 9, 10\n"
        "  LTEXT \"x\", 3, 1, 1, 2, 2\n"
        "END\n");
    // Numbers are stored low byte first, so a width of 300, 0x012C, becomes 0x2C, 0x01, and the id
    // -1 becomes 0xFF, 0xFF. An item stores its rectangle before its id and style, unlike the
    // order in a CONTROL line. The style 0x1234 gains WS_CHILD and WS_VISIBLE and becomes
    // 0x50001234. The class cpArrow is spelled out with a closing zero where the others have one
    // code byte.
    Bytes expected = {
        0x40,
        0x00,
        0xC0,
        0x80,  // WS_POPUP | WS_CAPTION | DS_SETFONT
        3,     // items
        1,
        0,
        2,
        0,
        0x2C,
        0x01,
        40,
        0,  // x, y, cx, cy
        0,  // no menu
        0,  // the default class
        'H',
        'i',
        0,  // caption
        8,
        0,
        'H',
        'e',
        'l',
        'v',
        0,  // point size, face
        5,
        0,
        6,
        0,
        40,
        0,
        14,
        0,
        1,
        0,  // x, y, cx, cy, id
        0x01,
        0x00,
        0x02,
        0x50,  // BS_DEFPUSHBUTTON | WS_GROUP | WS_CHILD | WS_VISIBLE
        0x80,
        'O',
        'K',
        0,
        0,  // BUTTON, text, no creation data
        0,
        0,
        0,
        0,
        9,
        0,
        10,
        0,
        0xFF,
        0xFF,
        0x34,
        0x12,
        0x00,
        0x50,
        'c',
        'p',
        'A',
        'r',
        'r',
        'o',
        'w',
        0,
        0,
        0,  // a class by name, empty text
        1,
        0,
        1,
        0,
        2,
        0,
        2,
        0,
        3,
        0,
        0x00,
        0x00,
        0x02,
        0x50,  // LTEXT:
               // SS_LEFT |
               // WS_GROUP
        0x82,
        'x',
        0,
        0,
    };
    EXPECT_EQ(Find(resources, {5, ""}, {7, ""}).data, expected);
}

TEST_F(RcScript, FileResourcesAreTheFilesBytesUnderTheirTypeName) {
    // The length is given because the content holds a zero byte, at which a plain literal would be
    // cut to "BM".
    Write("a.bmp", std::string("BM\0\x01\xFF", 5));
    // The second line has a name instead of a number, the type in lower case and a memory option.
    // It must still be found under "DIB" with the same five bytes.
    auto resources = Compile("101 DIB \"a.bmp\"\nPIC dib DISCARDABLE \"a.bmp\"\n");
    EXPECT_EQ(Find(resources, {0, "DIB"}, {101, ""}).data, Bytes({'B', 'M', 0, 1, 0xFF}));
    EXPECT_EQ(Find(resources, {0, "DIB"}, {0, "PIC"}).data.size(), 5u);
}

TEST_F(RcScript, IconBecomesImagesAndAGroupDirectory) {
    // An icon file of two images: the directory, then 3 and 2 bytes of image.
    std::string ico("\0\0\1\0\2\0", 6);
    // A file entry has 16 bytes and ends with the size and offset of its image. The first image
    // starts behind the header and two entries: 6 + 2 * 16 = 38, or 0x26.
    ico += std::string("\x20\x20\x10\0\1\0\4\0\3\0\0\0\x26\0\0\0", 16);
    // The second image follows the 3 bytes of the first, at 38 + 3 = 41, or 0x29.
    ico += std::string("\x10\x10\x10\0\1\0\4\0\2\0\0\0\x29\0\0\0", 16);
    ico += "abcde";
    Write("i.ico", ico);
    auto resources = Compile("100 ICON \"i.ico\"\n");
    // The images are numbered from 1 in file order, and the group refers to them by these numbers.
    EXPECT_EQ(Find(resources, {3, ""}, {1, ""}).data, Bytes({'a', 'b', 'c'}));
    EXPECT_EQ(Find(resources, {3, ""}, {2, ""}).data, Bytes({'d', 'e'}));
    // The header and the first 12 bytes of each entry are kept, while the 4-byte file offset gives
    // way to the 2-byte image number. An entry shrinks from 16 to 14 bytes, and the whole has 6 +
    // 2 * 14 = 34.
    Bytes group = {0, 0, 1, 0,    2,    0,    0x20, 0x20, 0x10, 0, 1, 0, 4, 0, 3, 0, 0,
                   0, 1, 0, 0x10, 0x10, 0x10, 0,    1,    0,    4, 0, 2, 0, 0, 0, 2, 0};
    EXPECT_EQ(Find(resources, {14, ""}, {100, ""}).data, group);
}

TEST_F(RcScript, HeaderConditionalsAndMultiLineMacros) {
    // The included header defines WS_POPUP, so ID becomes 5 and the other branch is skipped. The
    // second condition is false, so its #error must not fire. The style comes from a macro
    // continued over two lines, and both kinds of comment must be dropped.
    auto resources = Compile(
        "#ifdef WS_POPUP\n#define ID 5\n#else\n#define ID 6\n#endif\n#if defined(NOPE) || "
        "0\n#error no\n#endif\n"
        "ID DIALOG 0, 0, 1, 1\nSTYLE WS_POPUPWINDOW /* a comment */\nBEGIN\nEND // done\n");
    Bytes data = Find(resources, {5, ""}, {5, ""}).data;
    // WS_POPUP, WS_BORDER and WS_SYSMENU combine to 0x80880000. Stored low byte first, its top
    // byte is at index 3 and the next one at index 2.
    EXPECT_EQ(data[3], 0x80);
    EXPECT_EQ(data[2], 0x88);
}

struct FaultCase {
    const char* script;
    const char* fault;  // what the message holds after "test.rc:"
};

// Each parameter runs as a test of its own with a new fixture, so the cases do not share a folder.
class RcFaults : public RcScript, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RcFaults, NamesFileLineAndReason) {
    std::string message = Fault(GetParam().script);
    // Looks for path, line and reason as one run of text inside the message, so an expected fault
    // may stop early, as "17: 'A" does. A script that compiles gives an empty message and fails
    // here too.
    EXPECT_NE(message.find(dir_.File("test.rc") + ":" + GetParam().fault), std::string::npos)
        << message;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RcFaults,
    ::testing::Values(
        FaultCase{"\n1 DIALOG 0, 0, 1\nBEGIN\nEND\n", "3: expected ','"},
        FaultCase{"ACCELERATORS\nBEGIN\nEND\n", "2: unknown statement 'ACCELERATORS'"},
        FaultCase{"1 DIALOG 0,0,1,1\nBEGIN\n SLIDER \"x\", 1, 0, 0, 1, 1\nEND\n",
                  "4: unknown statement 'SLIDER'"},
        FaultCase{"\n\n5 DIB \"missing.bmp\"\n", "4: cannot open file 'missing.bmp'"},
        FaultCase{"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n",
                  "5: duplicate dialog 1"},
        FaultCase{"STRINGTABLE\nBEGIN\n 3 \"a\"\n 3 \"b\"\nEND\n", "5: duplicate string 3"},
        FaultCase{"STRINGTABLE\nBEGIN\n 3 \"a\n", "4: string not closed on its line"},
        FaultCase{"1 DIALOG 0,0,1,1\nSTYLE WS_NOPE\nBEGIN\nEND\n", "3: 'WS_NOPE' is not defined"},
        FaultCase{"1 DIALOG 0,0,1,1\nSTYLE LOWORD(3)\nBEGIN\nEND\n",
                  "3: 'LOWORD' is a function-like macro"},
        FaultCase{"1 DIALOG 0,0,70000,1\nBEGIN\nEND\n", "2: coordinate 70000 out of range"},
        FaultCase{"1 DIALOG 0,0,1,1\nBEGIN\n", "3: expected END"},
        FaultCase{"#include \"nowhere.h\"\n", "2: cannot open include file 'nowhere.h'"},
        FaultCase{"#if 1\n", "2: #if without #endif"},
        FaultCase{"1 DIB $\n", "2: unexpected character '$'"},
        FaultCase{"1 DIB \x01\n", "2: unexpected character 0x01"},
        // Integer arithmetic that leaves 64 bits, and expressions too deep or too large.
        FaultCase{"#if (1 << 63) / -1\n#endif\n", "2: integer overflow"},
        FaultCase{"#if (1 << 63) % -1\n#endif\n", "2: integer overflow"},
        FaultCase{"#if -(1 << 63)\n#endif\n", "2: integer overflow"},
        FaultCase{"#if (1 << 62) + (1 << 62)\n#endif\n", "2: integer overflow"},
        FaultCase{"\n#if -(1 << 62) - (1 << 62) - 1\n#endif\n", "3: integer overflow"},
        FaultCase{"#if 0xFFFFFFFF * 0xFFFFFFFF * 2\n#endif\n", "2: integer overflow"},
        FaultCase{"1 DIALOG 0,0,1,1\nSTYLE (1 << 62) * 2\nBEGIN\nEND\n", "3: integer overflow"},
        FaultCase{"#if ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                  "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                  "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                  "((((((((((((((((((((((((((((((((((((((((((((((((((((1\n#endif\n",
                  "2: expression nested too deeply"},
        FaultCase{"#define A0 1\n#define A1 A0+A0\n#define A2 A1+A1\n#define A3 A2+A2\n"
                  "#define A4 A3+A3\n#define A5 A4+A4\n#define A6 A5+A5\n#define A7 A6+A6\n"
                  "#define A8 A7+A7\n#define A9 A8+A8\n#define B0 A9+A9\n#define B1 B0+B0\n"
                  "#define B2 B1+B1\n#define B3 B2+B2\n#define B4 B3+B3\n#if B4\n#endif\n",
                  "17: 'A"}),
    // Each case is named after its fault: "3: expected ','" becomes Line3Expected_0.
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        // The index keeps the names distinct, which the test framework requires; several cases
        // share the fault "2: integer overflow".
        return w16test::CaseName(std::string("line ") + info.param.fault, info.index);
    });

}  // namespace
