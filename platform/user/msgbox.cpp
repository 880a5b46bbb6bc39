// MessageBox: a dialog laid out for its text, icon and buttons, in the system font as on
// Windows 3.1, centred on the screen, with a modal loop of its own (MSGF_MESSAGEBOX).
#include <algorithm>
#include <vector>

#include "gdi/gdi.h"
#include "kernel/services.h"
#include "user/dialog.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Builds and runs a message box from one style word. MessageBox cleans up its arguments, Layout
// measures the text and places icon, text and buttons, and the finished dialog is created, centred
// and handed to the modal loop, whose result is the return value. The style travels as the
// creation parameter to MessageBoxProc, which keeps it in DWL_USER. ButtonsOf is the one source
// for the buttons, so layout, default button and accepted answers agree.
struct ButtonRow {
    WORD id;
    const char* text;
};

// The order is both the left-to-right order on the screen and the index that the default-button
// bits count by. An unknown type gets OK alone, so the list is never empty; MessageBoxProc relies
// on that when it takes size() - 1.
std::vector<ButtonRow> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

// Null means no icon, and Layout then starts the text at the left margin.
LPCSTR IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            return IDI_HAND;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_EXCLAMATION;
        case MB_ICONASTERISK:
            return IDI_ASTERISK;
        default:
            return nullptr;
    }
}

bool HasButton(UINT style, WORD id) {
    for (const ButtonRow& b : ButtonsOf(style)) {
        if (b.id == id)
            return true;
    }
    return false;
}

