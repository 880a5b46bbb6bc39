// The single-line edit control: typing, selection, the limit, password fields and the
// notifications, through real keys in a dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user/dialog_rig.h"
#include "windows.h"

using namespace w16test;

namespace {

// The dialog procedure fills this record and the test bodies read it once Run is over, since a
// plain callback can carry no captured state. The limit goes the other way: a test sets it before
// Run and the procedure hands it to the field in WM_INITDIALOG.
struct EditLog {
    std::vector<WORD> notes;  // notification codes of field 101
    std::string text;         // the field's text when the dialog ended
    // EM_GETSEL's packed answer, start in the low word and end in the high word: MAKELONG(0, 3) is
    // the first three characters, MAKELONG(3, 3) a bare caret after the third.
    DWORD selection = 0;
    WORD limit = 5;
} elog;

BOOL CALLBACK EditDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessage(dlg, 101, EM_LIMITTEXT, elog.limit, 0);
            // Whatever the field sent before this point is dropped, so the log starts with the
            // focus that the dialog gives the field after the TRUE below.
            elog.notes.clear();
            return TRUE;
        case WM_COMMAND:
            // In the 16-bit layout wParam is the control's id alone and the notification code is
            // the high word of lParam.
            if (wParam == 101)
                elog.notes.push_back(HIWORD(lParam));
            if (wParam == IDOK || wParam == IDCANCEL) {
                char text[64];
                // Text and selection are read before EndDialog, while the field is still there to
                // ask.
                GetDlgItemText(dlg, 101, text, sizeof text);
                elog.text = text;
                elog.selection = static_cast<DWORD>(SendDlgItemMessage(dlg, 101, EM_GETSEL, 0, 0));
                EndDialog(dlg, wParam);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// The OK button is the default, so Enter typed in the field ends the dialog. With two tab stops, a
// second Tab returns to the field.
DialogLayout Field(DWORD style) {
    DialogLayout d;
    d.items = {
        {4, 4, 80, 12, 101, static_cast<DWORD>(style | WS_BORDER | WS_TABSTOP), "EDIT", ""},
        {4, 30, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "BUTTON", "OK"},
    };
    return d;
}

class EditTest : public ::testing::Test {
  protected:
    void SetUp() override { elog = EditLog{}; }
};

TEST_F(EditTest, TypingEditingAndSelecting) {
    struct Case {
        const char* script;
        const char* text;
        DWORD selection;
    };
    // In the fourth row the caret stands at 4 after abcd, two shift+Left select 2 to 4, and X
    // replaces both characters, which gives abX with the caret at 3.
    const Case cases[] = {
        {"type abc; key Enter", "abc", MAKELONG(3, 3)},
        {"type abc; key Left; key Backspace; key Enter", "ac", MAKELONG(1, 1)},
        {"type abc; key Home; key Delete; key End; type d; key Enter", "bcd", MAKELONG(3, 3)},
        {"type abcd; key shift+Left; key shift+Left; type X; key Enter", "abX", MAKELONG(3, 3)},
        {"type abc; key shift+Home; key Enter", "abc", MAKELONG(0, 3)},
        {"type ABc; key Tab; key Tab; type z; key Enter", "z",
         MAKELONG(1, 1)},  // Tab back selects all
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each row needs its own reset; otherwise a dialog
        // that recorded nothing would be judged by the row before.
        elog = EditLog{};
        DialogRig rig(Field(0), c.script);
        rig.Run(EditDialogProc);
        EXPECT_EQ(elog.text, c.text) << c.script;
        EXPECT_EQ(elog.selection, c.selection) << c.script;
    }
}

TEST_F(EditTest, LimitRefusesLongerEntriesWithABeepAndMaxText) {
    DialogRig rig(Field(0), "type abcdefg; key Enter");
    rig.Run(EditDialogProc);
    EXPECT_EQ(elog.text, "abcde");
    // With the default limit of 5, a to e go in, and f and g are refused with one notification
    // each.
    EXPECT_EQ(std::count(elog.notes.begin(), elog.notes.end(), EN_MAXTEXT), 2);
    std::string trace = rig.Trace();
    EXPECT_NE(trace.find("message beep 0"), std::string::npos) << trace;
}

// Characters beyond ASCII are typed in Windows-1252; one that the set lacks is refused
// with a beep, not dropped unseen.
TEST_F(EditTest, TypesWindows1252AndRefusesWhatItLacksWithABeep) {
    // Well above the five characters typed, so a beep could come only from the character set and
    // not from the limit.
    elog.limit = 20;
    {
        // The script is UTF-8, and the field must hold one byte per character: C3 A9 becomes E9,
        // E2 82 AC becomes 80. The digit 1 is written as \x31 because a plain 1 would be taken
        // into the hex escape before it.
        DialogRig rig(Field(ES_PASSWORD), "type p\xC3\xA9\xE2\x82\xAC\x31\xC3\xBC; key Enter");
        rig.Run(EditDialogProc);
        EXPECT_EQ(elog.text, "p\xE9\x80\x31\xFC");  // pé€1ü
        EXPECT_EQ(rig.Trace().find("message beep"), std::string::npos) << rig.Trace();
    }
    DialogRig rig(Field(0), "type a\xCE\xA9\x62; key Enter");  // a, Greek capital omega, b
    rig.Run(EditDialogProc);
    EXPECT_EQ(elog.text, "ab");
    EXPECT_NE(rig.Trace().find("message beep 0"), std::string::npos) << rig.Trace();
}

TEST_F(EditTest, NotificationsComeInTheSystemsOrder) {
    DialogRig rig(Field(0), "type a; key Tab; key Enter");
    rig.Run(EditDialogProc);
    // The focus came with the dialog; a typed character updates then changes; Tab leaves.
    std::vector<WORD> expected{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS};
    // Comparing the whole vector also rules out extra notifications, such as a second EN_CHANGE.
    EXPECT_EQ(elog.notes, expected);
}

TEST_F(EditTest, PasswordFieldShowsStarsAndKeepsTheTextOutOfTheTrace) {
    DialogRig rig(Field(ES_PASSWORD), "type Secret1; key Enter");
    rig.Run(EditDialogProc);
    EXPECT_EQ(elog.text, "Secre") << "the real text, cut at the limit of 5";
    std::string trace = rig.Trace();
    // The script's full word contains this prefix too, so one search covers both the typed and the
    // stored text.
    EXPECT_EQ(trace.find("Secre"), std::string::npos) << trace;
}

TEST_F(EditTest, PasswordFieldDrawsOneStarPerCharacter) {
    DialogLayout d;
    d.items = {
        {4, 4, 80, 12, 101, ES_PASSWORD | WS_BORDER | WS_TABSTOP, "EDIT", "ab"},
        {4, 20, 80, 12, 102, WS_BORDER | WS_TABSTOP, "EDIT", "**"},
        {4, 40, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "BUTTON", "OK"},
    };
    DialogRig rig(d, "key Enter");
    // Static, because a lambda that becomes a plain callback cannot capture. The -1 makes the test
    // fail if the comparison never ran.
    static int differing = -1, inked = 0;
    rig.Run([](HWND dlg, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            // With the focus on the button, neither field has a caret or selection to upset the
            // comparison; FALSE keeps the dialog from moving the focus again.
            SetFocus(GetDlgItem(dlg, IDOK));
            return FALSE;
        }
        if (message != WM_COMMAND || wParam != IDOK)
            return FALSE;
        HWND password = GetDlgItem(dlg, 101), plain = GetDlgItem(dlg, 102);
        HDC a = GetDC(password), b = GetDC(plain);
        RECT r;
        GetClientRect(password, &r);
        differing = 0;
        for (int y = 0; y < r.bottom; ++y) {
            for (int x = 0; x < r.right; ++x) {
                COLORREF pa = GetPixel(a, x, y);
                differing += pa != GetPixel(b, x, y);
                // Two blank fields would also match, so black pixels are counted as proof of
                // drawing.
                inked += pa == RGB(0, 0, 0);
            }
        }
        ReleaseDC(password, a);
        ReleaseDC(plain, b);
        EndDialog(dlg, 1);
        return TRUE;
    });
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 0) << "the stars are drawn";
}

