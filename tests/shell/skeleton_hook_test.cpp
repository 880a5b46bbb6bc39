// The F1 help hook: which window gets the help message, and what the hook lets through.
#include <gtest/gtest.h>

#include "kernel/kernel_state.h"
#include "shell/globals.h"
#include "shell/skeleton.h"
#include "support/test_system.h"

namespace {

// Feeds hand-built messages straight to HelpMessageFilterHookFunction, over three nested windows.
// Hook returns 1 when the message was consumed and 0 when it was passed on, and HelpTarget then
// reads from the queue which window was posted MyHelpMessage. The two checks belong together: a
// key passed on must also leave the queue empty.
const w16::kernel::ModuleImage kHookTest{"HOOKTEST"};

class HelpHookTest : public testing::Test {
  protected:
    void SetUp() override {
        MyHelpMessage = RegisterWindowMessage("Screen Saver.Grallix");
        // Zero would also spoil HelpTarget: PeekMessage with the range 0 to 0 filters nothing and
        // would take any message.
        ASSERT_NE(MyHelpMessage, 0);
        instance = w16::kernel::TheKernel().modules().Load(kHookTest);
        WNDCLASS wc{};
        wc.hInstance = instance;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HookTest";
        ASSERT_NE(RegisterClass(&wc), 0);
        dialog = CreateWindow("HookTest", "dialog", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, 0, 0,
                              instance, nullptr);
        control = CreateWindow("HookTest", "control", WS_CHILD | WS_VISIBLE, 5, 5, 80, 40, dialog,
                               0, instance, nullptr);
        inner = CreateWindow("HookTest", "inner", WS_CHILD | WS_VISIBLE, 1, 1, 20, 20, control, 0,
                             instance, nullptr);
        ASSERT_NE(inner, 0);
    }
    void TearDown() override {
        // Takes control and inner down with it, so no window of the class is left when it is
        // unregistered.
        DestroyWindow(dialog);
        UnregisterClass("HookTest", instance);
        w16::kernel::TheKernel().modules().Unload(instance);
    }

    LRESULT Hook(int code, HWND hwnd, UINT message, WPARAM key) {
        MSG msg{hwnd, message, key, 0, 0, {0, 0}};
        return HelpMessageFilterHookFunction(code, 0, (LPARAM)&msg);
    }
    // The window the help message was posted to, or 0; takes it out of the queue.
    HWND HelpTarget() {
        MSG msg;
        if (!PeekMessage(&msg, 0, MyHelpMessage, MyHelpMessage, PM_REMOVE))
            return 0;
        EXPECT_EQ(msg.wParam, 0);
        EXPECT_EQ(msg.lParam, 0);
        return msg.hwnd;
    }

    w16test::TestSystem platform;
    HINSTANCE instance = 0;
    HWND dialog = 0, control = 0, inner = 0;
};

TEST_F(HelpHookTest, F1InAControlGoesToItsDialogAndIsConsumed) {
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, control, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(HelpTarget(), dialog);
    // The parent of inner is control, so a single step up would stop short of the dialog.
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, inner, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(HelpTarget(), dialog);
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, dialog, WM_KEYDOWN, VK_F1), 1);
    EXPECT_EQ(HelpTarget(), dialog);
}

TEST_F(HelpHookTest, OtherKeysAndF1ReleaseArePassedOn) {
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, control, WM_KEYUP, VK_F1), 0);
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, control, WM_KEYDOWN, VK_F2), 0);
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, control, WM_CHAR, VK_F1), 0);
    // Everything but the negative code matches the consumed case, so the code alone must make the
    // hook pass it on.
    EXPECT_EQ(Hook(-1, control, WM_KEYDOWN, VK_F1), 0);
    // One look covers all four calls, since a message posted by any of them would still be queued.
    EXPECT_EQ(HelpTarget(), 0);
}

TEST_F(HelpHookTest, OtherLoopsGetNothingAndNoWindowNothing) {
    EXPECT_EQ(Hook(MSGF_MENU, control, WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(Hook(MSGF_SCROLLBAR, control, WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(Hook(MSGF_DIALOGBOX, 0, WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(HelpTarget(), 0);
}

}  // namespace
