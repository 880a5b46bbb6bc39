// Drawing that the dialog manager's windows share: system-colour fills, the focus dots,
// fonts and the paint bracket.
#include "gdi/gdi.h"
#include "user/dialog.h"
#include "windows.h"

namespace w16::user {

void FillWithColour(HDC hdc, const RECT& rect, int colour) {
    // An empty or inverted rectangle draws nothing, so callers can pass computed edges without
    // checking them first.
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    // The brush lives for this one fill only and must be deleted on the way out, or each repaint
    // would use up a GDI object.
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    if (!brush)
        return;
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

// The edges are narrowed to 16 bits, so they must already be within -32768 to 32767.
void FillWithColour(HDC hdc, int left, int top, int right, int bottom, int colour) {
    FillWithColour(hdc,
                   RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                        static_cast<int16_t>(right), static_cast<int16_t>(bottom)},
                   colour);
}

// Every other pixel of the outline, as the system's focus rectangle shows.
void DrawFocusDots(HDC hdc, const RECT& r) {
    COLORREF ink = GetSysColor(COLOR_WINDOWFRAME);
    // The right and bottom edges are exclusive, hence the - 1. From left 10 to right 15 the dots
    // fall at 10, 12 and 14.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(hdc, x, r.top, ink);
        SetPixel(hdc, x, r.bottom - 1, ink);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(hdc, r.left, y, ink);
        SetPixel(hdc, r.right - 1, y, ink);
    }
}

// The caller should select the returned object back before the DC is released.
HGDIOBJ SelectControlFont(HDC hdc, HFONT font) {
    return SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
}

void PaintWith(HWND hwnd, void (*paint)(HWND, HDC)) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc)
        paint(hwnd, hdc);
    // Called even when no DC was obtained, so each BeginPaint has its partner.
    EndPaint(hwnd, &ps);
}

LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, HFONT& font,
                       void (*paint)(HWND, HDC)) {
    switch (message) {
        case WM_PAINT:
            PaintWith(hwnd, paint);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, which avoids flicker but obliges paint to cover the
            // whole client area.
            return 1;
        case WM_SETFONT:
            // font refers to the control's own record, so the assignment is what stores it. The
            // control does not own the font and never deletes it.
            font = wParam;
            if (lParam)
                InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return font;
        case WM_SETTEXT: {
            // The default handling stores the new text first; the repaint asked for afterwards
            // then draws that text.
            LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace w16::user
