// The help engine: where help files are found, topics by context, HELP_QUIT, missing files,
// the help window's keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

// The buffer starts empty, so a window that gives no text reads as "". Longer text is cut at 255
// characters, so a search in a topic's body sees only its beginning.
std::string TextOf(HWND hwnd) {
    char text[256] = "";
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The first directory holding the name in any letter case wins, the name as given before
// other spellings, the first of those in byte order; a directory of that name is not a file.
TEST(HelpTest, FindsTheFileInTheFirstDirectoryThatHoldsIt) {
    namespace fs = std::filesystem;
    TempDir root;
    const std::vector<fs::path> dirs{root.File("first"), root.File("second"), root.File("third")};
    for (const fs::path& dir : dirs) fs::create_directory(dir);
    struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to root
        std::string found;               // relative to root, "" for none
    } cases[] = {
        {"Help.HLP", {"second/Help.HLP", "third/Help.HLP"}, "second/Help.HLP"},
        {"Help.HLP", {"first/help.hlp", "second/Help.HLP"}, "first/help.hlp"},
        {"Help.HLP", {"second/help.hlp", "second/Help.HLP"}, "second/Help.HLP"},
        {"Help.HLP", {"first/Help.HLP/", "third/Help.HLP"}, "third/Help.HLP"},
        {"Help.HLP", {"first/other.hlp"}, ""},
        {"control.hlp", {"first/CONTROL.HLP", "second/control.hlp"}, "first/CONTROL.HLP"},
        {"control.hlp", {"second/Control.Hlp", "second/CONTROL.HLP"}, "second/CONTROL.HLP"},
    };
    for (const Case& c : cases) {
        for (const fs::path& dir : dirs) {
            fs::remove_all(dir);
            fs::create_directory(dir);
        }
        for (const std::string& file : c.files) {
            if (file.back() == '/')
                fs::create_directory(root.File(file));
            else
                std::ofstream(root.File(file)) << ".topic 1 T\n";
        }
        auto found = w16::user::FindHelpFile(c.name, dirs);
        EXPECT_EQ(found ? found->lexically_relative(root.path()).string() : "", c.found)
            << c.files.front();
    }
}

// The Windows directory comes first, and the help files of the build come after it.
TEST(HelpTest, SearchesTheWindowsDirectoryFirstThenTheProgramsFiles) {
    const auto dirs = w16::user::HelpDirectories("/windows");
    // An assertion, because the checks below index into the list.
    ASSERT_EQ(dirs.size(), 3u);
    EXPECT_EQ(dirs.front(), "/windows");
    EXPECT_TRUE(dirs[1].is_absolute()) << dirs[1];
    EXPECT_EQ(dirs.back(), std::filesystem::path(GRALLIX_SOURCE_DIR) / "res/help");
    // An empty Windows directory adds no entry, which leaves the two others.
    EXPECT_EQ(w16::user::HelpDirectories("").size(), 2u);
}

// Without a copy in the Windows directory the program's own file is shown, and nothing is
// put into the Windows directory.
TEST(HelpTest, OpensTheTopicAndQuitCloses) {
    // No dialog is run here: the rig supplies the system, its trace and a temporary Windows
    // directory.
    DialogRig rig(DialogLayout{});
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(std::filesystem::exists(rig.dir().File("control.hlp")));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    // The window's caption is the file's title, child 1 holds the topic's heading and child 2 its
    // text.
    EXPECT_EQ(TextOf(help), "Control Panel Help");
    EXPECT_EQ(TextOf(GetDlgItem(help, 1)), "Changing the Screen-Saver Password");
    EXPECT_NE(TextOf(GetDlgItem(help, 2)).find("password"), std::string::npos);
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_INDEX, 0));
    // Read through the handle found earlier, so the second call must show its topic in the window
    // that is already open.
    EXPECT_EQ(TextOf(GetDlgItem(help, 1)), "Contents");
    EXPECT_TRUE(WinHelp(0, "control.hlp", HELP_QUIT, 0));
    EXPECT_FALSE(FindWindow("W16Help", nullptr));
    std::string trace = rig.Trace();
    EXPECT_NE(trace.find("help control.hlp HELP_CONTEXT 9000: shown"), std::string::npos) << trace;
    EXPECT_NE(trace.find("help control.hlp HELP_QUIT: closed"), std::string::npos) << trace;
    // HELP_QUIT has to release all that showing the topics created, not just hide the window.
    EXPECT_TRUE(rig.system().LiveObjects().empty());
}

