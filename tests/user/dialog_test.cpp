// The dialog manager: templates and dialog units, the focus rule, the keyboard
// interface, the default button, the system menu's Close, the owner, the message filter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/golden.h"
#include "user/dialog_rig.h"
#include "windows.h"

using namespace w16test;

namespace {

// What the test's dialog procedure saw and does; reset by each test.
struct Log {
    std::vector<WORD> commands;  // ids of BN_CLICKED commands
    // These are std::function objects so that tests can use lambdas with captures, which a dialog
    // procedure cannot be. The result of onInit becomes the answer to WM_INITDIALOG.
    std::function<BOOL(HWND)> onInit = [](HWND) { return TRUE; };
    // Called before EndDialog, while the controls and the focus can still be examined.
    std::function<void(HWND)> atEnd = [](HWND) {};
    std::vector<int> filterCodes;
    std::vector<UINT> filtered;
    bool swallowEscape = false;
    bool shown = false;  // WM_SHOWWINDOW(TRUE) came
} log_;

// Passes the messages to the hooks in log_ and records the clicks. OK ends the dialog with 10 and
// Cancel with 20, so the result of Run tells which of them came. Other buttons are recorded and
// leave the dialog open.
BOOL CALLBACK TestDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return log_.onInit(dlg);
        case WM_SHOWWINDOW:
            // Once set, the flag stays set; the later WM_SHOWWINDOW that hides the dialog does not
            // clear it.
            log_.shown = log_.shown || wParam;
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(lParam) != BN_CLICKED)
                return FALSE;
            log_.commands.push_back(wParam);
            if (wParam == IDOK || wParam == IDCANCEL) {
                log_.atEnd(dlg);
                EndDialog(dlg, wParam == IDOK ? 10 : 20);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// A message filter gets the message's address in lParam, and a nonzero result makes the dialog
// loop skip that message. Only the press of Esc is swallowed, and only when the test asks for it.
LRESULT CALLBACK RecordingFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    log_.filterCodes.push_back(code);
    log_.filtered.push_back(msg->message);
    return log_.swallowEscape && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
}

// Name label, name field, an option, OK (default), Help and Cancel.
DialogLayout Form() {
    // The tab order is 101, 102, OK, 109, Cancel and round again; the label has no tab stop.
    // WS_GROUP on OK puts the three push buttons into one group for the arrow keys. The scripts in
    // the tests below count on this order.
    DialogLayout d;
    d.items = {
        {4, 4, 40, 10, 100, SS_LEFT | WS_GROUP, "STATIC", "&Name:"},
        {48, 4, 80, 12, 101, ES_LEFT | WS_BORDER | WS_TABSTOP, "EDIT", "abc"},
        {4, 20, 80, 10, 102, BS_AUTOCHECKBOX | WS_TABSTOP, "BUTTON", "&Option"},
        {4, 50, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "BUTTON", "OK"},
        {54, 50, 40, 14, 109, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "&Help"},
        {104, 50, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "Cancel"},
    };
    return d;
}

class DialogTest : public ::testing::Test {
  protected:
    // Replaces the whole log, including hooks that captured locals of an earlier test. Tests that
    // loop over cases do the same at the start of each round.
    void SetUp() override { log_ = Log{}; }
};

int IdOf(HWND hwnd) {
    // Gives 0 when there is no window, so a lost focus shows up as a wrong id.
    return hwnd ? GetDlgCtrlID(hwnd) : 0;
}

