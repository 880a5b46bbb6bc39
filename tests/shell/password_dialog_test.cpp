// The program's dialogs as the dialog manager lays them out: no control's text is cut by
// its control or by the dialog; and the system commands the password prompt and the
// incorrect-password box refuse, which no key of the headless driver can send.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_state.h"
#include "shell/password.h"
#include "support/fake_driver.h"
#include "support/test_system.h"
#include "system.h"
#include "windows.h"

namespace {

class ProgramDialogTest : public testing::Test {
  protected:
    ProgramDialogTest() : driver_(new w16test::FakeDriver()) {
        w16::Settings settings = w16test::TestSettings(dir_.path());
        settings.runtimeDir = dir_.path();
        system_ = std::make_unique<w16::System>(std::move(settings),
                                                std::unique_ptr<w16::display::Driver>(driver_));
        instance_ = w16::kernel::TheKernel().modules().Load(w16ApplicationModule);
    }
    ~ProgramDialogTest() override { system_->SkipExitReport(); }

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
    w16test::FakeDriver* driver_;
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

// Refused commands give non-zero; the rest go to the dialog manager (FALSE). The commands
// are compared whole, so a command with low bits set is not refused.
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
