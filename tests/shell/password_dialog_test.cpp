// The program's dialogs as the dialog manager lays them out: no control's text is cut by
// its control or by the dialog; the answers of the password prompt and the
// incorrect-password box to each system command, including those no key sends (the keys
// that do send theirs are typed in tests/scenario/password_prompt_test.cpp); and the
// dialogs as windows of the desktop: dragged by the caption, closed by the window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_state.h"
#include "saver/cc.h"
#include "shell/globals.h"
#include "shell/password.h"
#include "shell/skeleton.h"
#include "support/fake_driver.h"
#include "support/test_system.h"
#include "system.h"
#include "windows.h"

namespace {

class ProgramDialogTest : public testing::Test {
  protected:
    ProgramDialogTest() {
        w16::Settings settings = w16test::TestSettings(dir_.path());
        settings.runtimeDir = dir_.path();
        system_ =
            std::make_unique<w16::System>(std::move(settings), w16test::FakeDriver::Maker(driver_));
        instance_ = w16::kernel::TheKernel().modules().Load(w16ApplicationModule);
    }
    ~ProgramDialogTest() override { system_->SkipExitReport(); }

    HINSTANCE instance() const { return instance_; }
    w16test::FakeDriver& driver() { return *driver_; }

    // Opens dialog `id` with a procedure that measures every control's text at
    // WM_INITDIALOG and ends the dialog at once.
    std::vector<std::string> Clipped(WORD id) {
        clipped_.clear();
        current_ = this;
        EXPECT_EQ(DialogBox(instance_, MAKEINTRESOURCE(id), 0, MeasureProc), 0) << id;
        current_ = nullptr;
        return clipped_;
    }

  private:
    static BOOL CALLBACK MeasureProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_INITDIALOG)
            return FALSE;
        for (HWND h = GetWindow(hDlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            current_->Measure(hDlg, h);
        }
        EndDialog(hDlg, 0);
        return TRUE;
    }

    // The room for a control's text: its client area within the dialog's, less the
    // frame of a push button or the box of a check box.
    void Measure(HWND hDlg, HWND h) {
        char text[256];
        char cls[32];
        if (!GetWindowText(h, text, sizeof text))
            return;
        GetClassName(h, cls, sizeof cls);
        LONG style = GetWindowLong(h, GWL_STYLE);
        RECT room, dialog;
        GetClientRect(h, &room);
        GetClientRect(hDlg, &dialog);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        ScreenToClient(hDlg, &origin);
        // Only the part inside the dialog shows.
        room.right = std::min<int>(room.right, dialog.right - origin.x);
        room.bottom = std::min<int>(room.bottom, dialog.bottom - origin.y);
        UINT format = DT_CALCRECT | DT_WORDBREAK;
        if (lstrcmpi(cls, "button") == 0) {
            format = DT_CALCRECT | DT_SINGLELINE;
            BYTE type = LOBYTE(LOWORD(style)) & 0x0F;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
                room.right -= 16;
            else if (type == BS_GROUPBOX)
                room.right -= 16;
            else
                room.right -= 6;
        }
        HDC hdc = GetDC(h);
        HFONT font = (HFONT)SendMessage(h, WM_GETFONT, 0, 0);
        HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
        RECT need{0, 0, room.right, 0};
        DrawText(hdc, text, -1, &need, format);
        if (old)
            SelectObject(hdc, old);
        ReleaseDC(h, hdc);
        if (need.right > room.right || need.bottom > room.bottom) {
            clipped_.push_back(std::string(text) + ": needs " + std::to_string(need.right) + " x " +
                               std::to_string(need.bottom) + ", has " + std::to_string(room.right) +
                               " x " + std::to_string(room.bottom));
        }
    }

    w16test::TempDir dir_;
    w16test::FakeDriver* driver_ = nullptr;
    std::unique_ptr<w16::System> system_;
    HINSTANCE instance_ = 0;
    std::vector<std::string> clipped_;
    static inline ProgramDialogTest* current_ = nullptr;
};