TEST_F(DialogTest, ControlsAreMadeInTemplateOrderInDialogUnitsOfTheBoldFont) {
    DialogRig rig(Form(), "key Esc");
    std::vector<int> ids;
    std::vector<RECT> rects;
    std::vector<std::string> classes;
    HFONT dialogFont = 0, editFont = 0;
    RECT client{};
    log_.onInit = [&](HWND dlg) {
        // Walks the children from the first to the last sibling, which must be the order of the
        // template.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            ids.push_back(GetDlgCtrlID(c));
            RECT r;
            GetWindowRect(c, &r);
            POINT origin{0, 0};
            // GetWindowRect answers in screen coordinates. Taking off the screen position of the
            // client area's corner gives coordinates comparable with the template's.
            ClientToScreen(dlg, &origin);
            OffsetRect(&r, -origin.x, -origin.y);
            rects.push_back(r);
            char name[16];
            GetClassName(c, name, sizeof name);
            classes.push_back(name);
        }
        dialogFont = static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
        editFont = static_cast<HFONT>(SendDlgItemMessage(dlg, 101, WM_GETFONT, 0, 0));
        GetClientRect(dlg, &client);
        return TRUE;
    };
    EXPECT_EQ(rig.Run(TestDialogProc), 20);
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 102, IDOK, 109, IDCANCEL}));
    EXPECT_EQ(classes,
              (std::vector<std::string>{"STATIC", "EDIT", "BUTTON", "BUTTON", "BUTTON", "BUTTON"}));
    // Bold MS Sans Serif 8 has the base units 7 x 13: x * 7 / 4, y * 13 / 8.
    ASSERT_EQ(rects.size(), 6u);
    // 48 * 7 / 4 = 84 and 4 * 13 / 8 = 6, with the fraction dropped. The width is the difference
    // of the converted edges, 224 - 84 = 140.
    EXPECT_EQ(rects[1].left, 48 * 7 / 4);
    EXPECT_EQ(rects[1].top, 4 * 13 / 8);
    EXPECT_EQ(rects[1].right - rects[1].left, (48 + 80) * 7 / 4 - 48 * 7 / 4);
    EXPECT_EQ(rects[3].top, 50 * 13 / 8);
    // The template's size is that of the client area, 280 x 130 pixels; frame and caption come on
    // top.
    EXPECT_EQ(client.right, 160 * 7 / 4);
    EXPECT_EQ(client.bottom, 80 * 13 / 8);
    EXPECT_NE(dialogFont, 0);
    // The font reaches the controls too, not just the dialog window.
    EXPECT_EQ(editFont, dialogFont);
    std::string trace = rig.Trace();
    EXPECT_NE(trace.find("dialog created \"Test\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("dialog ended \"Test\" 20"), std::string::npos) << trace;
}

TEST_F(DialogTest, TrueFromInitDialogFocusesTheFirstTabStopAndFalseKeepsTheProceduresChoice) {
    struct Case {
        bool result;
        int expected;
    };
    // With TRUE the dialog manager picks the field, which is the first tab stop after the label.
    // With FALSE the focus that the procedure gave to Cancel has to survive.
    for (Case c : {Case{TRUE, 101}, Case{FALSE, IDCANCEL}}) {
        log_ = Log{};
        DialogRig rig(Form(), "key Enter");
        int focused = 0;
        DWORD selection = 0;
        log_.onInit = [&](HWND dlg) {
            if (!c.result)
                SetFocus(GetDlgItem(dlg, IDCANCEL));
            return static_cast<BOOL>(c.result);
        };
        log_.atEnd = [&](HWND dlg) {
            focused = IdOf(GetFocus());
            selection = static_cast<DWORD>(SendDlgItemMessage(dlg, 101, EM_GETSEL, 0, 0));
        };
        rig.Run(TestDialogProc);
        EXPECT_EQ(focused, c.expected);
        if (c.result) {
            // EM_GETSEL packs the start into the low word and the end into the high word; 0 to 3
            // covers the three letters of "abc".
            EXPECT_EQ(selection, static_cast<DWORD>(MAKELONG(0, 3)))
                << "the whole text is selected";
        }
        // Enter on a focused push button presses it; otherwise the default button.
        EXPECT_EQ(log_.commands, std::vector<WORD>{static_cast<WORD>(c.result ? IDOK : IDCANCEL)});
    }
}

