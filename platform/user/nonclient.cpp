// The non-client area in the Windows 3.1 look: frames, caption, system-menu box, hit test.
//
// The thick double dialog frame is asked for with WS_EX_DLGMODALFRAME (the dialog manager
// turns a template's DS_MODALFRAME into it, since the low style word belongs to the class)
// or WS_DLGFRAME without WS_BORDER.
#include "user/nonclient.h"

#include <algorithm>

#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Turns a window's style bits into its frame, and uses that one reading for the client rectangle,
// the hit test and the drawing. KindOf and FrameWidth settle the frame, BarHeight and BoxWidth the
// caption; a change to these measures moves what is drawn and what the mouse hits together.
// DrawFrame works in window coordinates, with the window's corner at 0,0, while HitTest takes a
// screen point and converts it. SelectSystemBox changes the selected flag in the window and
// redraws through DrawFrame, down to DrawSystemBox.
enum class FrameKind { None, Border, Dialog, Sizing };

// The order of the tests decides. A sizing frame wins over everything, and the dialog frame comes
// before the plain border, so a captioned window with WS_EX_DLGMODALFRAME gets the thick frame.
// WS_CAPTION contains both WS_BORDER and WS_DLGFRAME, so a caption alone ends as Border.
FrameKind KindOf(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME)
        return FrameKind::Sizing;
    if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER)))
        return FrameKind::Dialog;
    if (style & WS_BORDER)
        return FrameKind::Border;
    return FrameKind::None;
}

int FrameWidth(DWORD style, DWORD exStyle) {
    switch (KindOf(style, exStyle)) {
        case FrameKind::Sizing:
            return GetSystemMetrics(SM_CXFRAME);
        case FrameKind::Dialog:
            return GetSystemMetrics(SM_CXDLGFRAME);
        case FrameKind::Border:
            return GetSystemMetrics(SM_CXBORDER);
        default:
            return 0;
    }
}