TEST_F(ProgramDialogTest, NoDialogCutsItsText) {
    for (WORD id : {2000, 2001, 2002, 2003}) {
        EXPECT_EQ(Clipped(id), std::vector<std::string>{}) << "dialog " << id;
    }
}

struct CommandCase {
    UINT command;
    BOOL promptRefuses;  // while no incorrect-password box runs
    BOOL boxRefuses;
};

// The program's own dialog procedures, opened in-process: a timer inspects the dialog
// once it runs, then Esc ends it.
class OpenDialogTest : public ProgramDialogTest {
  protected:
    OpenDialogTest() {
        lstrcpy(szName, "Grallix");
        lstrcpy(szAppName, "Screen Saver.Grallix");
        lstrcpy(szIsPassword, "PWProtected");
        lstrcpy(szIniFile, "control.ini");
        lstrcpy(szScreenSaver, "ScreenSaver");
        lstrcpy(szPassword, "Password");
        lstrcpy(szHelpFile, "control.hlp");
        hMainInstance = instance();
    }

    // Runs dialog `id` with `proc`; `inspect` sees the active dialog 100 ms after it opened,
    // and the keys (Esc unless others are given) come 100 ms later, one a millisecond.
    int Inspect(WORD id, DLGPROC proc, std::function<void(HWND)> inspect,
                std::vector<WORD> keys = {VK_ESCAPE}) {
        inspect_ = std::move(inspect);
        current_ = this;
        DWORD at = GetTickCount() + 200;
        for (WORD key : keys) driver().Key(key, at++);
        SetTimer(0, 0, 100, InspectTimer);
        inspected = false;
        int result = DialogBox(instance(), MAKEINTRESOURCE(id), 0, proc);
        current_ = nullptr;
        EXPECT_TRUE(inspected) << "the dialog did not run until the inspection";
        return result;
    }

    bool inspected = false;

    // Runs dialog `id` with `proc`, taking one step every 100 ms, each given the active
    // window and the time; the last step ends the dialog (with a key, say).
    using Step = std::function<void(HWND active, DWORD now)>;
    int RunSteps(WORD id, DLGPROC proc, std::vector<Step> steps) {
        steps_ = std::move(steps);
        taken_ = 0;
        current_ = this;
        driver().RunUntil(GetTickCount() + 100 * (steps_.size() + 10));
        SetTimer(0, 0, 100, StepTimer);
        int result = DialogBox(instance(), MAKEINTRESOURCE(id), 0, proc);
        current_ = nullptr;
        EXPECT_EQ(taken_, steps_.size()) << "the dialog ended before its last step";
        return result;
    }

  private:
    static LRESULT CALLBACK StepTimer(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
        OpenDialogTest& t = *current_;
        if (t.taken_ + 1 >= t.steps_.size())
            KillTimer(hWnd, idTimer);
        if (t.taken_ < t.steps_.size())
            t.steps_[t.taken_++](GetActiveWindow(), dwTime);
        return 0;
    }
    std::vector<Step> steps_;
    std::size_t taken_ = 0;

    static LRESULT CALLBACK InspectTimer(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
        KillTimer(hWnd, idTimer);
        current_->inspected = true;
        current_->inspect_(GetActiveWindow());
        return 0;
    }
    std::function<void(HWND)> inspect_;
    static inline OpenDialogTest* current_ = nullptr;
};

