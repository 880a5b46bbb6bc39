// The keyboard's menu of a dialog: which taps of Alt and F10 start it, what its keys do,
// and its look, the system-menu box inverted while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/golden.h"
#include "user/dialog_rig.h"
#include "windows.h"

using namespace w16test;

namespace {

// What the dialog procedure saw.
struct MenuLog {
    std::vector<WORD> system;   // WM_SYSCOMMAND commands
    std::vector<WORD> buttons;  // BN_CLICKED ids
} menuLog;

BOOL CALLBACK MenuDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_SYSCOMMAND:
            menuLog.system.push_back(static_cast<WORD>(wParam & 0xFFF0));
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(lParam) != BN_CLICKED)
                return FALSE;
            menuLog.buttons.push_back(wParam);
            if (wParam == IDOK || wParam == IDCANCEL)
                EndDialog(dlg, wParam == IDOK ? 10 : 20);
            return TRUE;
        default:
            return FALSE;
    }
}

// A name field with the focus, an option, OK (default) and Cancel.
DialogLayout Form() {
    DialogLayout d;
    d.items = {
        {48, 4, 80, 12, 101, ES_LEFT | WS_BORDER | WS_TABSTOP, "EDIT", "abc"},
        {4, 20, 80, 10, 102, BS_AUTOCHECKBOX | WS_TABSTOP, "BUTTON", "&Option"},
        {4, 50, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "BUTTON", "OK"},
        {104, 50, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "Cancel"},
    };
    return d;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct KeyMenuCase {
    const char* keys;
    std::vector<WORD> system;
    std::vector<WORD> buttons;
    int result;     // 10 OK, 20 Cancel
    int dropDowns;  // the system menu dropped
    int beeps;
};

class KeyboardMenuTest : public ::testing::TestWithParam<KeyMenuCase> {};

TEST_P(KeyboardMenuTest, TheMenuKeyAloneSelectsTheSystemMenu) {
    const KeyMenuCase& c = GetParam();
    menuLog = MenuLog{};
    DialogRig rig(Form(), c.keys);
    EXPECT_EQ(rig.Run(MenuDialogProc), c.result);
    EXPECT_EQ(menuLog.system, c.system);
    EXPECT_EQ(menuLog.buttons, c.buttons);
    std::string trace = rig.Trace();
    EXPECT_EQ(Count(trace, "window created #32768"), c.dropDowns) << trace;
    EXPECT_EQ(Count(trace, "message beep 0"), c.beeps) << trace;
}

constexpr WORD kMenu = SC_KEYMENU;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMenuTest,
    ::testing::Values(
        // Without the menu Enter presses the default button.
        KeyMenuCase{"key Enter", {}, {IDOK}, 10, 0, 0},
        // Enter or Down after Alt or F10 drops the menu rather than pressing OK; Esc goes
        // back to the selected box, a second Esc leaves, a third cancels.
        KeyMenuCase{"key Alt; key Enter; key Esc; key Esc; key Esc", {kMenu}, {IDCANCEL}, 20, 1, 0},
        KeyMenuCase{"key F10; key Enter; key Esc; key Esc; key Esc", {kMenu}, {IDCANCEL}, 20, 1, 0},
        KeyMenuCase{"key Alt; key Down; key Esc; key Esc; key Esc", {kMenu}, {IDCANCEL}, 20, 1, 0},
        KeyMenuCase{"key Alt; key Enter; key Esc; key Enter; key Esc; key Esc; key Esc",
                    {kMenu},
                    {IDCANCEL},
                    20,
                    2,
                    0},
        KeyMenuCase{"key alt+space; key Esc; key Esc; key Esc", {kMenu}, {IDCANCEL}, 20, 1, 0},
        // Esc, a second Alt or F10 leave the menu, and that release opens nothing again.
        KeyMenuCase{"key Alt; key Esc; key Enter", {kMenu}, {IDOK}, 10, 0, 0},
        KeyMenuCase{"key Alt; key Alt; key Enter", {kMenu}, {IDOK}, 10, 0, 0},
        KeyMenuCase{"key F10; key Alt; key Enter", {kMenu}, {IDOK}, 10, 0, 0},
        KeyMenuCase{
            "key Alt; key Esc; key F10; key Esc; key Enter", {kMenu, kMenu}, {IDOK}, 10, 0, 0},
        // A click on the box drops the menu; anywhere else it leaves, and presses nothing.
        KeyMenuCase{
            "key Alt; move 43 21; click; key Esc; key Esc; key Esc", {kMenu}, {IDCANCEL}, 20, 1, 0},
        KeyMenuCase{"key Alt; move 1 1; click; key Enter", {kMenu}, {IDOK}, 10, 0, 0},
        // Another key or a button pressed while Alt or F10 is down: no menu.
        KeyMenuCase{"down Alt; key o; up Alt; key Enter", {}, {102, IDOK}, 10, 0, 0},
        KeyMenuCase{"down Alt; key Tab; up Alt; key Enter", {SC_NEXTWINDOW}, {IDOK}, 10, 0, 0},
        KeyMenuCase{"down F10; key a; up F10; key Enter", {}, {IDOK}, 10, 0, 0},
        KeyMenuCase{"move 1 1; down Alt; click; up Alt; key Enter", {}, {IDOK}, 10, 0, 0},
        KeyMenuCase{"key shift+alt; key Esc; key Enter", {kMenu}, {IDOK}, 10, 0, 0},
        // The items' letters choose them; any other letter beeps and the menu stays.
        KeyMenuCase{"key Alt; key c", {kMenu, SC_CLOSE}, {IDCANCEL}, 20, 0, 0},
        KeyMenuCase{"key Alt; key m; key Right; key Enter; key Esc",
                    {kMenu, SC_MOVE},
                    {IDCANCEL},
                    20,
                    0,
                    0},
        KeyMenuCase{"key Alt; key x; key Esc; key Enter", {kMenu}, {IDOK}, 10, 0, 1},
        // In the drop-down: the arrows and Enter choose.
        KeyMenuCase{
            "key Alt; key Down; key Down; key Enter", {kMenu, SC_CLOSE}, {IDCANCEL}, 20, 1, 0},
        KeyMenuCase{
            "key Alt; key Up; key Enter; key Esc", {kMenu, SC_TASKLIST}, {IDCANCEL}, 20, 1, 0}),
    NameFrom<&KeyMenuCase::keys>());

