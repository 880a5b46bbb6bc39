// The help window of the change-password dialog as the user meets it: it opens active with
// the keys, Alt+F4 closes it and leaves the dialog, and it opens as large as its topic
// needs, on the screen, beside the dialog or over a part of it, at small and large screens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::Scenario;
using w16test::TempDir;

// F12, which no window of the run uses, is the probe: at each press the hook below writes
// one line of what the screen holds then.
const std::string kProbe = "; wait 100; key F12";
std::string probeLog;
HHOOK nextFilter = 0;

std::string CaptionOf(HWND hwnd) {
    char text[64] = "";
    if (hwnd)
        GetWindowText(hwnd, text, sizeof text);
    return *text ? text : "-";
}

HWND TopLevel(HWND hwnd) {
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
    return hwnd;
}

// The screen's bottom line of the help window's text, drawn at its width in its font.
int TextBottom(HWND body) {
    char text[4096];
    GetWindowText(body, text, sizeof text);
    RECT box;
    GetWindowRect(body, &box);
    HDC hdc = GetDC(body);
    HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(SendMessage(body, WM_GETFONT, 0, 0)));
    RECT r{0, 0, static_cast<int16_t>(box.right - box.left), 0};
    DrawText(hdc, text, -1, &r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(body, hdc);
    return box.top + r.bottom;
}

void WriteRect(std::ostream& out, HWND hwnd) {
    RECT r{};
    if (hwnd)
        GetWindowRect(hwnd, &r);
    out << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
}

// One line: the active window's caption, the caption of the window that holds the focus,
// the screen's size, the rectangles of the help window and the change-password dialog
// (zeros when there is none), the bottoms of the help window's client area and of its text.
void WriteProbe() {
    HWND help = FindWindow("W16Help", nullptr);
    HWND dialog = FindWindow(nullptr, "Change Password");
    std::ofstream out(probeLog, std::ios::app);
    out << CaptionOf(GetActiveWindow()) << '\t' << CaptionOf(TopLevel(GetFocus())) << '\t'
        << GetSystemMetrics(SM_CXSCREEN) << ' ' << GetSystemMetrics(SM_CYSCREEN);
    WriteRect(out, help);
    WriteRect(out, dialog);
    RECT client{};
    POINT corner{0, 0};
    if (help) {
        GetClientRect(help, &client);
        corner = POINT{client.right, client.bottom};
        ClientToScreen(help, &corner);
    }
    out << ' ' << corner.y << ' ' << (help ? TextBottom(GetDlgItem(help, 2)) : 0) << '\n';
}

LRESULT CALLBACK ProbeFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F12)
        WriteProbe();
    return DefHookProc(code, wParam, lParam, &nextFilter);
}

int PASCAL WinMainProbing(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpszCmdLine, int cmdShow) {
    nextFilter = SetWindowsHook(WH_MSGFILTER, (HOOKPROC)ProbeFilter);
    int result = WINMAIN(hInstance, hPrev, lpszCmdLine, cmdShow);
    UnhookWindowsHook(WH_MSGFILTER, (HOOKPROC)ProbeFilter);
    return result;
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Within(int cx, int cy) const {
        return left >= 0 && top >= 0 && right <= cx && bottom <= cy;
    }
    bool Covers(const Rect& r) const {
        return left <= r.left && top <= r.top && right >= r.right && bottom >= r.bottom;
    }
    bool Meets(const Rect& r) const {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }
};

struct Probe {
    std::string active, focus;
    int cx = 0, cy = 0;
    Rect help, dialog;
    int clientBottom = 0, textBottom = 0;
};

std::vector<Probe> ReadProbes() {
    std::vector<Probe> probes;
    std::ifstream in(probeLog);
    for (std::string line; std::getline(in, line);) {
        Probe p;
        std::istringstream fields(line);
        std::getline(fields, p.active, '\t');
        std::getline(fields, p.focus, '\t');
        fields >> p.cx >> p.cy >> p.help.left >> p.help.top >> p.help.right >> p.help.bottom >>
            p.dialog.left >> p.dialog.top >> p.dialog.right >> p.dialog.bottom >> p.clientBottom >>
            p.textBottom;
        probes.push_back(p);
    }
    return probes;
}

struct HelpRun {
    Outcome outcome;
    std::vector<Probe> probes;
};