TEST_F(OpenDialogTest, PromptOpensCentredUnderTheDisplayNameWithCloseGreyed) {
    int result = Inspect(IDD_GETPASSWORD, DlgGetPassword, [](HWND hDlg) {
        RECT rc;
        GetWindowRect(hDlg, &rc);
        EXPECT_EQ(rc.left, 640 / 2 - (rc.right - rc.left) / 2);
        EXPECT_EQ(rc.top, 480 / 2 - (rc.bottom - rc.top) / 2);
        char caption[64] = {};
        GetWindowText(hDlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Grallix");
        EXPECT_TRUE(GetMenuState(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_TYPEDPW);
        EXPECT_EQ((HICON)SendDlgItemMessage(hDlg, IDC_PWICON, STM_GETICON, 0, 0),
                  LoadIcon(0, IDI_EXCLAMATION));
        EXPECT_EQ(LOWORD(SendMessage(hDlg, DM_GETDEFID, 0, 0)), IDOK);
    });
    EXPECT_EQ(result, 0) << "Esc refuses";
}

// The incorrect-password box: the display name as caption, the stop icon, and any
// command (here Enter) ends it with 1.
TEST_F(OpenDialogTest, IncorrectPasswordBoxShowsTheStopIconUnderTheDisplayName) {
    int result =
        Inspect(IDD_INVALIDPASSWORD, DlgInvalidPassword,
                [](HWND hDlg) {
                    char caption[64] = {};
                    GetWindowText(hDlg, caption, sizeof caption);
                    EXPECT_STREQ(caption, "Grallix");
                    EXPECT_EQ((HICON)SendDlgItemMessage(hDlg, IDC_PWICON, STM_GETICON, 0, 0),
                              LoadIcon(0, IDI_HAND));
                },
                {VK_RETURN});
    EXPECT_EQ(result, 1);
}

// The stored password is read at OK, not when the prompt opens.
TEST_F(OpenDialogTest, PromptComparesThePasswordStoredAtOK) {
    WritePrivateProfileString("ScreenSaver", "Password", "QQQ", "control.ini");
    int result =
        Inspect(IDD_GETPASSWORD, DlgGetPassword,
                [](HWND) {
                    char szNew[] = "new";
                    ConvertString(szNew);
                    WritePrivateProfileString("ScreenSaver", "Password", szNew, "control.ini");
                },
                {'N', 'E', 'W', VK_RETURN});
    EXPECT_EQ(result, 1);
}

// The window system's close request reaches the prompt as its Close command, which it
// refuses: the password typed after it still counts.
TEST_F(OpenDialogTest, PromptOutlastsACloseRequest) {
    char szStored[] = "new";
    ConvertString(szStored);
    WritePrivateProfileString("ScreenSaver", "Password", szStored, "control.ini");
    int result = Inspect(IDD_GETPASSWORD, DlgGetPassword,
                         [this](HWND) { driver().CloseRequest(GetTickCount() + 50); },
                         {'N', 'E', 'W', VK_RETURN});
    EXPECT_EQ(result, 1);
}

// Closing the change-password dialog from the window system is its Cancel: no password
// is written, and the configure dialog stays, active again, until its own Esc.
TEST_F(OpenDialogTest, CloseRequestCancelsTheChangePasswordDialogAndLeavesTheConfigureDialog) {
    WritePrivateProfileString("Screen Saver.Grallix", "PWProtected", "1", "control.ini");
    HWND hConfigure = 0, hChange = 0;
    int result = RunSteps(
        IDD_CONFIGURE, ScreenSaverConfigureDialog,
        {[&](HWND hActive, DWORD now) {
             hConfigure = hActive;
             driver().KeyDown(VK_MENU, now);
             driver().Key('S', now);
             driver().KeyUp(VK_MENU, now);
         },
         [&](HWND hActive, DWORD now) {
             hChange = hActive;
             EXPECT_EQ(GetWindow(hChange, GW_OWNER), hConfigure);
             driver().Queue(w16::display::InputEvent{.kind = w16::display::InputKind::CloseRequest,
                                                     .window = hChange},
                            now);
         },
         [&](HWND hActive, DWORD now) {
             EXPECT_FALSE(IsWindow(hChange));
             EXPECT_EQ(hActive, hConfigure);
             EXPECT_TRUE(IsWindowEnabled(hConfigure));
             driver().Key(VK_ESCAPE, now);
         }});
    EXPECT_EQ(result, 0);
    char stored[16] = "none";
    GetPrivateProfileString("ScreenSaver", "Password", "none", stored, sizeof stored,
                            "control.ini");
    EXPECT_STREQ(stored, "none");
}

// The configure dialog's caption dragged moves the dialog by the drag.
TEST_F(OpenDialogTest, CaptionDragMovesTheConfigureDialog) {
    RECT before{}, after{};
    int result = RunSteps(IDD_CONFIGURE, ScreenSaverConfigureDialog,
                          {[&](HWND hDlg, DWORD now) {
                               GetWindowRect(hDlg, &before);
                               int x = before.left + 60, y = before.top + 10;
                               driver().Move(x, y, now);
                               driver().Press(w16::display::MouseButton::Left, now);
                               driver().Move(x + 30, y + 40, now);
                               driver().Move(x - 20, y + 50, now);
                               driver().Release(w16::display::MouseButton::Left, now);
                           },
                           [&](HWND hDlg, DWORD now) {
                               GetWindowRect(hDlg, &after);
                               driver().Key(VK_ESCAPE, now);
                           }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(after.left - before.left, -20);
    EXPECT_EQ(after.top - before.top, 50);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

// The help key hook, called as the dialog loop calls it, with a message of the open
// change-password dialog: F1 on a field becomes the help message to the dialog itself.
TEST_F(OpenDialogTest, HelpHookTurnsF1IntoTheHelpMessageToTheDialog) {
    MyHelpMessage = RegisterWindowMessage(szAppName);
    Inspect(IDD_CHANGEPASSWORD, DlgChangePassword, [](HWND hDlg) {
        HWND hField = GetDlgItem(hDlg, IDC_NEWPW);
        MSG msg{hField, WM_KEYDOWN, VK_F1, 0x003B0001, GetTickCount(), {0, 0}};
        MSG posted;
        EXPECT_EQ(HelpMessageFilterHookFunction(MSGF_DIALOGBOX, 0, (LPARAM)&msg), 1);
        ASSERT_TRUE(PeekMessage(&posted, 0, MyHelpMessage, MyHelpMessage, PM_REMOVE));
        EXPECT_EQ(posted.hwnd, hDlg);
        EXPECT_EQ(posted.wParam, 0);
        EXPECT_EQ(posted.lParam, 0);

        msg.hwnd = hDlg;  // the dialog's own key: the dialog again
        EXPECT_EQ(HelpMessageFilterHookFunction(MSGF_DIALOGBOX, 0, (LPARAM)&msg), 1);
        ASSERT_TRUE(PeekMessage(&posted, 0, MyHelpMessage, MyHelpMessage, PM_REMOVE));
        EXPECT_EQ(posted.hwnd, hDlg);

        // Passed on, nothing posted: a key-up, another key, a key without a window; and
        // a menu's loop gets 0.
        MSG passed[] = {{hField, WM_KEYUP, VK_F1, 0},
                        {hField, WM_KEYDOWN, VK_F2, 0},
                        {0, WM_KEYDOWN, VK_F1, 0}};
        for (MSG& m : passed) {
            EXPECT_EQ(HelpMessageFilterHookFunction(MSGF_DIALOGBOX, 0, (LPARAM)&m), 0);
        }
        msg.hwnd = hField;
        EXPECT_EQ(HelpMessageFilterHookFunction(MSGF_MENU, 0, (LPARAM)&msg), 0);
        EXPECT_FALSE(PeekMessage(&posted, 0, MyHelpMessage, MyHelpMessage, PM_REMOVE));
    });
    MyHelpMessage = 0;
}

struct ModeCase {
    const char* stored;  // the Password value in control.ini, or null for none
    BOOL oldOpen;        // the old field and its label
    BOOL newOpen;        // the new and retyped fields and their labels
    BOOL okEnabled;
    WORD defaultId;
    int focusId;
};

TEST_F(OpenDialogTest, ChangePasswordOpensInTheModeOfTheStoredPassword) {
    const ModeCase cases[] = {
        {nullptr, FALSE, TRUE, FALSE, IDCANCEL, IDC_NEWPW},
        {"", FALSE, TRUE, FALSE, IDCANCEL, IDC_NEWPW},
        {"QQQ", TRUE, FALSE, TRUE, IDOK, IDC_OLDPW},
    };
    for (const ModeCase& c : cases) {
        WritePrivateProfileString("ScreenSaver", "Password", c.stored, "control.ini");
        int result = Inspect(IDD_CHANGEPASSWORD, DlgChangePassword, [&](HWND hDlg) {
            for (int id : {IDC_OLDPW, IDC_OLDPWLABEL})
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, id)), c.oldOpen) << id;
            for (int id : {IDC_NEWPW, IDC_NEWPWLABEL, IDC_RETYPEPW, IDC_RETYPEPWLABEL})
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, id)), c.newOpen) << id;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, IDOK)), c.okEnabled);
            EXPECT_EQ(LOWORD(SendMessage(hDlg, DM_GETDEFID, 0, 0)), c.defaultId);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusId);
        });
        EXPECT_EQ(result, 0) << "Cancel";
    }
}