TEST(HelpTest, TheWindowsDirectorysCopyComesFirst) {
    DialogRig rig(DialogLayout{});
    // Topic 9000 is in the program's own file as well, so the different title and heading tell
    // which of the two was read.
    std::ofstream(rig.dir().File("CONTROL.HLP")) << ".title Local Help\n.topic 9000 Local\nText\n";
    EXPECT_TRUE(WinHelp(0, "CONTROL.HLP", HELP_CONTEXT, 9000));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    EXPECT_EQ(TextOf(help), "Local Help");
    EXPECT_EQ(TextOf(GetDlgItem(help, 1)), "Local");
}

// The Windows directory's copy in any letter case is the one shown, however the program
// spells the name; the trace tells which of several was taken.
TEST(HelpTest, TheWindowsDirectorysCopyInAnySpelling) {
    const struct {
        std::vector<std::string> files;  // in the Windows directory, each titled by its name
        const char* asked;
        const char* shown;  // the title of the window
    } cases[] = {
        {{"CONTROL.HLP"}, "control.hlp", "CONTROL.HLP"},
        {{"Control.hlp"}, "CONTROL.HLP", "Control.hlp"},
        {{"control.hlp", "CONTROL.HLP"}, "control.hlp", "control.hlp"},
        {{"control.HLP", "Control.hlp"}, "control.hlp", "Control.hlp"},
        {{"CONTROL.TXT"}, "control.hlp", "Control Panel Help"},  // the program's own
    };
    for (const auto& c : cases) {
        DialogRig rig(DialogLayout{});
        for (const std::string& file : c.files)
            std::ofstream(rig.dir().File(file)) << ".title " << file << "\n.topic 9000 T\nText\n";
        EXPECT_TRUE(WinHelp(0, c.asked, HELP_CONTEXT, 9000));
        EXPECT_EQ(TextOf(FindWindow("W16Help", nullptr)), c.shown) << c.files.front();
        bool several = c.files.size() > 1 && c.files.front() != c.asked;
        EXPECT_EQ(rig.Trace().find(" matches ") != std::string::npos, several) << rig.Trace();
        EXPECT_TRUE(WinHelp(0, c.asked, HELP_QUIT, 0));
    }
}

TEST(HelpTest, WithoutAUsableFileGivesZero) {
    DialogRig rig(DialogLayout{});
    EXPECT_FALSE(WinHelp(0, "absent.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_CONTEXT, 9000));
    // The program's own control.hlp does have topic 9000, so a zero here shows that the search
    // does not go on past a bad file.
    std::ofstream(rig.dir().File("control.hlp")) << "not a help file\n";
    EXPECT_FALSE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000))
        << "the file found first is the one read, even when it holds no topic";
    EXPECT_FALSE(FindWindow("W16Help", nullptr));
}