TEST_F(DialogTest, KeyboardInterfaceMovesTheFocusAndPressesButtons) {
    struct Case {
        const char* script;
        int focusAtEnd;  // the control focused when OK or Cancel came
        std::vector<WORD> commands;
    };
    // Each script starts with the focus on field 101. Four Tabs pass 102, OK and 109 to reach
    // Cancel; two Tabs and two Rights get there through the button group. Help does not end the
    // dialog, so its case needs an Esc and records two commands. In the last case Space already
    // ends the dialog and the Esc is left over.
    const Case cases[] = {
        {"key Tab; key Enter", 102, {IDOK}},  // the check box: Enter is the default
        {"key Tab; key Tab; key Tab; key Tab; key Enter", IDCANCEL, {IDCANCEL}},
        {"key shift+Tab; key Enter", IDCANCEL, {IDCANCEL}},  // round backwards
        {"key Tab; key Tab; key Right; key Right; key Enter",
         IDCANCEL,
         {IDCANCEL}},                                  // arrows in a group
        {"key alt+h; key Esc", 101, {109, IDCANCEL}},  // a push button's mnemonic presses it
        {"key Tab; key Tab; key alt+n; key Esc", 101, {IDCANCEL}},  // a label's moves to its field
        {"key alt+o; key Esc", 102, {102, IDCANCEL}},  // a check box's focuses and clicks it
        {"key Tab; key Tab; key Space; key Esc", IDOK, {IDOK}},  // Space presses the focused button
    };
    for (const Case& c : cases) {
        log_ = Log{};
        // A new rig for each case restarts the input script and gives the dialog its first focus
        // again.
        DialogRig rig(Form(), c.script);
        int focused = 0;
        log_.atEnd = [&](HWND) { focused = IdOf(GetFocus()); };
        rig.Run(TestDialogProc);
        EXPECT_EQ(focused, c.focusAtEnd) << c.script;
        EXPECT_EQ(log_.commands, c.commands) << c.script;
    }
}

TEST_F(DialogTest, DefaultButtonLookFollowsSetDefIdAndTheFocus) {
    DialogRig rig(Form(),
                  "key Enter; key Tab; key Tab; key Tab; key Tab; key Tab; key Tab; key Esc");
    std::vector<std::pair<LONG, LONG>> looks;  // OK's and Cancel's button kinds
    auto look = [&](HWND dlg) {
        // The low four bits of a button's style hold its kind; the mask removes the tab stop,
        // group and window bits.
        looks.emplace_back(GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0xF,
                           GetWindowLong(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & 0xF);
    };
    log_.onInit = [&](HWND dlg) {
        // Makes Cancel the default in place of OK, before the first look is taken.
        SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
        look(dlg);
        // The answer has the id in the low word and a mark in the high word that there is a
        // default button.
        EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
        return TRUE;
    };
    log_.atEnd = look;
    rig.Run(TestDialogProc);
    // Enter from the field pressed Cancel, the default now, and ended the dialog.
    EXPECT_EQ(log_.commands, std::vector<WORD>{IDCANCEL});
    // One look from onInit and one from atEnd. The first must show that the default look has moved
    // from OK to Cancel.
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0], std::make_pair(LONG{BS_PUSHBUTTON}, LONG{BS_DEFPUSHBUTTON}));
}

TEST_F(DialogTest, FocusedPushButtonTakesTheDefaultLookWhileItHasTheFocus) {
    // Three Tabs lead from the field over the check box and OK to Help, and Esc ends the dialog
    // with the focus still there.
    DialogRig rig(Form(), "key Tab; key Tab; key Tab; key Esc");
    LONG helpKind = -1, okKind = -1;
    log_.atEnd = [&](HWND dlg) {
        helpKind = GetWindowLong(GetDlgItem(dlg, 109), GWL_STYLE) & 0xF;
        okKind = GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0xF;
    };
    rig.Run(TestDialogProc);
    // Help has the default look because it has the focus, and OK, the template's default, must
    // have lost it meanwhile.
    EXPECT_EQ(helpKind, BS_DEFPUSHBUTTON);
    EXPECT_EQ(okKind, BS_PUSHBUTTON);
}