// A prompt that cannot be made (here: a module without its template) is a refusal.
TEST_F(OpenDialogTest, PromptThatCannotBeShownRefusesTheClose) {
    static const w16::kernel::ModuleImage kBare{"BARE", "no dialogs", 0, 0, 0x030A, {}, {}};
    HINSTANCE hBare = w16::kernel::TheKernel().modules().Load(kBare);
    WritePrivateProfileString("Screen Saver.Grallix", "PWProtected", "1", "control.ini");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = hBare;
    wc.lpszClassName = "Bare";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND hWnd = CreateWindow("Bare", "", WS_POPUP, 0, 0, 10, 10, 0, 0, hBare, nullptr);
    ASSERT_NE(hWnd, 0);
    EXPECT_EQ(fnGetPassword(hWnd), 0);
    DestroyWindow(hWnd);
}

// Refused commands give non-zero; the rest go to the dialog manager (FALSE). The commands
// are compared whole, so a command with low bits set is not refused. SC_HOTKEY and the
// commands with low bits come from no key, so the procedures are called directly.
TEST(PasswordDialogCommandTest, PromptAndBoxRefuseTheirCommands) {
    const CommandCase cases[] = {
        {SC_CLOSE, TRUE, FALSE},         {SC_TASKLIST, TRUE, TRUE},   {SC_HOTKEY, TRUE, TRUE},
        {SC_NEXTWINDOW, TRUE, TRUE},     {SC_PREVWINDOW, TRUE, TRUE}, {SC_MOVE, FALSE, FALSE},
        {SC_KEYMENU, FALSE, FALSE},      {SC_MINIMIZE, FALSE, FALSE}, {SC_CLOSE | 1, FALSE, FALSE},
        {SC_TASKLIST | 2, FALSE, FALSE},
    };
    for (const CommandCase& c : cases) {
        EXPECT_EQ(DlgGetPassword(0, WM_SYSCOMMAND, c.command, 0) != 0, c.promptRefuses)
            << std::hex << c.command;
        EXPECT_EQ(DlgInvalidPassword(0, WM_SYSCOMMAND, c.command, 0) != 0, c.boxRefuses)
            << std::hex << c.command;
    }
}

// Losing the activation is answered as handled; gaining it is left to the dialog manager.
TEST(PasswordDialogCommandTest, PromptAnswersTheLossOfActivation) {
    for (UINT msg : {WM_ACTIVATE, WM_ACTIVATEAPP, WM_NCACTIVATE}) {
        EXPECT_TRUE(DlgGetPassword(0, msg, 0, 0)) << msg;
        EXPECT_FALSE(DlgGetPassword(0, msg, 1, 0)) << msg;
    }
}

}  // namespace
