// The caret: creation, position, hiding and showing, blinking.
#include "user/caret.h"

#include "user/timer.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Keeps one caret and draws it by inverting its rectangle, so a second inversion restores the
// pixels. The drawn flag tells which state the screen is in, and Draw changes both together. Hides
// are counted, and the caret shows only at 0; a new one starts at 1 and needs a ShowCaret to
// appear. The timer starts when the count first reaches 0 and runs on through later hides.
CaretState& Caret() {
    return TheUser().caret();
}

void Invert() {
    CaretState& c = Caret();
    HDC hdc = GetDC(c.owner);
    if (!hdc)
        return;
    RECT r{c.position.x, c.position.y, static_cast<int16_t>(c.position.x + c.size.cx),
           static_cast<int16_t>(c.position.y + c.size.cy)};
    InvertRect(hdc, &r);
    ReleaseDC(c.owner, hdc);
}

void Draw(bool on) {
    CaretState& c = Caret();
    // Inverting when the state is already right would undo it.
    if (c.drawn == on || !PeekWindow(c.owner))
        return;
    Invert();
    c.drawn = on;
}

void Blink() {
    // While the caret is hidden the timer still ticks, but draws nothing.
    if (Caret().hideCount == 0)
        Draw(!Caret().drawn);
}

void StopBlinking() {
    CaretState& c = Caret();
    if (c.blinkTimer)
        KillInternalTimer(c.blinkTimer);
    c.blinkTimer = 0;
}

void StartBlinking() {
    CaretState& c = Caret();
    if (!c.blinkTimer)
        c.blinkTimer = SetInternalTimer(c.blinkMs, Blink);
}

void Forget() {
    // Only the state goes, not the pixels: a caller whose window lives on must call Draw(false)
    // first. The blink time is kept for the next caret.
    StopBlinking();
    CaretState& c = Caret();
    c.owner = 0;
    c.hideCount = 1;
    c.drawn = false;
}

}  // namespace

void HideCaretFor(HWND hwnd) {
    CaretState& c = Caret();
    if (!c.owner || c.owner != hwnd)
        return;
    ++c.hideCount;
    Draw(false);
}

void ShowCaretFor(HWND hwnd) {
    CaretState& c = Caret();
    // A surplus show is ignored, so the count never falls below 0.
    if (!c.owner || c.owner != hwnd || c.hideCount == 0)
        return;
    // After creation (1) and two hides (3), it takes three shows to reach 0.
    if (--c.hideCount == 0) {
        Draw(true);
        StartBlinking();
    }
}

void DropCaretOf(HWND hwnd) {
    if (Caret().owner == hwnd)
        Forget();
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

// Only solid carets: a bitmap caret is drawn as a solid one of the given size.
void WINAPI CreateCaret(HWND hwnd, HBITMAP hbmp, int nWidth, int nHeight) {
    if (!GetWindowObject(hwnd, "CreateCaret"))
        return;
    // Erases the old caret, whoever owns it, while its position and size are still known, and sets
    // the hide count back to 1.
    DestroyCaret();
    CaretState& c = Caret();
    c.owner = hwnd;
    c.position = POINT{0, 0};
    c.size = SIZE{static_cast<int16_t>(nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER)),
                  static_cast<int16_t>(nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER))};
}

void WINAPI DestroyCaret(void) {
    Draw(false);
    Forget();
}

void WINAPI HideCaret(HWND hwnd) {
    HideCaretFor(hwnd ? hwnd : Caret().owner);
}

void WINAPI ShowCaret(HWND hwnd) {
    ShowCaretFor(hwnd ? hwnd : Caret().owner);
}

void WINAPI SetCaretPos(int x, int y) {
    CaretState& c = Caret();
    if (!c.owner)
        return;
    bool wasDrawn = c.drawn;
    // Erased at the old place before the position changes; otherwise the old rectangle would stay
    // inverted.
    Draw(false);
    c.position = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    if (wasDrawn)
        Draw(true);
}

void WINAPI GetCaretPos(POINT FAR* lppt) {
    if (lppt)
        *lppt = Caret().position;
}

void WINAPI SetCaretBlinkTime(UINT uMSeconds) {
    CaretState& c = Caret();
    c.blinkMs = uMSeconds ? uMSeconds : 1;
    // A running timer keeps its old interval, so it is replaced; a caret not yet blinking takes
    // the new time when it starts.
    if (c.blinkTimer) {
        StopBlinking();
        StartBlinking();
    }
}

UINT WINAPI GetCaretBlinkTime(void) {
    return Caret().blinkMs;
}