bool HasCaption(DWORD style) {
    // WS_CAPTION is two bits. A plain non-zero test would take a window with only WS_BORDER for a
    // captioned one.
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The title bar's height, without the line below it.
int BarHeight() {
    // With SM_CYCAPTION at 20 the bar is 18 rows; the line below makes the 19 that
    // ClientFromWindowRect takes off.
    return GetSystemMetrics(SM_CYCAPTION) - 2;
}

void Fill(HDC hdc, int left, int top, int right, int bottom, int colour) {
    // Right and bottom are exclusive, and an empty or inverted rectangle draws nothing, so callers
    // need not check for windows too small for their parts.
    if (left >= right || top >= bottom)
        return;
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    if (!brush)
        return;
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// A one-pixel outline just inside the rectangle.
void Outline(HDC hdc, int left, int top, int right, int bottom, int colour) {
    Fill(hdc, left, top, right, top + 1, colour);
    Fill(hdc, left, bottom - 1, right, bottom, colour);
    Fill(hdc, left, top, left + 1, bottom, colour);
    Fill(hdc, right - 1, top, right, bottom, colour);
}

void DrawFrameBand(HDC hdc, int w, int h, int width, int bandColour) {
    Outline(hdc, 0, 0, w, h, COLOR_WINDOWFRAME);
    // The band fills the rings between the two dark outlines: a width of 4 gives dark, band, band,
    // dark. At a width of 1 the loop does not run and both outlines fall on the same pixels.
    for (int i = 1; i < width - 1; ++i) Outline(hdc, i, i, w - i, h - i, bandColour);
    Outline(hdc, width - 1, width - 1, w - width + 1, h - width + 1, COLOR_WINDOWFRAME);
}

// The system-menu box: a grey square holding the bar of the menu's hot key, with a line
// at its right; inverted while its menu is selected, as Windows 3.1 showed it.
void DrawSystemBox(HDC hdc, int left, int top, int size, bool selected) {
    Fill(hdc, left, top, left + size - 1, top + size, COLOR_BTNFACE);
    Fill(hdc, left + size - 1, top, left + size, top + size, COLOR_WINDOWFRAME);
    // For a size of 19 at 0,0 the bar spans columns 2 to 14 and rows 7 to 10.
    int barLeft = left + 2, barRight = left + size - 4;
    int barTop = top + size / 2 - 2, barBottom = barTop + 4;
    // The shadow is the bar's shape moved one pixel right and down. It must be drawn first: the
    // bar then covers all of it but the right and bottom edges.
    Fill(hdc, barLeft + 1, barTop + 1, barRight + 1, barBottom + 1, COLOR_BTNSHADOW);
    Outline(hdc, barLeft, barTop, barRight, barBottom, COLOR_WINDOWFRAME);
    Fill(hdc, barLeft + 1, barTop + 1, barRight - 1, barBottom - 1, COLOR_BTNHIGHLIGHT);
    if (selected) {
        // The rectangle stops before the dividing line, which keeps its colour when the box is
        // inverted.
        RECT box{static_cast<int16_t>(left), static_cast<int16_t>(top),
                 static_cast<int16_t>(left + size - 1), static_cast<int16_t>(top + size)};
        InvertRect(hdc, &box);
    }
}

// The width of each box of the caption: its own line and the title bar's height.
int BoxWidth() {
    return BarHeight() + 1;
}

// How many boxes stand at the right of the caption: minimize and maximize.
int RightBoxes(DWORD style) {
    return ((style & WS_MINIMIZEBOX) ? 1 : 0) + ((style & WS_MAXIMIZEBOX) ? 1 : 0);
}

// A grey button of the caption with a black arrow, down (minimize) or up (maximize), and a
// line at its left.
void DrawArrowBox(HDC hdc, int left, int top, bool down) {
    int size = BarHeight();
    Fill(hdc, left, top, left + 1, top + size, COLOR_WINDOWFRAME);
    int l = left + 1, r = left + BoxWidth(), b = top + size;
    Fill(hdc, l, top, r, b, COLOR_BTNFACE);
    Fill(hdc, l, top, r, top + 1, COLOR_BTNHIGHLIGHT);
    Fill(hdc, l, top, l + 1, b, COLOR_BTNHIGHLIGHT);
    // The shadow is drawn after the highlight and so wins where they meet, at the upper-right and
    // lower-left corners.
    Fill(hdc, l, b - 2, r, b, COLOR_BTNSHADOW);
    Fill(hdc, r - 2, top, r, b, COLOR_BTNSHADOW);
    int centre = (l + r - 1) / 2, rowTop = top + size / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        // Each row is 2 * half + 1 pixels wide: 7, 5, 3, 1 going down for minimize, and 1, 3, 5, 7
        // for maximize.
        int half = down ? 3 - i : i;
        Fill(hdc, centre - half, rowTop + i, centre + half + 1, rowTop + i + 1, COLOR_BTNTEXT);
    }
}

void DrawCaption(HDC hdc, const Window& w, int frame, bool active) {
    int width = w.rect.right - w.rect.left;
    int top = frame, bottom = frame + BarHeight();
    int left = frame, right = width - frame;
    Fill(hdc, left, top, right, bottom, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Fill(hdc, left, bottom, right, bottom + 1, COLOR_WINDOWFRAME);
    // Each box drawn moves left or right inwards, so the title is centred in the space that
    // remains, not in the whole caption.
    if (w.style & WS_SYSMENU) {
        DrawSystemBox(hdc, left, top, BoxWidth(), w.systemBoxSelected);
        left += BoxWidth();
    }
    // Maximize is placed first and so stands outermost; HitTest counts from the right in the same
    // order. In a window 200 wide with a frame of 4 and boxes of 19, maximize starts at 177 and
    // minimize at 158.
    if (w.style & WS_MAXIMIZEBOX) {
        right -= BoxWidth();
        DrawArrowBox(hdc, right, top, false);
    }
    if (w.style & WS_MINIMIZEBOX) {
        right -= BoxWidth();
        DrawArrowBox(hdc, right, top, true);
    }
    if (w.text.empty())
        return;
    RECT text{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColour =
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    DrawText(hdc, w.text.c_str(), static_cast<int>(w.text.size()), &text,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font, colour and mode go back in, since the caller still owns the device context.
    SelectObject(hdc, oldFont);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
}

}  // namespace

RECT ClientFromWindowRect(const RECT& window, DWORD style, DWORD exStyle) {
    int f = FrameWidth(style, exStyle);
    // The title bar plus the line below it, matching BarHeight() + 1.
    int caption = HasCaption(style) ? GetSystemMetrics(SM_CYCAPTION) - 1 : 0;
    RECT r{static_cast<int16_t>(window.left + f), static_cast<int16_t>(window.top + f + caption),
           static_cast<int16_t>(window.right - f), static_cast<int16_t>(window.bottom - f)};
    // A window smaller than its frame and caption gets an empty client area instead of an inverted
    // one.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

LRESULT HitTest(const Window& w, POINT pt) {
    if (!Contains(w.rect, pt))
        return HTNOWHERE;
    // This relies on the stored client rectangle, so w.client must be kept in step with w.rect and
    // the styles.
    if (Contains(w.client, pt))
        return HTCLIENT;
    int f = FrameWidth(w.style, w.exStyle);
    int x = pt.x - w.rect.left, y = pt.y - w.rect.top;
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (KindOf(w.style, w.exStyle) == FrameKind::Sizing &&
        (x < f || y < f || x >= width - f || y >= height - f)) {
        // Corners reach along the edges further than the frame is thick. With a frame of 4 and a
        // corner of 18, the point 10,2 is HTTOPLEFT, not HTTOP. In a window too small for separate
        // corners, the top and left ones win by the order of the tests.
        int corner = GetSystemMetrics(SM_CXSIZE);
        bool left = x < corner, right = x >= width - corner;
        bool top = y < corner, bottom = y >= height - corner;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (x < f)
            return HTLEFT;
        if (x >= width - f)
            return HTRIGHT;
        // The point is known to lie on the frame and not at the left or right, so only top and
        // bottom are left.
        return y < f ? HTTOP : HTBOTTOM;
    }
    if (HasCaption(w.style) && y >= f && y < f + BoxWidth() && x >= f && x < width - f) {
        if ((w.style & WS_SYSMENU) && x < f + BoxWidth())
            return HTSYSMENU;
        // Distance from the caption's right end, at least 1 here. With boxes of 19, 1 to 19 is
        // maximize and 20 to 38 minimize; if there is no maximize box, RightBoxes is 1 and
        // minimize takes 1 to 19.
        int fromRight = width - f - x;
        if ((w.style & WS_MAXIMIZEBOX) && fromRight <= BoxWidth())
            return HTZOOM;
        if ((w.style & WS_MINIMIZEBOX) && fromRight <= BoxWidth() * RightBoxes(w.style))
            return HTREDUCE;
        return HTCAPTION;
    }
    // What remains is mainly the plain border and the dialog frame, neither of which can be used
    // for sizing.
    return HTBORDER;
}

void DrawFrame(Window& w, bool active) {
    FrameKind kind = KindOf(w.style, w.exStyle);
    if (kind == FrameKind::None && !HasCaption(w.style))
        return;
    HDC hdc = GetWindowDC(w.hwnd);
    if (!hdc)
        return;
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    int f = FrameWidth(w.style, w.exStyle);
    switch (kind) {
        case FrameKind::Sizing:
            DrawFrameBand(hdc, width, height, f,
                          active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
            break;
        case FrameKind::Dialog:
            DrawFrameBand(hdc, width, height, f,
                          active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
            break;
        case FrameKind::Border:
            Outline(hdc, 0, 0, width, height, COLOR_WINDOWFRAME);
            break;
        case FrameKind::None:
            break;
    }
    // The caption is drawn inside the frame, offset by f on the left, top and right.
    if (HasCaption(w.style))
        DrawCaption(hdc, w, f, active);
    ReleaseDC(w.hwnd, hdc);
}

void SelectSystemBox(Window& w, bool selected) {
    if (w.systemBoxSelected == selected)
        return;
    // The flag is set before drawing because DrawCaption reads it. A hidden window only records it
    // and shows it when its frame is next drawn. Passing ncActive keeps the caption's active or
    // inactive colours as they were.
    w.systemBoxSelected = selected;
    if (IsShown(w))
        DrawFrame(w, w.ncActive);
}

}  // namespace w16::user