TEST_F(EditTest, SetTextNotifiesAndReplaceSelKeepsTheLimit) {
    DialogRig rig(Field(0), "key Enter");
    elog.limit = 4;
    static std::vector<WORD>* notes = &elog.notes;
    auto proc = [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            // Runs first, so that the limit is set and the log is empty before SetWindowText is
            // watched.
            BOOL r = EditDialogProc(dlg, message, wParam, lParam);
            HWND field = GetDlgItem(dlg, 101);
            SetWindowText(field, "xy");
            EXPECT_EQ(*notes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
            SendMessage(field, EM_SETSEL, 0, MAKELPARAM(1, 1));
            // The caret is between x and y and the limit of 4 leaves room for two characters: 12
            // goes in, 345 is cut off, and the result is x12y.
            SendMessage(field, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("12345"));
            EXPECT_EQ(GetWindowTextLength(field), 4);
            EXPECT_EQ(notes->back(), EN_MAXTEXT);
            EnableWindow(field, FALSE);
            SendMessage(field, WM_CHAR, 'q', 0);
            EXPECT_EQ(GetWindowTextLength(field), 4) << "a disabled field takes no typing";
            EnableWindow(field, TRUE);
            return r;
        }
        return EditDialogProc(dlg, message, wParam, lParam);
    };
    rig.Run(proc);
    EXPECT_EQ(elog.text, "x12y");
}

TEST_F(EditTest, MouseSelectsText) {
    DialogRig rig(Field(0), "key Enter");
    auto proc = [](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            EditDialogProc(dlg, message, wParam, lParam);
            HWND field = GetDlgItem(dlg, 101);
            SetWindowText(field, "abcd");
            // The press lands at the left edge, before a, and the drag ends far right of d, so the
            // selection must stop at the text's end, 4.
            SendMessage(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
            SendMessage(field, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
            SendMessage(field, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
            EXPECT_EQ(SendMessage(field, EM_GETSEL, 0, 0), MAKELONG(0, 4));
            return FALSE;
        }
        return EditDialogProc(dlg, message, wParam, lParam);
    };
    rig.Run(proc);
}

}  // namespace
