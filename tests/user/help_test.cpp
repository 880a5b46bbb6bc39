// The help engine: the bundled help file, topics by context, HELP_QUIT, missing files,
// the help window's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// The help window scrolls its text by the keyboard: a line for the arrows, a page for Page
// Up and Page Down, to either end for Home and End, never past the text.
struct ScrollCase {
    const char* name;
    std::vector<WPARAM> keys;
    std::function<int(int page, int last)> offset;  // how far the text is scrolled after them
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpScrollTest : public testing::TestWithParam<ScrollCase> {};

constexpr int kLine = 13;  // the help window's line, as the arrow keys move it

TEST_P(HelpScrollTest, KeysScrollTheTextWithinItsLength) {
    DialogRig rig(DialogLayout{});
    std::ofstream file(rig.dir().File("long.hlp"));
    file << ".title Long\n.topic 1 A long topic\n";
    for (int n = 1; n <= 80; ++n) file << "Paragraph " << n << " of the long topic.\n\n";
    file.close();
    ASSERT_TRUE(WinHelp(0, "long.hlp", HELP_CONTEXT, 1));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    HWND body = GetDlgItem(help, 2);
    auto top = [&] {
        RECT r;
        GetWindowRect(body, &r);
        POINT p{r.left, r.top};
        ScreenToClient(help, &p);
        return static_cast<int>(p.y);
    };
    RECT client, text;
    GetClientRect(help, &client);
    GetWindowRect(body, &text);
    const int unscrolled = top();
    const int room = client.bottom - unscrolled - 8;  // the padding below the text
    const int last = (text.bottom - text.top) - room;
    ASSERT_GT(last, 0) << "the text is longer than the window";
    const int page = client.bottom - unscrolled - 8 - kLine;

    for (WPARAM key : GetParam().keys) SendMessage(help, WM_KEYDOWN, key, 0);
    EXPECT_EQ(unscrolled - top(), GetParam().offset(page, last));
    EXPECT_TRUE(WinHelp(0, "long.hlp", HELP_QUIT, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpScrollTest,
    testing::Values(
        ScrollCase{"DownScrollsALine", {VK_DOWN}, [](int, int) { return kLine; }},
        ScrollCase{"UpTakesBackADown", {VK_DOWN, VK_DOWN, VK_UP}, [](int, int) { return kLine; }},
        ScrollCase{"UpAtTheTopStays", {VK_UP}, [](int, int) { return 0; }},
        ScrollCase{"PageDownScrollsAPage", {VK_NEXT}, [](int page, int) { return page; }},
        ScrollCase{"PageUpTakesBackAPageDown",
                   {VK_NEXT, VK_NEXT, VK_PRIOR},
                   [](int page, int) { return page; }},
        ScrollCase{"EndShowsTheLastLine", {VK_END}, [](int, int last) { return last; }},
        ScrollCase{"DownAtTheEndStays", {VK_END, VK_DOWN}, [](int, int last) { return last; }},
        ScrollCase{"PageDownStopsAtTheEnd", std::vector<WPARAM>(20, VK_NEXT),
                   [](int, int last) { return last; }},
        ScrollCase{"UpFromTheEnd", {VK_END, VK_UP}, [](int, int last) { return last - kLine; }},
        ScrollCase{"HomeGoesBackToTheTop", {VK_END, VK_HOME}, [](int, int) { return 0; }},
        ScrollCase{"OtherKeysLeaveIt", {VK_LEFT, 'A', VK_F1}, [](int, int) { return 0; }}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST(HelpTest, EscapeClosesTheHelpWindow) {
    DialogRig rig(DialogLayout{});
    ASSERT_TRUE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    SendMessage(help, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(help));
    EXPECT_TRUE(rig.system().LiveObjects().empty());
}

}  // namespace
