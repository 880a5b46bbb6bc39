// Buttons: clicks by the mouse, check marks of plain and automatic check boxes, group
// boxes passing the mouse on, and BN_CLICKED.
#include <gtest/gtest.h>

#include <vector>

#include "user/dialog_rig.h"
#include "windows.h"

using namespace w16test;

namespace {

// Ids of the buttons clicked, in order. It is a global because a dialog procedure is a plain
// function with no place for test data, so each test clears it before the run it checks.
std::vector<WORD> clicks;

// The shared base of the dialog procedures below, which look at a message first and then pass it
// on here. It records each click and ends the dialog on Cancel. TRUE for WM_INITDIALOG leaves the
// first focus to the dialog manager.
BOOL CALLBACK ButtonDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // In the 16-bit form of WM_COMMAND, wParam is the control's id, and lParam holds its window in
    // the low word and the notification code in the high word.
    if (message == WM_COMMAND && HIWORD(lParam) == BN_CLICKED) {
        clicks.push_back(wParam);
        EXPECT_EQ(static_cast<HWND>(LOWORD(lParam)), GetDlgItem(dlg, wParam));
        if (wParam == IDCANCEL)
            EndDialog(dlg, 0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

DialogLayout Boxes() {
    DialogLayout d;
    // The group box comes first and its rectangle encloses both check boxes, so a click on either
    // of them also lies inside the group box.
    d.items = {
        {4, 4, 150, 40, 0xFFFF, BS_GROUPBOX, "BUTTON", "Options"},
        {8, 14, 80, 10, 100, BS_AUTOCHECKBOX | WS_TABSTOP, "BUTTON", "&Auto"},
        {8, 28, 80, 10, 103, BS_CHECKBOX | WS_TABSTOP, "BUTTON", "&Plain"},
        {4, 56, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "BUTTON", "Cancel"},
    };
    return d;
}

// A left click at the centre of a control, through the input the driver delivers.
std::string ClickOn(HWND control) {
    // Only builds script text and clicks nothing itself. GetWindowRect gives screen coordinates,
    // which are what the script's move command takes here. The control must exist when this is
    // called.
    RECT r;
    GetWindowRect(control, &r);
    return "move " + std::to_string((r.left + r.right) / 2) + " " +
           std::to_string((r.top + r.bottom) / 2) + "; click";
}

// The script that clicks Auto, Plain, Auto and Cancel of Boxes(). The controls' places are
// known once the dialog exists: a first run finds them, writing the script into the string
// its WM_INITDIALOG is given.
std::string ClickScriptForBoxes() {
    std::string script;
    DialogRig probe(Boxes(), "key Esc");
    auto record = [](HWND dlg, UINT message, WPARAM, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            *reinterpret_cast<std::string*>(lParam) =
                ClickOn(GetDlgItem(dlg, 100)) + "; wait 600; " + ClickOn(GetDlgItem(dlg, 103)) +
                "; wait 600; " + ClickOn(GetDlgItem(dlg, 100)) + "; wait 600; " +
                ClickOn(GetDlgItem(dlg, IDCANCEL));
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    };
    probe.Run(record, 0, reinterpret_cast<LPARAM>(&script));
    return script;
}

TEST(ButtonTest, ClicksToggleOnlyAutomaticCheckBoxesAndAlwaysNotify) {
    clicks.clear();
    DialogRig rig(Boxes(), ClickScriptForBoxes());
    // The dialog's result is the check marks it has at Cancel: Auto's in bit 0, Plain's in
    // bit 1 (the last EndDialog gives the result).
    auto proc = [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND && wParam == IDCANCEL) {
            int marks = IsDlgButtonChecked(dlg, 100) | IsDlgButtonChecked(dlg, 103) << 1;
            BOOL handled = ButtonDialogProc(dlg, message, wParam, lParam);
            EndDialog(dlg, marks);
            return handled;
        }
        return ButtonDialogProc(dlg, message, wParam, lParam);
    };
    int marks = rig.Run(proc);
    EXPECT_EQ(clicks, (std::vector<WORD>{100, 103, 100, IDCANCEL}));
    EXPECT_EQ(marks & 1, 0) << "clicked twice";
    EXPECT_EQ(marks & 2, 0) << "a plain check box keeps its mark until the program sets it";
}

TEST(ButtonTest, CheckStateAndPressedState) {
    DialogRig rig(Boxes(), "key Esc");
    auto proc = [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            HWND plain = GetDlgItem(dlg, 103);
            for (int id : {100, 103}) {
                // The value 2 asks for the third state; both kinds of box must take it as a plain
                // check mark, 1.
                SendDlgItemMessage(dlg, id, BM_SETCHECK, 2, 0);
                EXPECT_EQ(IsDlgButtonChecked(dlg, id), 1u) << "a two-state box has no third state";
            }
            SendMessage(plain, BM_SETCHECK, 0, 0);
            SendMessage(plain, BM_SETCHECK, 1, 0);
            EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);
            SendMessage(plain, BM_SETSTATE, TRUE, 0);
            // Bit 4 of the state is the pressed look, which is separate from the check mark. The
            // mask leaves the other bits out of the comparison.
            EXPECT_EQ(SendMessage(plain, BM_GETSTATE, 0, 0) & 4, 4);
            EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDCANCEL), BM_GETCHECK, 0, 0), 0)
                << "push buttons have no check";
            // The group box, found by its id 0xFFFF, must answer the dialog manager as a static
            // control does, although its class is BUTTON.
            EXPECT_EQ(SendMessage(GetDlgItem(dlg, 0xFFFF), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
            return TRUE;
        }
        return ButtonDialogProc(dlg, message, wParam, lParam);
    };
    clicks.clear();
    rig.Run(proc);
}

TEST(ButtonTest, AutomaticRadioButtonsCheckOneOfTheirGroup) {
    DialogLayout d;
    d.items = {
        {4, 4, 60, 10, 201, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "BUTTON", "&One"},
        {4, 16, 60, 10, 202, BS_AUTORADIOBUTTON, "BUTTON", "&Two"},
        {4, 28, 60, 10, 203, BS_AUTORADIOBUTTON | WS_VISIBLE, "BUTTON", "T&hree"},
        {4, 56, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, "BUTTON", "Cancel"},
    };
    DialogRig rig(d, "key alt+h; key alt+o; key alt+t; key Esc");
    // Three hides itself once its mnemonic has checked it: a hidden member of the group is
    // cleared all the same. The dialog's result is the check marks at Cancel, One's in bit 0.
    auto proc = [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_COMMAND && wParam == 203)
            ShowWindow(GetDlgItem(dlg, 203), SW_HIDE);
        if (message == WM_COMMAND && wParam == IDCANCEL) {
            int marks = 0;
            for (int i = 0; i < 3; ++i) marks |= IsDlgButtonChecked(dlg, 201 + i) << i;
            BOOL handled = ButtonDialogProc(dlg, message, wParam, lParam);
            EndDialog(dlg, marks);
            return handled;
        }
        return ButtonDialogProc(dlg, message, wParam, lParam);
    };
    clicks.clear();
    int marks = rig.Run(proc);
    EXPECT_EQ(clicks, (std::vector<WORD>{203, 201, 202, IDCANCEL}));
    EXPECT_EQ(marks & 1, 0);
    EXPECT_EQ(marks & 2, 2);
    EXPECT_EQ(marks & 4, 0) << "cleared when Two was checked";
}

}  // namespace