TEST_F(DialogTest, SystemCloseBecomesCancelUnlessCloseIsGreyed) {
    for (bool greyed : {false, true}) {
        log_ = Log{};
        // With Close available, Alt+F4 cancels and the Enter is not used. With Close greyed,
        // Alt+F4 must do nothing, and the Enter then presses OK and gives 10.
        DialogRig rig(Form(), "key alt+f4; key Enter");
        UINT previous = 99, state = 99;
        log_.onInit = [&](HWND dlg) {
            if (greyed) {
                HMENU menu = GetSystemMenu(dlg, FALSE);
                // The call returns the item's state before the change, which must be enabled. Both
                // variables start at 99, so a skipped call would show.
                previous = EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
                state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
            }
            return TRUE;
        };
        int result = rig.Run(TestDialogProc);
        EXPECT_EQ(result, greyed ? 10 : 20);
        EXPECT_EQ(log_.commands, std::vector<WORD>{static_cast<WORD>(greyed ? IDOK : IDCANCEL)});
        if (greyed) {
            EXPECT_EQ(previous, MF_ENABLED);
            EXPECT_EQ(state, static_cast<UINT>(MF_GRAYED | MF_DISABLED));
        }
    }
}

TEST_F(DialogTest, SystemMenuOpensWithAltSpaceAndItsCloseCancels) {
    std::string snapshot = PicturePath("dialog_system_menu");
    // Down and Enter choose Close from the open menu. The last Enter tells the outcomes apart: if
    // the menu had not cancelled the dialog, it would press OK and the result would be 10 instead
    // of 20.
    DialogRig rig(Form(),
                  "key alt+space; snapshot " + snapshot + "; key Down; key Enter; key Enter");
    EXPECT_EQ(rig.Run(TestDialogProc), 20);
    EXPECT_EQ(log_.commands, std::vector<WORD>{IDCANCEL});
    EXPECT_TRUE(SnapshotMatchesGolden(snapshot, "tests/user/golden/dialog_system_menu.png"));
}

TEST_F(DialogTest, ClickOnTheSystemMenuBoxOpensTheMenuAndAClickOnCloseCancels) {
    // The dialog's place is known once it exists: a first run finds it.
    static std::string script;
    {
        DialogRig probe(Form());
        probe.Run([](HWND dlg, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message != WM_INITDIALOG)
                return FALSE;
            RECT r;
            GetWindowRect(dlg, &r);
            // The system menu box is a square as high as the caption at its left end, so its
            // centre is half a caption height inside the frame in both directions.
            int frame = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
            int boxX = r.left + frame + caption / 2, boxY = r.top + frame + caption / 2;
            // Close is the second item of the drop-down under the box, each item a
            // system-font line and 4 pixels high.
            int closeY = r.top + frame + caption + 1 + 20 + 10;
            script = "move " + std::to_string(boxX) + " " + std::to_string(boxY) +
                     "; click; move " + std::to_string(boxX + 10) + " " + std::to_string(closeY) +
                     "; click";
            EndDialog(dlg, 0);
            return TRUE;
        });
    }
    // The same layout opens at the same place, so the coordinates found by the probe fit this run.
    DialogRig rig(Form(), script);
    EXPECT_EQ(rig.Run(TestDialogProc), 20) << script;
    EXPECT_EQ(log_.commands, std::vector<WORD>{IDCANCEL});
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
    DialogRig rig(Form(), "key Esc");
    // The owner is a plain window of the rig's module, with a class registered here, because the
    // dialog needs a live window to disable.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = rig.instance();
    wc.lpszClassName = "Owner";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0,
                              0, rig.instance(), nullptr);
    ASSERT_TRUE(owner);
    bool enabledDuring = true;
    HWND dialogOwner = 0;
    log_.onInit = [&](HWND dlg) {
        dialogOwner = GetWindow(dlg, GW_OWNER);
        return TRUE;
    };
    // Sampled when Esc arrives, before EndDialog, since the owner is enabled again once the dialog
    // has ended.
    log_.atEnd = [&](HWND) { enabledDuring = IsWindowEnabled(owner); };
    EXPECT_EQ(rig.Run(TestDialogProc, owner), 20);
    EXPECT_EQ(dialogOwner, owner);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Ending the dialog must hand the activation back to the owner as well as enable it.
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
}