TEST(HelpTest, ParsesTopicsAndParagraphs) {
    // The line starting with a semicolon is skipped, a and b join with a space, and the blank line
    // starts a new paragraph before c. The last line has no number as its context, so it neither
    // makes a topic nor adds to the text of topic 5.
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
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<WPARAM> keys;
    // A function, because page and last are known only once the window has been laid out.
    std::function<int(int page, int last)> offset;  // how far the text is scrolled after them
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScrollCase; without it a failure would print raw bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpScrollTest : public testing::TestWithParam<ScrollCase> {};

constexpr int kLine = 13;  // the help window's line, as the arrow keys move it

TEST_P(HelpScrollTest, KeysScrollTheTextWithinItsLength) {
    DialogRig rig(DialogLayout{});
    std::ofstream file(rig.dir().File("long.hlp"));
    file << ".title Long\n.topic 1 A long topic\n";
    // The length matters twice: two Page Downs must stay short of the end, or the Page Up case
    // would not come back to exactly one page, and twenty must reach it.
    for (int n = 1; n <= 80; ++n) file << "Paragraph " << n << " of the long topic.\n\n";
    // Closed by hand, since the stream outlives the WinHelp call and could still hold unwritten
    // text.
    file.close();
    ASSERT_TRUE(WinHelp(0, "long.hlp", HELP_CONTEXT, 1));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    HWND body = GetDlgItem(help, 2);
    // Scrolling moves the text's child window, so its top in the help window's client coordinates
    // gives the position.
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
    // The furthest scroll puts the text's end just above the padding. With a text 1000 high and a
    // room of 300, last is 700.
    const int last = (text.bottom - text.top) - room;
    ASSERT_GT(last, 0) << "the text is longer than the window";
    // A page is the room less one line, which stays in view as overlap: a room of 300 gives 287.
    const int page = client.bottom - unscrolled - 8 - kLine;

    for (WPARAM key : GetParam().keys) SendMessage(help, WM_KEYDOWN, key, 0);
    // The child moves up as the text scrolls down, so the difference is positive. SendMessage
    // returns after each key is handled, so the position is final here.
    EXPECT_EQ(unscrolled - top(), GetParam().offset(page, last));
    EXPECT_TRUE(WinHelp(0, "long.hlp", HELP_QUIT, 0));
}

// Each case opens a new window scrolled to the top, so its offset counts from 0. End and then Up,
// for example, must give last - 13.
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

// Where the help window opens for a caller: beside it where the screen has room, else over
// a part of it, never covering it wholly and never past the screen; without a caller in
// the middle of the screen. It takes the activation either way.
TEST(HelpTest, OpensBesideItsCallerOnTheScreen) {
    struct Rect {
        int left, top, right, bottom;
    };
    const struct {
        const char* name;
        Rect caller;  // none when empty
        bool overlaps;
    } cases[] = {
        {"RoomOnTheRight", {10, 10, 150, 100}, false},
        {"RoomOnTheLeftOnly", {480, 10, 630, 100}, false},
        {"RoomBelowOnly", {100, 0, 600, 30}, false},
        {"NoRoomBeside", {150, 100, 450, 300}, true},
        {"TheWholeScreen", {0, 0, 640, 480}, true},
        {"NarrowInTheMiddle", {240, 150, 400, 250}, true},  // a window at an edge covers it
        {"FarOffTheScreen", {32000, 10, 32200, 100}, false},
        {"NoCaller", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        DialogRig rig(DialogLayout{});
        const Rect& r = c.caller;
        HWND caller = r.right
                          ? CreateWindow("STATIC", "Caller", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                         r.right - r.left, r.bottom - r.top, 0, 0, 0, nullptr)
                          : 0;
        ASSERT_TRUE(WinHelp(caller, "control.hlp", HELP_CONTEXT, 9000)) << c.name;
        HWND help = FindWindow("W16Help", nullptr);
        ASSERT_TRUE(help);
        EXPECT_EQ(GetActiveWindow(), help) << c.name;
        RECT h;
        GetWindowRect(help, &h);
        EXPECT_TRUE(h.left >= 0 && h.top >= 0 && h.right <= 640 && h.bottom <= 480) << c.name;
        bool meets = h.left < r.right && r.left < h.right && h.top < r.bottom && r.top < h.bottom;
        EXPECT_EQ(meets, c.overlaps) << c.name;
        bool covers =
            h.left <= r.left && h.top <= r.top && h.right >= r.right && h.bottom >= r.bottom;
        EXPECT_FALSE(caller && covers) << c.name;
        if (!caller) {
            EXPECT_LE(std::abs((h.left + h.right) - 640), 1) << "centred across";
            EXPECT_LE(std::abs((h.top + h.bottom) - 480), 1) << "centred down";
        }
        EXPECT_TRUE(WinHelp(caller, "control.hlp", HELP_QUIT, 0));
        if (caller)
            DestroyWindow(caller);
    }
}

// A topic longer than the screen gets the screen's height and scrolls; shown again, the
// window keeps its place and fits the new topic.
TEST(HelpTest, ALongTopicTakesTheScreensHeightAndAShortOneLess) {
    DialogRig rig(DialogLayout{});
    std::ofstream file(rig.dir().File("long.hlp"));
    file << ".title Long\n.topic 1 A long topic\n";
    for (int n = 1; n <= 80; ++n) file << "Paragraph " << n << " of the long topic.\n\n";
    file << ".topic 2 Short\nOne line.\n";
    file.close();
    ASSERT_TRUE(WinHelp(0, "long.hlp", HELP_CONTEXT, 1));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    RECT tall, small;
    GetWindowRect(help, &tall);
    EXPECT_EQ(tall.top, 0);
    EXPECT_EQ(tall.bottom, 480);
    SetWindowPos(help, 0, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WinHelp(0, "long.hlp", HELP_CONTEXT, 2));
    GetWindowRect(help, &small);
    EXPECT_EQ(small.left, 20);
    EXPECT_EQ(small.top, 30);
    EXPECT_LT(small.bottom - small.top, 120) << "a line of text, the title and the frame";
    EXPECT_TRUE(WinHelp(0, "long.hlp", HELP_QUIT, 0));
}

TEST(HelpTest, EscapeClosesTheHelpWindow) {
    DialogRig rig(DialogLayout{});
    ASSERT_TRUE(WinHelp(0, "control.hlp", HELP_CONTEXT, 9000));
    HWND help = FindWindow("W16Help", nullptr);
    ASSERT_TRUE(help);
    // Sent straight to the help window, with no message loop; the old handle must be dead as soon
    // as the call returns.
    SendMessage(help, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(help));
    EXPECT_TRUE(rig.system().LiveObjects().empty());
}

}  // namespace
