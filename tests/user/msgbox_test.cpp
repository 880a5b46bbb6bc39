// Message boxes: sized to their text, centred, their buttons and keys, the trace.
#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "user/dialog_rig.h"
#include "windows.h"

using namespace w16test;

namespace {

// Runs MessageBox under a DialogRig whose script supplies the keys, so the rig must exist before
// the call, which returns only once a key has ended the box. The first test also hooks the box's
// message loop and stores its geometry in the shared `seen`, which the assertions read after the
// box has gone. The picture tests have the script take a snapshot while the box is up and compare
// it with a golden image afterwards.
struct Seen {
    RECT window{};
    RECT textClient{};
    RECT textNeeds{};
    // Filter codes are not negative, so -1 marks that nothing has been recorded yet.
    int filterCode = -1;
} seen;

// Looks at the box the first time its loop offers a message.
LRESULT CALLBACK InspectBox(int code, WPARAM, LPARAM lParam) {
    if (seen.filterCode != -1)
        return 0;
    seen.filterCode = code;
    HWND box = GetActiveWindow();
    GetWindowRect(box, &seen.window);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[16], text[512];
        GetClassName(c, name, sizeof name);
        // Statics without text are passed over, so that only the message's own control is
        // measured.
        if (std::string(name) != "STATIC" || GetWindowText(c, text, sizeof text) == 0)
            continue;
        GetClientRect(c, &seen.textClient);
        HDC hdc = GetDC(c);
        // WM_GETFONT returns 0 for a control that uses the system font, and measuring with another
        // font would give the wrong extent.
        HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0))
                                            ?: GetStockObject(SYSTEM_FONT));
        // DT_CALCRECT with DT_WORDBREAK wraps at the width passed in and extends the bottom; the
        // right edge grows only if one word is wider than that. Starting from the client rectangle
        // thus makes both overflows visible.
        seen.textNeeds = seen.textClient;
        DrawText(hdc, text, -1, &seen.textNeeds,
                 DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
        SelectObject(hdc, old);
        ReleaseDC(c, hdc);
    }
    // Zero leaves the message to the box, so the scripted Enter still reaches it.
    return 0;
}

const char kText[] =
    "Incorrect password;\n\nCheck your screen saver password and try again. This sentence "
    "is long enough that it has to wrap onto a second line of the box.";

TEST(MessageBoxTest, SizedToItsTextCentredAndTraced) {
    seen = Seen{};
    std::string snapshot = PicturePath("message_box");
    DialogRig rig(DialogLayout{}, "snapshot " + snapshot + "; key Enter");
    SetWindowsHook(WH_MSGFILTER, InspectBox);
    EXPECT_EQ(MessageBox(0, kText, "Change Password", MB_OK | MB_ICONHAND), IDOK);
    UnhookWindowsHook(WH_MSGFILTER, InspectBox);
    EXPECT_EQ(seen.filterCode, MSGF_MESSAGEBOX);
    EXPECT_LE(seen.textNeeds.right, seen.textClient.right) << "no text is clipped";
    EXPECT_LE(seen.textNeeds.bottom, seen.textClient.bottom) << "no text is clipped";
    // The first line, the blank one and a sentence wrapped over two make four lines, 64 pixels at
    // 16 each.
    EXPECT_GE(seen.textNeeds.bottom, 4 * 16) << "the blank line shows";
    // The centre of a 640 by 480 screen; the tolerance of 1 absorbs the halving of odd sums.
    EXPECT_NEAR((seen.window.left + seen.window.right) / 2, 320, 1);
    EXPECT_NEAR((seen.window.top + seen.window.bottom) / 2, 240, 1);
    std::string trace = rig.Trace();
    // The trace shows line breaks escaped, as a backslash and an n.
    EXPECT_NE(trace.find("message box \"Change Password\" \"Incorrect password;\\n\\nCheck"),
              std::string::npos)
        << trace;
    EXPECT_TRUE(rig.system().LiveObjects().empty());
    EXPECT_TRUE(SnapshotMatchesGolden(snapshot, "tests/user/golden/message_box.png"));
}

TEST(MessageBoxTest, ButtonsAndKeys) {
    struct Case {
        UINT style;
        const char* script;
        int result;
    };
    const Case cases[] = {
        {MB_OK, "key Esc", IDOK},
        {MB_OKCANCEL, "key Esc", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "key Enter", IDCANCEL},
        {MB_YESNO, "key Esc; key alt+f4; key n", IDNO},  // neither Esc nor Close ends it
        {MB_YESNOCANCEL | MB_ICONQUESTION, "key Tab; key Space", IDNO},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, "key alt+r", IDRETRY},
    };
    for (const Case& c : cases) {
        DialogRig rig(DialogLayout{}, c.script);
        EXPECT_EQ(MessageBox(0, "Text", "Caption", c.style), c.result) << c.script;
    }
}

// The buttons and icons of each kind of box, and the default button's frame, as a person
// sees them.
struct LookCase {
    const char* name;
    UINT style;
    int result;  // the default button's, which Enter chooses
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxLookTest : public testing::TestWithParam<LookCase> {};

TEST_P(MessageBoxLookTest, LooksAsItsGoldenPicture) {
    const LookCase& c = GetParam();
    std::string snapshot = PicturePath(std::string("message_box_") + c.name);
    DialogRig rig(DialogLayout{}, "snapshot " + snapshot + "; key Enter");
    EXPECT_EQ(
        MessageBox(0, "Do you want to keep the changes to the screen saver?", "Grallix", c.style),
        c.result);
    EXPECT_TRUE(SnapshotMatchesGolden(
        snapshot, std::string("tests/user/golden/message_box_") + c.name + ".png"));
}

// Each name becomes part of a test name and of the picture's file name, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxLookTest,
    testing::Values(LookCase{"ok_cancel_exclamation", MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},
                    LookCase{"yes_no_cancel_question",
                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
                    LookCase{"abort_retry_ignore_asterisk",
                             MB_ABORTRETRYIGNORE | MB_ICONASTERISK | MB_DEFBUTTON3, IDIGNORE},
                    LookCase{"yes_no", MB_YESNO, IDYES},
                    LookCase{"retry_cancel_hand", MB_RETRYCANCEL | MB_ICONHAND, IDRETRY}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