TEST_F(DialogTest, EndDialogInInitDialogEndsItUnshown) {
    DialogRig rig(Form());
    log_.onInit = [](HWND dlg) {
        EndDialog(dlg, 7);
        return TRUE;
    };
    // The value given to EndDialog comes back although the dialog did not become visible, and no
    // object may be left over from it.
    EXPECT_EQ(rig.Run(TestDialogProc), 7);
    EXPECT_FALSE(log_.shown);
    EXPECT_TRUE(rig.system().LiveObjects().empty());
}

TEST_F(DialogTest, MissingTemplateOrControlClassGivesMinusOne) {
    {
        DialogRig rig(Form());
        // The module's one template has the id 300, so 999 finds nothing.
        EXPECT_EQ(DialogBox(rig.instance(), MAKEINTRESOURCE(999), 0, TestDialogProc), -1);
    }
    DialogLayout bad = Form();
    // The unknown class is the last item, so the controls before it already exist when creation
    // fails. The check for live objects proves that they and the dialog are removed again.
    bad.items.push_back({0, 0, 10, 10, 7, 0, "NoSuchClass", ""});
    DialogRig broken(bad);
    EXPECT_EQ(broken.Run(TestDialogProc), -1);
    EXPECT_TRUE(broken.system().LiveObjects().empty());
}

TEST_F(DialogTest, CutTemplatesAreRefusedWithoutReadingPastThem) {
    std::vector<BYTE> whole = TemplateBytes(Form());
    // Tries each shorter length, from no bytes at all to one byte less than the whole. Even the
    // last byte, the zero length of the final item's creation data, must be present for the
    // template to be accepted.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        DialogRig rig(std::vector<BYTE>(whole.begin(), whole.begin() + size), "");
        EXPECT_EQ(rig.Run(TestDialogProc), -1) << size << " bytes";
    }
}

TEST_F(DialogTest, MessageFilterSeesEveryMessageFirstAndCanSkipIt) {
    DialogRig rig(Form(), "key Esc; key Enter");
    // With Esc swallowed, the dialog stays open until Enter presses OK. Without the filter's
    // effect the result would be 20.
    log_.swallowEscape = true;
    SetWindowsHook(WH_MSGFILTER, RecordingFilter);
    EXPECT_EQ(rig.Run(TestDialogProc), 10) << "Esc was skipped, Enter pressed OK";
    UnhookWindowsHook(WH_MSGFILTER, RecordingFilter);
    // Without this check an unused filter would pass the loop below, as there would be no code to
    // compare.
    ASSERT_FALSE(log_.filterCodes.empty());
    for (int code : log_.filterCodes) EXPECT_EQ(code, MSGF_DIALOGBOX);
    EXPECT_NE(std::find(log_.filtered.begin(), log_.filtered.end(), WM_KEYDOWN),
              log_.filtered.end());
}

