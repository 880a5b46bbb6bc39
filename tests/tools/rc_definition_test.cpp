// The resource compiler's module definitions and the source it generates from them.
#include <gtest/gtest.h>

#include <fstream>

#include "support/test_system.h"
#include "tools/rc/rc.h"

namespace {

class RcDefinition : public ::testing::Test {
  protected:
    // The temporary stream is flushed and closed at the end of its statement, before the reader
    // opens the file. Each call overwrites the same file, so nothing carries over from an earlier
    // text.
    w16rc::Definition Read(const std::string& text) {
        std::ofstream(dir_.File("test.def")) << text;
        return w16rc::ReadDefinition(dir_.File("test.def"));
    }

    // Gives the message of the error that reading `text` raises, or an empty string if it raises
    // none. An exception of another type is not caught and fails the test.
    std::string Fault(const std::string& text) {
        try {
            Read(text);
        } catch (const w16rc::Error& error) {
            return error.what();
        }
        return "";
    }

    w16test::TempDir dir_;
};

TEST_F(RcDefinition, ReadsTheModuleSettingsAndExports) {
    w16rc::Definition d = Read(
        "; a comment\nNAME GRLX\nDESCRIPTION 'SCRNSAVE : A; B'\nEXETYPE WINDOWS 3.0\n"
        "CODE MOVEABLE DISCARDABLE PRELOAD\nDATA MOVEABLE MULTIPLE PRELOAD\nHEAPSIZE "
        "4000\nSTACKSIZE 0x2000\n"
        "EXPORTS\n  FIRST = FirstProc @2 ; from a/first.h\n  Second\n  THIRD @1 NODATA\n");
    EXPECT_EQ(d.name, "GRLX");
    // The semicolon inside the quotes belongs to the text, while the one that opens the first line
    // starts a comment.
    EXPECT_EQ(d.description, "SCRNSAVE : A; B");
    // The major version goes in the high byte and the minor in the low one, so 3.0 is 0x0300.
    EXPECT_EQ(d.expectedVersion, 0x0300);
    EXPECT_EQ(d.heapSize, 4000);
    EXPECT_EQ(d.stackSize, 8192);
    EXPECT_EQ(d.data, "MOVEABLE MULTIPLE PRELOAD");
    ASSERT_EQ(d.exports.size(), 3u);
    EXPECT_EQ(d.exports[0].name, "FIRST");
    EXPECT_EQ(d.exports[0].internal, "FirstProc");
    EXPECT_EQ(d.exports[0].ordinal, 2);
    // The header comes out of the export's trailing comment, "from a/first.h", so that comment
    // carries meaning.
    EXPECT_EQ(d.exports[0].header, "a/first.h");
    // An export without an ordinal takes the lowest one left free.
    EXPECT_EQ(d.exports[1].internal, "Second");
    // THIRD claims @1 further down than Second, so free ordinals can be given out only once all
    // exports are read. With 1 and 2 taken, 3 is left.
    EXPECT_EQ(d.exports[1].ordinal, 3);
    EXPECT_EQ(d.exports[2].ordinal, 1);
}

TEST_F(RcDefinition, FaultsNameTheLine) {
    EXPECT_EQ(Fault("NAME A\nFROB 3\n"), dir_.File("test.def") + ":2: unknown statement 'FROB'");
    EXPECT_EQ(Fault("NAME A\nEXPORTS\n X @1\n Y @1\n"),
              dir_.File("test.def") + ":4: duplicate ordinal @1");
    // Export names clash regardless of case, and the message quotes the later spelling.
    EXPECT_EQ(Fault("NAME A\nEXPORTS\n X\n x\n"), dir_.File("test.def") + ":4: duplicate export x");
    EXPECT_EQ(Fault("NAME A\nHEAPSIZE 70000\n"),
              dir_.File("test.def") + ":2: HEAPSIZE 70000 out of range");
    EXPECT_EQ(Fault("NAME A\nCODE SPARKLY\n"),
              dir_.File("test.def") + ":2: unknown CODE attribute 'SPARKLY'");
    EXPECT_EQ(Fault("NAME A\nDESCRIPTION 'open\n"),
              dir_.File("test.def") + ":2: quoted text not closed on its line");
    EXPECT_EQ(Fault("HEAPSIZE 1\n"),
              dir_.File("test.def") + ":1: the module definition has no NAME");
    // A NUL byte between words, inside a word and inside a quoted text.
    using namespace std::string_literals;
    // The `s` suffix keeps the length of each literal. Built from a plain character pointer, the
    // string would end at the first NUL and the case would test nothing.
    for (const std::string& line :
         {"DESCRIPTION x\0y"s, "\0"s, "EXPORTS A\0B"s, "DESCRIPTION 'a\0'"s})
        EXPECT_EQ(Fault("NAME GRLX\n" + line + "\n"),
                  dir_.File("test.def") + ":2: unexpected NUL byte");
}

TEST_F(RcDefinition, SourceTakesEveryExportedProcedureFromItsHeader) {
    w16rc::Definition d = Read(
        "NAME M\nEXPORTS\n A = ProcA @1 ; from a.h\n B = ProcB @2 ; from b.h\n"
        " C = ProcC @3 ; from a.h\n");
    // A type or name is a number with an empty string, or a string with the number 0. The second
    // resource has no data, which the last check needs.
    std::vector<w16rc::Resource> resources = {{{0, "DIB"}, {101, ""}, {1, 2, 3}},
                                              {{6, ""}, {63, ""}, {}}};
    std::string source = w16rc::GenerateSource(resources, d);
    // Headers appear in the order of first use, though a.h is named again by the third export.
    EXPECT_NE(source.find("#include \"a.h\"\n#include \"b.h\"\n"), std::string::npos);
    // The search starts at b.h, so it finds only a repeated include of a.h.
    EXPECT_EQ(source.find("#include \"a.h\"", source.find("b.h")), std::string::npos)
        << "each header once";
    for (const char* entry :
         {"{1, \"A\", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ProcA))}",
          "{2, \"B\", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ProcB))}",
          "{3, \"C\", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ProcC))}"})
        EXPECT_NE(source.find(entry), std::string::npos) << entry;
    // With a weak reference, a missing procedure could link as null; an ordinary one makes the
    // link fail.
    EXPECT_EQ(source.find("weak"), std::string::npos);
    EXPECT_NE(source.find("{{0, \"DIB\"}, {101, nullptr}, kData0, sizeof kData0}"),
              std::string::npos);
    // Empty data becomes a null pointer and size 0, since standard C++ has no arrays of length
    // zero.
    EXPECT_NE(source.find("{{6, nullptr}, {63, nullptr}, nullptr, 0}"), std::string::npos);
}

}  // namespace