// A greyed item chosen by its letter does nothing, and the menu is over.
TEST(KeyboardMenuLook, AGreyedItemIsNotRun) {
    menuLog = MenuLog{};
    DialogRig rig(Form(), "key Alt; key c; key Enter");
    EXPECT_EQ(rig.Run([](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG)
            EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return MenuDialogProc(dlg, message, wParam, lParam);
    }),
              10);
    EXPECT_EQ(menuLog.system, std::vector<WORD>{kMenu});
}

// While the menu is selected its box is inverted, and leaving draws it as before.
TEST(KeyboardMenuLook, TheBoxIsInvertedWhileTheMenuIsSelected) {
    const std::string before = PicturePath("keyboard_menu_before");
    const std::string selected = PicturePath("keyboard_menu_selected");
    const std::string after = PicturePath("keyboard_menu_after");
    DialogRig rig(Form(), "snapshot " + before + "; key Alt; snapshot " + selected +
                              "; key Esc; snapshot " + after + "; key Esc");
    EXPECT_EQ(rig.Run(MenuDialogProc), 20);
    EXPECT_TRUE(SnapshotMatchesGolden(selected, "tests/user/golden/dialog_keyboard_menu.png"));
    auto first = w16::display::ReadPng(before), last = w16::display::ReadPng(after);
    ASSERT_TRUE(first && last);
    EXPECT_TRUE(PicturesMatch(*last, *first, "keyboard_menu_left"));
}

}  // namespace
