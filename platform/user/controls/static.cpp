// The STATIC class: text (left with word wrap, centred, right, or one line), icons, and
// filled or framed rectangles.
#include "gdi/gdi.h"
#include "user/class.h"
#include "user/dialog.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Shows a coloured rectangle or frame, an icon, or text, chosen by the low four bits of the window
// style. StaticProc finds the StaticState kept with the window, answers the icon messages itself
// and hands other messages to ControlDefault together with the font field and Paint. WM_CREATE
// resets that record and loads the first icon, and a later STM_SETICON goes through SetIcon, which
// also resizes an icon control and repaints it.
struct StaticState {
    HICON icon = 0;
    HFONT font = 0;
};

StaticState* StateOf(HWND hwnd) {
    return ExtraRecord<StaticState>(hwnd);
}
// The kinds are numbers, not flags, so callers compare the result for equality; higher style bits
// such as SS_NOPREFIX are masked off.
UINT Kind(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

// The colour of the rectangles and frames, by kind.
int RectColour(UINT kind) {
    switch (kind) {
        case SS_BLACKRECT:
        case SS_BLACKFRAME:
            return COLOR_WINDOWFRAME;
        case SS_GRAYRECT:
        case SS_GRAYFRAME:
            return COLOR_BACKGROUND;
        default:
            return COLOR_WINDOW;
    }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An icon control takes the icon's size.
void FitIcon(HWND hwnd) {
    SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT TextFormat(HWND hwnd) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    UINT format = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    switch (style & 0x0F) {
        case SS_CENTER:
            return format | DT_CENTER | DT_WORDBREAK;
        case SS_RIGHT:
            return format | DT_RIGHT | DT_WORDBREAK;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            return format | DT_LEFT | DT_SINGLELINE;
        default:
            return format | DT_LEFT | DT_WORDBREAK;
    }
}

void Paint(HWND hwnd, HDC hdc) {
    StaticState* st = StateOf(hwnd);
    if (!st)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    UINT kind = Kind(hwnd);
    // This relies on the order of the SS_ values: 4 to 6 are filled rectangles and 7 to 9 frames.
    // SS_GRAYFRAME (8) passes here, fails the next test and so gets a frame.
    if (kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME) {
        int colour = RectColour(kind);
        if (kind <= SS_WHITERECT) {
            FillWithColour(hdc, r, colour);
        } else {
            // The right and bottom edges are exclusive, so in a client area 50 wide the right-hand
            // strip covers column 49.
            FillWithColour(hdc, 0, 0, r.right, 1, colour);
            FillWithColour(hdc, 0, r.bottom - 1, r.right, r.bottom, colour);
            FillWithColour(hdc, 0, 0, 1, r.bottom, colour);
            FillWithColour(hdc, r.right - 1, 0, r.right, r.bottom, colour);
        }
        return;
    }
    // The parent may set the text colour during this call, so it has to come before the grey for
    // disabled text is set below.
    FillRect(hdc, &r, PrepareControlDc(hwnd, hdc, kCtlColorStatic));
    if (kind == SS_ICON) {
        if (st->icon)
            DrawIcon(hdc, 0, 0, st->icon);
        return;
    }
    const std::string& text = PeekWindow(hwnd)->text;
    HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
    SetBkMode(hdc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(hwnd));
    // Puts the earlier font back, so the context does not leave with the control's font selected.
    SelectObject(hdc, oldFont);
}

// Returns the icon held before, which is not destroyed here. Other kinds store the handle too, but
// keep their size.
LRESULT SetIcon(HWND hwnd, StaticState& st, HICON icon) {
    HICON old = st.icon;
    st.icon = icon;
    if (Kind(hwnd) == SS_ICON)
        FitIcon(hwnd);
    Redraw(hwnd);
    return old;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticState* st = StateOf(hwnd);
    if (!st)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            *st = StaticState{};
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (Kind(hwnd) != SS_ICON)
                return 0;
            // The text of an icon control names the icon in the instance's resources.
            LPCSTR name = cs ? cs->lpszName : nullptr;
            // A resource number is not a pointer, so IS_INTRESOURCE must be tested before *name is
            // read. An empty name leaves the icon 0, and Paint then draws only the background.
            if (name && (IS_INTRESOURCE(name) || *name))
                st->icon = LoadIcon(cs->hInstance, name);
            FitIcon(hwnd);
            return 0;
        }
        case WM_NCCREATE:
            // An icon control's text is the icon's name, not a text to show.
            if (Kind(hwnd) == SS_ICON)
                return TRUE;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON:
            return SetIcon(hwnd, *st, wParam);
        case STM_GETICON:
            return st->icon;
        default:
            return ControlDefault(hwnd, message, wParam, lParam, st->font, Paint);
    }
}

}  // namespace

const SystemClass kStaticClass = {
    .name = "STATIC",
    .style = 0,
    .proc = StaticProc,
    .wndExtra = sizeof(StaticState),
    .cursor = IDC_ARROW,
    .backgroundIndex = 0,
};

}  // namespace w16::user