// The box's procedure: a button ends it with its id. Esc (IDCANCEL) ends a box that has
// Cancel, and one whose only button is OK, with that button.
BOOL CALLBACK MessageBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    UINT style = static_cast<UINT>(GetWindowLong(dlg, DWL_USER));
    switch (message) {
        case WM_INITDIALOG: {
            // DWL_USER is not filled yet at this point, so the style comes from lParam and is
            // stored for the WM_COMMAND messages that follow.
            style = static_cast<UINT>(lParam);
            SetWindowLong(dlg, DWL_USER, static_cast<LONG>(style));
            std::vector<ButtonRow> buttons = ButtonsOf(style);
            // MB_DEFBUTTON2 (0x0100) gives index 1. An index past the last button is clamped:
            // MB_DEFBUTTON3 on a Yes/No box gives min(2, 1) = 1, which is No.
            std::size_t def = std::min<std::size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);
            SendMessage(dlg, DM_SETDEFID, buttons[def].id, 0);
            SetFocus(GetDlgItem(dlg, buttons[def].id));
            // Closing from the system menu arrives as IDCANCEL. Yes/No and Abort/Retry/Ignore have
            // no answer for it, so the item is greyed; an OK box keeps it because IDCANCEL becomes
            // IDOK below.
            if (!HasButton(style, IDCANCEL) && (style & MB_TYPEMASK) != MB_OK)
                EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            // FALSE tells the dialog manager to leave the focus on the default button set above.
            return FALSE;
        }
        case WM_COMMAND:
            // Only the box's own ids end it. Any other command, such as IDCANCEL in a Yes/No box,
            // is swallowed and the box stays open.
            if (HasButton(style, wParam)) {
                EndDialog(dlg, wParam);
            } else if (wParam == IDCANCEL && (style & MB_TYPEMASK) == MB_OK) {
                EndDialog(dlg, IDOK);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

struct Metrics {
    SIZE base;
    int margin;
    int buttonWidth;
    int buttonHeight;
    int buttonGap;
};

// The text's rectangle at the widest a box may be, as the static will draw it.
RECT MeasureText(const char* text, int maxWidth) {
    // With no device context the caller gets this rectangle as it is: full width, zero height.
    RECT r{0, 0, static_cast<int16_t>(maxWidth), 0};
    HDC hdc = GetDC(0);
    if (!hdc)
        return r;
    HGDIOBJ old = SelectControlFont(hdc, 0);
    // DT_CALCRECT draws nothing and writes the needed size into r. The control font must be
    // selected first, or the lines would break elsewhere than in the static.
    DrawText(hdc, text, -1, &r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT | DT_CALCRECT);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return r;
}

DialogLayout Layout(const char* text, const char* caption, UINT style) {
    SIZE base = BaseUnitsOf(0);
    // All in pixels: base units of 8 by 16 give a margin of 16, buttons of 72 by 24 and gaps of
    // 16.
    Metrics m{base, base.cx * 2, base.cx * 9, base.cy + 8, base.cx * 2};
    const SIZE screen = TheUser().screen();
    LPCSTR icon = IconOf(style);
    int icon_cx = GetSystemMetrics(SM_CXICON), icon_cy = GetSystemMetrics(SM_CYICON);
    int textLeft = m.margin + (icon ? icon_cx + m.margin : 0);
    // The box aims at three quarters of the screen, but the text gets at least 20 base widths. On
    // a 640-pixel screen with a 32-pixel icon and margins of 16, textLeft is 64 and the limit is
    // 480 - 64 - 16 = 400.
    RECT t = MeasureText(text, std::max(base.cx * 20, screen.cx * 3 / 4 - textLeft - m.margin));
    int textHeight = t.bottom - t.top, textWidth = t.right - t.left;
    // Text shorter than the icon is centred beside it: one 16-pixel line next to a 32-pixel icon
    // moves down by 8.
    int textTop = m.margin + (icon && textHeight < icon_cy ? (icon_cy - textHeight) / 2 : 0);
    std::vector<ButtonRow> buttons = ButtonsOf(style);
    int row = static_cast<int>(buttons.size()) * m.buttonWidth +
              (static_cast<int>(buttons.size()) - 1) * m.buttonGap;
    int width = std::max(textLeft + textWidth + m.margin, row + 2 * m.margin);
    // The buttons go below whichever reaches lower, text or icon.
    int rowTop = std::max(textTop + textHeight, icon ? m.margin + icon_cy : 0) + m.margin;
    int height = rowTop + m.buttonHeight + m.margin;

    DialogLayout layout;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    layout.caption = caption;
    layout.client = RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    auto rect = [](int left, int top, int cx, int cy) {
        return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                    static_cast<int16_t>(left + cx), static_cast<int16_t>(top + cy)};
    };
    if (icon) {
        ItemLayout item{"STATIC",
                        "",
                        static_cast<WORD>(reinterpret_cast<uintptr_t>(icon)),
                        true,
                        0xFFFF,
                        WS_VISIBLE | SS_ICON,
                        rect(m.margin, m.margin, icon_cx, icon_cy)};
        layout.items.push_back(item);
    }
    // SS_NOPREFIX matches DT_NOPREFIX in MeasureText; an ampersand in the message is shown, and
    // the measured width stays right.
    layout.items.push_back(ItemLayout{"STATIC", text, 0, false, 0xFFFF,
                                      WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX,
                                      rect(textLeft, textTop, textWidth, textHeight)});
    int x = (width - row) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Only the first button opens a group, so the arrow keys move among the buttons as one
        // set.
        DWORD buttonStyle = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON;
        layout.items.push_back(ItemLayout{"BUTTON", buttons[i].text, 0, false, buttons[i].id,
                                          buttonStyle,
                                          rect(x, rowTop, m.buttonWidth, m.buttonHeight)});
        x += m.buttonWidth + m.buttonGap;
    }
    return layout;
}

void CentreOnScreen(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    const SIZE screen = TheUser().screen();
    int w = r.right - r.left, h = r.bottom - r.top;
    // A box larger than the screen is held at 0, which keeps its upper-left corner and system menu
    // in view.
    MoveWindow(hwnd, std::max(0, (screen.cx - w) / 2), std::max(0, (screen.cy - h) / 2), w, h,
               FALSE);
}

}  // namespace

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    const char* text = lpszText && !IS_INTRESOURCE(lpszText) ? lpszText : "";
    const char* caption = lpszTitle && !IS_INTRESOURCE(lpszTitle) ? lpszTitle : "Error";
    // A child window passed as parent is replaced by its top-level window. If the handle finds no
    // window, the box still appears, without an owner.
    HWND owner = 0;
    if (hwndParent) {
        Window* w = GetWindowObject(hwndParent, "MessageBox");
        if (w)
            owner = TopLevelOf(w)->hwnd;
    }
    kernel::TraceLine("message box \"" + TraceText(caption) + "\" \"" + TraceText(text) + "\"");
    MessageBeep(fuStyle & MB_ICONMASK);
    DialogLayout layout = Layout(text, caption, fuStyle);
    HWND dlg = CreateDialogWindow(0, layout, owner, MessageBoxProc, static_cast<LPARAM>(fuStyle));
    if (!dlg)
        return 0;
    CentreOnScreen(dlg);
    return RunModalDialog(dlg, owner, MSGF_MESSAGEBOX);
}