TEST_F(DialogTest, ItemFunctionsReadAndWriteControls) {
    DialogRig rig(Form(), "key Esc");
    log_.onInit = [&](HWND dlg) {
        // The control holds the text "-42". The value is read back as an unsigned number, so it is
        // narrowed to 16 bits with a sign before the comparison.
        SetDlgItemInt(dlg, 101, static_cast<UINT>(-42), TRUE);
        BOOL ok = FALSE;
        EXPECT_EQ(static_cast<int16_t>(GetDlgItemInt(dlg, 101, &ok, TRUE)), -42);
        EXPECT_TRUE(ok);
        // The letter after the digits makes the text no number, and the call must report that
        // through ok.
        SetDlgItemText(dlg, 101, "12x");
        GetDlgItemInt(dlg, 101, &ok, FALSE);
        EXPECT_FALSE(ok);
        // Four bytes hold three characters and the closing zero; the returned length leaves the
        // zero out.
        char text[4];
        EXPECT_EQ(GetDlgItemText(dlg, 101, text, sizeof text), 3);
        EXPECT_STREQ(text, "12x");
        EXPECT_EQ(GetDlgItemText(dlg, 555, text, sizeof text), 0);
        CheckDlgButton(dlg, 102, 1);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 1u);
        // Cancel is the last tab stop, so the search goes round to the start and passes the label,
        // which has no tab stop.
        EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDCANCEL), FALSE), GetDlgItem(dlg, 101));
        // OK opens its group, so the one before it is the last of the same group, Cancel, and not
        // the check box above.
        EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IDOK), TRUE), GetDlgItem(dlg, IDCANCEL));
        RECT r{4, 8, 8, 16};
        MapDialogRect(dlg, &r);
        // The dialog's font has base units 7 x 13: 4 * 7 / 4 = 7 across and 16 * 13 / 8 = 26 down.
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.bottom, 26);
        // A nonzero lParam says that wParam is the window to focus, not a direction.
        SendMessage(dlg, WM_NEXTDLGCTL, GetDlgItem(dlg, 109), 1);
        EXPECT_EQ(IdOf(GetFocus()), 109);
        return FALSE;
    };
    rig.Run(TestDialogProc);
    // These are the base units of the system font, 8 x 16, which differ from the 7 x 13 of the
    // dialog's own font.
    EXPECT_EQ(GetDialogBaseUnits(), static_cast<DWORD>(MAKELONG(8, 16)));
}

// The configure dialog's layout in "Helv": check boxes, a group box over its controls.
TEST_F(DialogTest, SnapshotOfAnOptionsDialog) {
    DialogLayout d;
    d.style |= WS_VISIBLE;
    d.x = 118, d.y = 93, d.cx = 189, d.cy = 79;
    d.face = "Helv";
    d.caption = "Options";
    d.items = {
        {116, 6, 67, 16, IDOK, BS_DEFPUSHBUTTON | WS_GROUP, "BUTTON", "OK"},
        {116, 25, 67, 16, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "Cancel"},
        {5, 46, 179, 30, 0xFFFF, BS_GROUPBOX, "BUTTON", "Password Options"},
        {115, 55, 66, 16, 101, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, "BUTTON",
         "&Set Password..."},
        {9, 59, 101, 10, 100, BS_AUTOCHECKBOX | WS_TABSTOP, "BUTTON", "&Password Protected"},
        {9, 18, 77, 12, 103, BS_CHECKBOX | WS_TABSTOP, "BUTTON", "&Clear Screen First"},
    };
    std::string snapshot = PicturePath("dialog_options");
    DialogRig rig(d, "snapshot " + snapshot + "; key Esc");
    // Returning FALSE keeps the dialog manager from setting a first focus, and the check mark is
    // set so that the picture shows one checked box and one empty box.
    log_.onInit = [](HWND dlg) {
        CheckDlgButton(dlg, 103, 1);
        return FALSE;
    };
    EXPECT_EQ(rig.Run(TestDialogProc), 20);
    EXPECT_TRUE(SnapshotMatchesGolden(snapshot, "tests/user/golden/dialog_options.png"));
}

// The test form with the focus moved twice by Tab.
TEST_F(DialogTest, SnapshotOfATestDialog) {
    std::string snapshot = PicturePath("dialog_form");
    // Two Tabs move the focus from the field over the check box to OK. The picture is taken before
    // Esc closes the dialog.
    DialogRig rig(Form(), "key Tab; key Tab; snapshot " + snapshot + "; key Esc");
    rig.Run(TestDialogProc);
    EXPECT_TRUE(SnapshotMatchesGolden(snapshot, "tests/user/golden/dialog_form.png"));
}

}  // namespace
