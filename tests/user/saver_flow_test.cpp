// USER as a screen saver uses it: a top-most full-screen popup, a window-less 10 ms timer
// drawing through GetDC at every tick, the cursor hidden over it, and a key press that
// closes it through WM_CLOSE and ends the loop with the quit message.
#include "user_fixture.h"

namespace w16test {
namespace {

int steps = 0;
uint32_t firstDrawn = 0xFFFFFFFF;  // the first step's pixel, as the last step saw it

LRESULT CALLBACK Step(HWND hwnd, UINT message, UINT id, DWORD time) {
    ++steps;
    HWND saver = FindWindow("LogWindow", nullptr);
    HDC hdc = GetDC(saver);
    RECT r{static_cast<int16_t>(steps * 2), 0, static_cast<int16_t>(steps * 2 + 2), 2};
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(saver, hdc);
    firstDrawn = w16::System::Current().display().screen().Row(0)[2] & 0xFFFFFF;
    return 0;
}

TEST_F(UserTest, SaverFlowRunsTicksUntilAKeyClosesIt) {
    UINT timer = 0;
    bool closing = false;
    answer = [&](HWND hwnd, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        switch (m) {
            case WM_CREATE:
                timer = SetTimer(0, 0, 10, Step);
                return std::nullopt;
            case WM_SETCURSOR:
                SetCursor(0);
                return std::nullopt;
            case WM_NCACTIVATE:
                return w || closing ? std::nullopt : std::optional<LRESULT>(0);
            case WM_KEYDOWN:
                if (!closing)
                    PostMessage(hwnd, WM_CLOSE, 0, 0);
                closing = true;
                return 0;
            case WM_DESTROY:
                KillTimer(0, timer);
                PostQuitMessage(0);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    };
    steps = 0;
    HWND saver = Make(WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), 0, WS_EX_TOPMOST);
    ASSERT_NE(saver, 0);
    EXPECT_EQ(driver().cursorShows, (std::vector<bool>{false}));
    driver().Key(VK_SPACE, 1000);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(msg.wParam, 0);
    EXPECT_EQ(steps, 18);  // ticks at 55 .. 990
    EXPECT_EQ(firstDrawn, 0u);
    EXPECT_FALSE(IsWindow(saver));
    EXPECT_EQ(Pixel(2, 0), w16::display::kDesktopColour);  // the desktop shows again
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
    std::vector<std::string> live;
    w16::System::Current().user().ReportLive(live);
    EXPECT_TRUE(live.empty());
}

}  // namespace
}  // namespace w16test