// The configure dialog at a screen size; `input` follows the opening of the
// change-password dialog.
HelpRun RunWithProbes(SIZE screen, const std::string& input) {
    TempDir windir;
    probeLog = windir.File("probes.txt");
    Scenario scenario;
    scenario.args = {"/c"};
    scenario.screen = screen;
    scenario.controlIni = ProtectedIni(std::nullopt);
    scenario.winMain = WinMainProbing;
    scenario.input = "wait 200; key alt+s; wait 100; " + input;
    HelpRun run{RunScenario(scenario, windir), {}};
    run.probes = ReadProbes();
    return run;
}

const char kHelpCaption[] = "Control Panel Help";
const char kChangePassword[] = "Change Password";
constexpr int kClosed = 1;  // the configure dialog closed by Cancel

// F1 and the Help button each open the help window active, with the focus in it. Its own
// close command (Alt+F4) or Esc then closes it and nothing else: the change-password dialog
// is active again with the focus, and the next Alt+F4 is the dialog's own.
TEST(HelpWindowTest, OpensActiveAndItsCloseClosesItAlone) {
    const struct {
        const char* opens;
        const char* closes;
    } cases[] = {{"key F1", "key alt+f4"}, {"key alt+h", "key alt+f4"}, {"key F1", "key Esc"}};
    for (const auto& c : cases) {
        const std::string name = std::string(c.opens) + ", " + c.closes;
        HelpRun run =
            RunWithProbes(SIZE{640, 480}, std::string(c.opens) + kProbe + "; " + c.closes + kProbe +
                                              "; key alt+f4; wait 100; key Esc");
        const std::string& trace = run.outcome.trace;
        EXPECT_EQ(run.outcome.exitCode, kClosed) << name << "\n" << trace;
        ASSERT_EQ(run.probes.size(), 2u) << name;
        EXPECT_EQ(run.probes[0].active, kHelpCaption) << name;
        EXPECT_EQ(run.probes[0].focus, kHelpCaption) << name;
        EXPECT_EQ(run.probes[1].active, kChangePassword) << name;
        EXPECT_EQ(run.probes[1].focus, kChangePassword) << name;
        EXPECT_EQ(run.probes[1].help.right, 0) << name << ": the help window is gone";
        EXPECT_EQ(CountLines(trace, "window destroyed W16Help"), 1) << trace;
        // Closed on its own, the help window is not what the dialog's ending quits.
        EXPECT_LT(trace.find("window destroyed W16Help"), trace.find("dialog ended")) << trace;
        EXPECT_EQ(CountLines(trace, "dialog ended \"Change Password\" 0"), 1) << trace;
        EXPECT_EQ(run.outcome.errors, "");
    }
}

struct FitCase {
    const char* name;
    SIZE screen;
    bool beside;  // room for the whole help window next to the dialog
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpWindowFitTest : public testing::TestWithParam<FitCase> {};

// The window is as tall as its text and margins need, all of it on the screen, and it
// leaves at least part of the dialog in sight; where the screen has room, all of it.
TEST_P(HelpWindowFitTest, FitsItsTextOnTheScreenBesideTheDialog) {
    const FitCase& c = GetParam();
    HelpRun run = RunWithProbes(
        c.screen, "key F1" + kProbe + "; key Esc; wait 100; key Esc; wait 100; key Esc");
    ASSERT_EQ(run.probes.size(), 1u) << run.outcome.trace;
    const Probe& p = run.probes[0];
    ASSERT_EQ(p.cx, c.screen.cx);
    EXPECT_TRUE(p.help.Within(p.cx, p.cy))
        << p.help.left << "," << p.help.top << " " << p.help.right << "," << p.help.bottom;
    EXPECT_LE(p.textBottom, p.clientBottom) << "the text's last line is in the window";
    constexpr int kMargins = 24;  // the padding below the text and the frame
    EXPECT_LE(p.help.bottom - p.textBottom, kMargins) << "no empty space below the text";
    EXPECT_LT(p.help.right - p.help.left, p.cx * 3 / 4) << "lines of a readable length";
    EXPECT_FALSE(p.help.Covers(p.dialog));
    EXPECT_EQ(p.help.Meets(p.dialog), !c.beside);
    EXPECT_EQ(run.outcome.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpWindowFitTest,
                         testing::Values(FitCase{"At640x480", SIZE{640, 480}, false},
                                         FitCase{"At800x600", SIZE{800, 600}, false},
                                         FitCase{"At1024x768", SIZE{1024, 768}, true},
                                         FitCase{"At1920x1080", SIZE{1920, 1080}, true},
                                         FitCase{"At3840x2160", SIZE{3840, 2160}, true}),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
