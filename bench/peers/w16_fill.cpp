// The SDL peer's work as a program on the platform: a top-most window covering the screen
// that, on every timer tick, fills one 206 x 200 rectangle moving 6 pixels sideways
// (MovingRect, as the SDL peer's). Run
// beside the saver and the SDL peer, it shows what the platform itself costs a tick
// (message loop, device context, presentation, the lock's checks) with the SDL peer's
// work, so that what the saver spends beyond it is its animation step.
//
//   peer_w16_fill     (ends on SIGTERM, as the saver does)
#include "kernel/module_image.h"
#include "peers/moving_rect.h"
#include "windows.h"

namespace {

// The saver's timer: the platform runs it at its own tick.
const UINT kTimerMs = 10;

MovingRect rectFill;
DWORD rgbFill = 0;

void FillStep(HWND hWnd) {
    HDC hdc = GetDC(hWnd);
    HBRUSH hbr = CreateSolidBrush(rgbFill & 0xFFFFFF);
    HBRUSH hbrOld = (HBRUSH)SelectObject(hdc, hbr);
    PatBlt(hdc, rectFill.x, rectFill.y, MovingRect::kWidth, MovingRect::kHeight, PATCOPY);
    SelectObject(hdc, hbrOld);
    DeleteObject(hbr);
    ReleaseDC(hWnd, hdc);
    rgbFill += 0x010203;
    rectFill.Advance();
}

LRESULT CALLBACK FillWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            FillStep(hWnd);
            return 0;
        case WM_DESTROY:
            KillTimer(hWnd, 1);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

}  // namespace

int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    if (!rectFill.Place(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)))
        return 2;
    WNDCLASS wc{};
    wc.lpfnWndProc = FillWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "PeerFill";
    if (!RegisterClass(&wc))
        return 1;
    HWND hWnd = CreateWindowEx(WS_EX_TOPMOST, "PeerFill", "", WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                               hInstance, NULL);
    if (!hWnd || !SetTimer(hWnd, 1, kTimerMs, NULL))
        return 1;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}

const w16::kernel::ModuleImage w16ApplicationModule{.name = "PEERFILL", .description = "Fill peer"};
