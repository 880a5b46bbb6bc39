// Painting: z-order and clipping on the screen, update regions, WM_ERASEBKGND and WM_PAINT
// made only when the queue is otherwise empty, what moving and hiding uncover, and a
// picture of the Windows 3.1 look.
#include "support/golden.h"
#include "user_fixture.h"

namespace w16test {
namespace {

using PaintTest = UserTest;

constexpr uint32_t kRed = 0xFF0000;

void FillClient(HWND hwnd, COLORREF colour) {
    HDC hdc = GetDC(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, hdc);
}

TEST_F(PaintTest, ChildDrawsOnlyInsideItsParentsClientArea) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, -20, -20, 60, 60, parent);
    Pump();
    FillClient(child, RGB(255, 0, 0));
    EXPECT_EQ(Pixel(100, 100), kRed);  // the parent's corner, inside the child
    EXPECT_EQ(Pixel(139, 139), kRed);
    EXPECT_NE(Pixel(99, 99), kRed);  // the child's part outside its parent
    EXPECT_NE(Pixel(140, 140), kRed);
}

TEST_F(PaintTest, TopmostPopupStaysAboveLaterWindowsAndClipsThem) {
    HWND topmost = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, WS_EX_TOPMOST);
    HWND later = Make(WS_POPUP | WS_VISIBLE, 25, 25, 100, 100);
    EXPECT_EQ(GetWindow(later, GW_HWNDFIRST), topmost);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), later);
    EXPECT_EQ(WindowFromPoint(POINT{30, 30}), topmost);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), later);
    Pump();
    FillClient(later, RGB(255, 0, 0));
    EXPECT_NE(Pixel(30, 30), kRed);
    EXPECT_EQ(Pixel(60, 60), kRed);
    // Raising the later window does not put it above the top-most band.
    BringWindowToTop(later);
    EXPECT_EQ(GetWindow(later, GW_HWNDFIRST), topmost);
}

TEST_F(PaintTest, InvalidationPaintsOnlyWhenThePostedMessagesAreDone) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    ClearLog();
    InvalidateRect(hwnd, nullptr, TRUE);
    PostMessage(hwnd, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(Only({WM_USER, WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_USER, WM_PAINT, WM_ERASEBKGND}));
    ClearLog();
    Pump();
    EXPECT_TRUE(Messages().empty());  // BeginPaint validated it
    RECT r{0, 0, 10, 10};
    InvalidateRect(hwnd, &r, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.right, 10);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    Pump();
    EXPECT_TRUE(Of(WM_PAINT).empty());
}

TEST_F(PaintTest, EraseFillsTheClassBrushAndUpdateWindowPaintsAtOnce) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 10, 10, 40, 40);
    ClearLog();
    UpdateWindow(hwnd);
    EXPECT_EQ(Only({WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(Pixel(20, 20), 0xFFFFFFu);  // COLOR_WINDOW + 1: the window colour
    EXPECT_EQ(Pixel(5, 5), w16::display::kDesktopColour);
}

TEST_F(PaintTest, HidingAndMovingRepaintWhatTheyUncover) {
    HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND above = Make(WS_POPUP | WS_VISIBLE, 50, 50, 50, 50);
    Pump();
    ClearLog();
    MoveWindow(above, 300, 300, 50, 50, TRUE);
    EXPECT_EQ(Pixel(320, 320), w16::display::kDesktopColour);  // not yet painted
    Pump();
    // The window below repaints the uncovered square only.
    auto paints = Sequence({WM_PAINT});
    EXPECT_NE(std::find(paints.begin(), paints.end(), std::make_pair(below, UINT{WM_PAINT})),
              paints.end());
    EXPECT_EQ(Pixel(320, 320), 0xFFFFFFu);
    ShowWindow(above, SW_HIDE);
    // The desktop shows again at once where the hidden window was.
    EXPECT_EQ(Pixel(320, 320), w16::display::kDesktopColour);
}

TEST_F(PaintTest, AHiddenChildIsRepaintedOverByItsParent) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
    Pump();
    FillClient(child, RGB(255, 0, 0));
    ASSERT_EQ(Pixel(15, 15), kRed);
    ClearLog();
    ShowWindow(child, SW_HIDE);
    Pump();
    EXPECT_EQ(Pixel(15, 15), 0xFFFFFFu);
    EXPECT_EQ(Sequence({WM_PAINT}), (std::vector<std::pair<HWND, UINT>>{{parent, WM_PAINT}}));
}

TEST_F(PaintTest, CaptionedWindowWithChildHasTheWindows31Look) {
    HWND main = Make(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 240, 140, 0, 0,
                     "Grallix");
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 280, 40, 200, 120, main,
                       WS_EX_DLGMODALFRAME, "Password");
    Make(WS_CHILD | WS_BORDER | WS_VISIBLE, 20, 20, 100, 40, main);
    Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 180, 240, 100, 0, 0, "Sizing frame");
    SetActiveWindow(dialog);
    Pump();
    EXPECT_EQ(Pixel(21 + 40, 21 + 5), 0xFFFFFFu);   // the inactive caption
    EXPECT_EQ(Pixel(281 + 40, 41 + 5), 0x000080u);  // the active one, inside its blue frame
    EXPECT_EQ(Pixel(281, 41), 0x000080u);
    EXPECT_EQ(Pixel(20, 20), 0u);  // the border
    Picture look = CaptureScreen(screen(), RECT{0, 0, 500, 300});
    WritePicture(look, PicturePath("user_windows_look"));
    EXPECT_TRUE(MatchesGolden(look, "tests/user/golden/windows_look.png"));
}

}  // namespace
}  // namespace w16test
