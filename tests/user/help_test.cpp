// The help engine: the bundled help file, topics by context, HELP_QUIT, missing files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "user/dialog_rig.h"
#include "user/help.h"
#include "windows.h"

using namespace w16test;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TextOf(HWND hwnd) {
    char text[256] = "";
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

TEST(HelpTest, BundledCopyIsTheCommittedFile) {
    ASSERT_EQ(w16::user::BundledHelpFiles().size(), 1u);
    EXPECT_EQ(ReadAll(std::string(GRALLIX_SOURCE_DIR) + "/res/help/control.hlp"),
              w16::user::BundledHelpFiles()[0].text);
}

TEST(HelpTest, OpensTheTopicAndQuitCloses) {
    DialogRig rig(DialogLayout{});
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(ReadAll(rig.dir().File("control.hlp")).empty())
        << "installed into the Windows directory";
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    EXPECT_EQ(TextOf(help), "Control Panel Help");
    EXPECT_EQ(TextOf(GetDlgItem(help, 1)), "Changing the Screen-Saver Password");
    EXPECT_NE(TextOf(GetDlgItem(help, 2)).find("password"), std::string::npos);
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_INDEX, 0));
    EXPECT_EQ(TextOf(GetDlgItem(help, 1)), "Contents");
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_QUIT, 0));
    EXPECT_FALSE(FindWindow("W16Help", nullptr));
    std::string trace = rig.Trace();
    EXPECT_NE(trace.find("help control.hlp HELP_CONTEXT 9000: shown"), std::string::npos) << trace;
    EXPECT_NE(trace.find("help control.hlp HELP_QUIT: closed"), std::string::npos) << trace;
    EXPECT_TRUE(rig.system().LiveObjects().empty());
}

TEST(HelpTest, WithoutAUsableFileGivesZero) {
    DialogRig rig(DialogLayout{});
    EXPECT_FALSE(WinHelp(0, "absent.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_CONTEXT, 9000));
    std::ofstream(rig.dir().File("control.hlp")) << "not a help file\n";
    EXPECT_FALSE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000))
        << "a file without topics is not replaced";
    EXPECT_FALSE(FindWindow("W16Help", nullptr));
}

TEST(HelpTest, ParsesTopicsAndParagraphs) {
    auto file = w16::user::ParseHelpFile("; c\n.title T\n.topic 5 Five\na\nb\n\nc\n.topic x bad\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title, "T");
    ASSERT_EQ(file->topics.size(), 1u);
    EXPECT_EQ(file->topics[0].context, 5u);
    EXPECT_EQ(file->topics[0].text, "a b\n\nc");
    EXPECT_FALSE(w16::user::ParseHelpFile("no topics"));
}

}  // namespace
