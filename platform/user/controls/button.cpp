// The BUTTON class: push and default push buttons, check boxes, radio buttons and group
// boxes in the Windows 3.1 look, pressed by the mouse, the space bar or a mnemonic.
#include <algorithm>
#include <vector>

#include "gdi/gdi.h"
#include "user/class.h"
#include "user/dialog.h"
#include "user/input.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Draws and runs the buttons from one small record per window, kept in the window's extra bytes.
// ButtonProc receives the messages, reads the kind from the style and hands mouse input to Mouse.
// Presses by mouse or space bar go through SetPressed, which asks for a repaint, and a completed
// press ends in Click, which updates the check by BM_SETCHECK and then tells the parent. Painting
// comes back through ControlDefault, which is given Paint. Focus changes and notifications can run
// code that destroys the window, so the record or the handle is checked again after them.
struct ButtonState {
    // 0 is clear, 1 marked and 2 the grey third state. After WM_CREATE it is written by
    // BM_SETCHECK alone, which keeps it in that range.
    WORD check = 0;
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the mouse button went down on it
    // Set when the space bar goes down here, so that a key-up whose key-down went to another
    // window does not click.
    bool spaceDown = false;
    HFONT font = 0;
};

// kCircle is drawn for this size, 13 strings of 13 characters, and the radio mark's offsets assume
// it too; all three have to change together.
constexpr int kBoxSize = 13;  // the square of a check box, the circle of a radio button
constexpr int kBoxGap = 4;    // between the box and the text

// Null when the window has no record; callers test for that before using it.
ButtonState* StateOf(HWND hwnd) {
    return ExtraRecord<ButtonState>(hwnd);
}

// The kind is the low four bits of the style. It is read afresh for each use because BM_SETSTYLE
// can turn one kind into another while the window lives.
UINT Kind(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE) & 0x0F);
}

bool IsPush(UINT kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}
bool IsCheck(UINT kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}
bool IsRadio(UINT kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Asks for no erasing, since PaintPush and PaintCheck fill the whole client area themselves.
void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

RECT ClientOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// Returns the window's own string, not a copy. The handle must name a live window, and the
// reference must not be kept across a message that could change the text.
const std::string& TextOf(HWND hwnd) {
    return PeekWindow(hwnd)->text;
}

// Draws the text and, with the focus, a dotted frame around its measured extent. The frame's place
// is worked out by hand from the same format flags: in a rectangle from x 1 to 79, centred text 40
// wide starts at 1 + (78 - 40) / 2 = 20, so the dots run from 18 to 62.
void DrawLabel(HWND hwnd, HDC hdc, RECT r, UINT format, bool focus) {
    const std::string& text = TextOf(hwnd);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if (!focus || text.empty())
        return;
    // DT_CALCRECT draws nothing and changes the rectangle it is given, so it works on a copy and r
    // keeps its bounds for the centring below.
    RECT extent = r;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &extent, format | DT_CALCRECT);
    int width = extent.right - extent.left, height = extent.bottom - extent.top;
    int left = r.left;
    if (format & DT_CENTER)
        left = r.left + (r.right - r.left - width) / 2;
    int top = (format & DT_VCENTER) ? r.top + (r.bottom - r.top - height) / 2 : r.top;
    DrawFocusDots(
        hdc, RECT{static_cast<int16_t>(left - 2), static_cast<int16_t>(top - 1),
                  static_cast<int16_t>(left + width + 2), static_cast<int16_t>(top + height + 1)});
}

// A black frame with its corner pixels left out (two pixels thick for the default
// button), a grey face, a white highlight at the top and left and a grey shadow at the
// bottom and right; pressed, only a thin shadow at the top and left and the text one
// pixel down and right.
void PaintPush(HWND hwnd, HDC hdc, const ButtonState& st) {
    RECT r = ClientOf(hwnd);
    int w = r.right, h = r.bottom;
    // The whole area is filled first, so that the four corner pixels the frame leaves out show
    // this brush and not old pixels.
    FillRect(hdc, &r, PrepareControlDc(hwnd, hdc, kCtlColorButton));
    int frame = Kind(hwnd) == BS_DEFPUSHBUTTON ? 2 : 1;
    // The horizontal strips run from 1 to w - 1 and the vertical ones from 1 to h - 1, which is
    // what leaves the corners open at either frame thickness.
    FillWithColour(hdc, 1, 0, w - 1, frame, COLOR_WINDOWFRAME);
    FillWithColour(hdc, 1, h - frame, w - 1, h, COLOR_WINDOWFRAME);
    FillWithColour(hdc, 0, 1, frame, h - 1, COLOR_WINDOWFRAME);
    FillWithColour(hdc, w - frame, 1, w, h - 1, COLOR_WINDOWFRAME);
    RECT face{static_cast<int16_t>(frame), static_cast<int16_t>(frame),
              static_cast<int16_t>(w - frame), static_cast<int16_t>(h - frame)};
    FillWithColour(hdc, face, COLOR_BTNFACE);
    int offset = 0;
    if (st.pressed) {
        FillWithColour(hdc, face.left, face.top, face.right, face.top + 1, COLOR_BTNSHADOW);
        FillWithColour(hdc, face.left, face.top, face.left + 1, face.bottom, COLOR_BTNSHADOW);
        offset = 1;
    } else {
        // Buttons lower than 18 pixels get a single line of bevel. With two, each pass moves one
        // pixel inward and the highlight stops one pixel shorter, so light and shadow meet on a
        // diagonal. For a face from x 1 to 79, the first highlight row ends before 78 and the
        // second before 77.
        int bevel = h >= 18 ? 2 : 1;
        for (int i = 0; i < bevel; ++i) {
            FillWithColour(hdc, face.left, face.top + i, face.right - i - 1, face.top + i + 1,
                           COLOR_BTNHIGHLIGHT);
            FillWithColour(hdc, face.left + i, face.top, face.left + i + 1, face.bottom - i - 1,
                           COLOR_BTNHIGHLIGHT);
            FillWithColour(hdc, face.left + i, face.bottom - i - 1, face.right, face.bottom - i,
                           COLOR_BTNSHADOW);
            FillWithColour(hdc, face.right - i - 1, face.top + i, face.right - i, face.bottom,
                           COLOR_BTNSHADOW);
        }
    }
    // Moving the whole rectangle shifts the focus dots together with the text.
    RECT text = Offset(face, offset, offset);
    DrawLabel(hwnd, hdc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetFocus() == hwnd);
}

// The circle of a radio button, one row of 13 pixels a string: '#' frame, '.' inside.
constexpr const char* kCircle[kBoxSize] = {
    "    #####    ", "  ##.....##  ", " #.........# ", " #.........# ", "#...........#",
    "#...........#", "#...........#", "#...........#", "#...........#", " #.........# ",
    " #.........# ", "  ##.....##  ", "    #####    ",
};

// Draws the box or circle at the left edge, starting at row `top`. A pressed one is filled with
// the button face colour instead of the window colour.
void DrawBox(HDC hdc, int top, UINT kind, WORD check, bool pressed) {
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    COLORREF inside = GetSysColor(pressed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (IsRadio(kind)) {
        for (int y = 0; y < kBoxSize; ++y) {
            for (int x = 0; x < kBoxSize; ++x) {
                char c = kCircle[y][x];
                // Blanks lie outside the circle and are skipped, so the background already filled
                // in stays visible there.
                if (c != ' ')
                    SetPixel(hdc, x, top + y, c == '#' ? frame : inside);
            }
        }
        // A square of 5 pixels, from 4 up to 9, leaves 4 pixels on either side of the 13.
        if (check)
            FillWithColour(hdc, 4, top + 4, 9, top + 9, COLOR_WINDOWFRAME);
        return;
    }
    FillWithColour(hdc, 0, top, kBoxSize, top + kBoxSize, COLOR_WINDOWFRAME);
    FillWithColour(hdc, 1, top + 1, kBoxSize - 1, top + kBoxSize - 1,
                   pressed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (!check)
        return;
    // The cross of the check mark; a third state is drawn grey.
    COLORREF ink = GetSysColor(check == 2 ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME);
    // i runs from 2 to 10. The frame takes 0 and 12, so one pixel stays free between cross and
    // frame, and the two diagonals meet at 6.
    for (int i = 2; i <= kBoxSize - 3; ++i) {
        SetPixel(hdc, i, top + i, ink);
        SetPixel(hdc, kBoxSize - 1 - i, top + i, ink);
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& st) {
    RECT r = ClientOf(hwnd);
    FillRect(hdc, &r, PrepareControlDc(hwnd, hdc, kCtlColorButton));
    // Centres the box on the height: a client area 17 pixels high puts it at (17 - 13) / 2 = 2.
    DrawBox(hdc, (r.bottom - kBoxSize) / 2, Kind(hwnd), st.check, st.pressed);
    RECT text = r;
    text.left = kBoxSize + kBoxGap;
    DrawLabel(hwnd, hdc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, GetFocus() == hwnd);
}

// The frame is drawn along the middle of the text's line; the inside is not painted, so
// that the controls it holds show through.
void PaintGroup(HWND hwnd, HDC hdc) {
    RECT r = ClientOf(hwnd);
    // The brush is not used for the whole area here, just to clear the strip behind the label
    // further down.
    HBRUSH brush = PrepareControlDc(hwnd, hdc, kCtlColorButton);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    int mid = tm.tmHeight / 2;
    FillWithColour(hdc, 0, mid, r.right, mid + 1, COLOR_WINDOWFRAME);
    FillWithColour(hdc, 0, r.bottom - 1, r.right, r.bottom, COLOR_WINDOWFRAME);
    FillWithColour(hdc, 0, mid, 1, r.bottom, COLOR_WINDOWFRAME);
    FillWithColour(hdc, r.right - 1, mid, r.right, r.bottom, COLOR_WINDOWFRAME);
    const std::string& text = TextOf(hwnd);
    if (text.empty())
        return;
    RECT label{8, 0, static_cast<int16_t>(r.right - 8), static_cast<int16_t>(tm.tmHeight)};
    RECT extent = label;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &extent,
             DT_SINGLELINE | DT_CALCRECT);
    // Clears a gap in the top line two pixels wider than the text on both sides. The label starts
    // at 8, so the gap starts at 6. The limit of r.right - 1 keeps a long label from wiping out
    // the right edge.
    extent.left -= 2;
    extent.right = static_cast<int16_t>(std::min<int>(extent.right + 2, r.right - 1));
    FillRect(hdc, &extent, brush);
    DrawLabel(hwnd, hdc, label, DT_LEFT | DT_SINGLELINE, false);
}

// The font goes in before any painter runs, because the group box's line and the label's place
// depend on its measurements. The old font is selected again at the end. Kinds that are neither
// group box nor push button are drawn as a box or circle with text.
void Paint(HWND hwnd, HDC hdc) {
    ButtonState* st = StateOf(hwnd);
    if (!st)
        return;
    HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
    UINT kind = Kind(hwnd);
    if (kind == BS_GROUPBOX) {
        PaintGroup(hwnd, hdc);
    } else if (IsPush(kind)) {
        PaintPush(hwnd, hdc, *st);
    } else {
        PaintCheck(hwnd, hdc, *st);
    }
    SelectObject(hdc, oldFont);
}

// Does nothing when the state stays the same, so mouse moves within a held button cause no
// repaint.
void SetPressed(HWND hwnd, bool pressed) {
    ButtonState* st = StateOf(hwnd);
    if (!st || st->pressed == pressed)
        return;
    st->pressed = pressed;
    Redraw(hwnd);
}

// An automatic radio button checks itself and clears every other radio button of its
// group, hidden or disabled ones too.
void CheckRadioInGroup(HWND hwnd) {
    // The children are copied into a vector because the search for the group's start has to walk
    // backwards.
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(GetParent(hwnd), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end())
        return;
    auto starts = [](HWND c) { return (GetWindowLong(c, GWL_STYLE) & WS_GROUP) != 0; };
    // A group runs from a sibling with WS_GROUP up to the next one that has it. With A and D
    // marked among A, B, C, D, a click on C steps back to A and stops before D, so A and B are
    // cleared if they are radio buttons. Without a mark before it, the group starts at the first
    // child.
    auto first = at;
    while (first != siblings.begin() && !starts(*first)) --first;
    // The search starts after the button itself, as its own WS_GROUP begins the group and must not
    // end it.
    auto last = std::find_if(at + 1, siblings.end(), starts);
    for (auto it = first; it != last; ++it) {
        if (*it != hwnd && IsRadio(Kind(*it)))
            SendMessage(*it, BM_SETCHECK, 0, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

// A click: automatic buttons change their check, then the parent hears BN_CLICKED.
void Click(HWND hwnd) {
    ButtonState* st = StateOf(hwnd);
    if (!st)
        return;
    UINT kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX)
        SendMessage(hwnd, BM_SETCHECK, st->check ? 0 : 1, 0);
    // Steps through 0, 1, 2 and back to 0.
    if (kind == BS_AUTO3STATE)
        SendMessage(hwnd, BM_SETCHECK, (st->check + 1) % 3, 0);
    if (kind == BS_AUTORADIOBUTTON)
        CheckRadioInGroup(hwnd);
    // The messages above can run other code, so the window may be gone by now.
    if (!IsWindow(hwnd))
        return;
    // The notification is the last step: the parent may destroy the button while handling it, so
    // nothing after it may touch the record.
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, BN_CLICKED));
}

// Ends a press without a click, both when the focus leaves and as the first half of a mouse
// release. Clearing spaceDown makes a key-up that arrives later harmless.
void CancelPress(HWND hwnd) {
    ButtonState* st = StateOf(hwnd);
    if (!st)
        return;
    if (st->tracking && GetCapture() == hwnd)
        ReleaseCapture();
    st->tracking = st->spaceDown = false;
    SetPressed(hwnd, false);
}

// The two push button codes tell a dialog which button has the default look now. A group box
// answers as static, so it is not taken for a button.
UINT DialogCodeOf(UINT kind) {
    switch (kind) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default:
            return DLGC_BUTTON;
    }
}

// A group box lies over the controls it frames: the mouse goes on to the one beneath.
LRESULT PassMouseOn(HWND hwnd, UINT message, LPARAM lParam) {
    // Screen coordinates serve as common ground between the group box and the sibling that
    // receives the message.
    POINT pt = MAKEPOINT(lParam);
    ClientToScreen(hwnd, &pt);
    // GW_HWNDNEXT goes down the Z order, so the first visible, enabled window under the point is
    // the topmost one beneath. If that is another group box, it passes the message on in turn.
    for (HWND c = GetWindow(hwnd, GW_HWNDNEXT); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        if (!IsWindowVisible(c) || !IsWindowEnabled(c) || !PtInRect(&r, pt))
            continue;
        POINT local = pt;
        ScreenToClient(c, &local);
        // The key flags are built anew because this function is not given wParam, and the point is
        // in the receiver's own client coordinates.
        return SendMessage(c, message, MouseKeyFlags(), MAKELPARAM(local.x, local.y));
    }
    return 0;
}

LRESULT Mouse(HWND hwnd, UINT message, LPARAM lParam) {
    ButtonState* st = StateOf(hwnd);
    if (!st)
        return 0;
    RECT r = ClientOf(hwnd);
    bool inside = PtInRect(&r, MAKEPOINT(lParam));
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            // SetFocus sends messages that may destroy the button, so the record is fetched again
            // before it is written.
            if (!(st = StateOf(hwnd)))
                return 0;
            // With the capture, moves and the release arrive here even when the pointer has left
            // the button.
            SetCapture(hwnd);
            st->tracking = true;
            SetPressed(hwnd, true);
            return 0;
        case WM_MOUSEMOVE:
            // Dragging off the button raises it and dragging back pushes it in again; tracking
            // stays on throughout.
            if (st->tracking)
                SetPressed(hwnd, inside);
            return 0;
        case WM_LBUTTONUP: {
            if (!st->tracking)
                return 0;
            // Read before CancelPress clears it. A release outside the button finds it raised by
            // the last move and does not click.
            bool click = st->pressed;
            CancelPress(hwnd);
            if (click)
                Click(hwnd);
            return 0;
        }
        default:
            return 0;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* st = StateOf(hwnd);
    if (!st)
        return DefWindowProc(hwnd, message, wParam, lParam);
    UINT kind = Kind(hwnd);
    // This range covers the move and all the left, right and middle button messages, so a group
    // box handles none of them itself.
    if (kind == BS_GROUPBOX && message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)
        return PassMouseOn(hwnd, message, lParam);
    switch (message) {
        // Gives the raw extra bytes the defaults of ButtonState before any other message relies on
        // them.
        case WM_CREATE:
            *st = ButtonState{};
            return 0;
        case WM_GETDLGCODE:
            return DialogCodeOf(kind);
        case WM_SETFOCUS:
            Redraw(hwnd);
            if (IsPush(kind))
                UpdateDefaultLook(DialogOf(hwnd), hwnd);
            return 0;
        // wParam is the window that receives the focus, which decides where the default look goes
        // next.
        case WM_KILLFOCUS:
            CancelPress(hwnd);
            Redraw(hwnd);
            if (IsPush(kind))
                UpdateDefaultLook(DialogOf(hwnd), static_cast<HWND>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (kind == BS_GROUPBOX)
                return 0;
            return Mouse(hwnd, message, lParam);
        case WM_KEYDOWN:
            // Bit 30 of lParam is set when the key was already down, so auto-repeat does not press
            // the button again.
            if (wParam == VK_SPACE && kind != BS_GROUPBOX && !(lParam & (1 << 30))) {
                st->spaceDown = true;
                SetPressed(hwnd, true);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && st->spaceDown) {
                st->spaceDown = false;
                SetPressed(hwnd, false);
                Click(hwnd);
            }
            return 0;
        // Clicks at once, without showing the button pressed or taking the capture.
        case kButtonClick:
            Click(hwnd);
            return 0;
        case BM_GETCHECK:
            return (IsCheck(kind) || IsRadio(kind)) ? st->check : 0;
        case BM_SETCHECK: {
            if (!IsCheck(kind) && !IsRadio(kind))
                return 0;
            // A two-state check box keeps any mark as 1: only a three-state box shows a 2.
            WPARAM highest = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX ? 1 : 2;
            // A value above the highest becomes 1, not the highest: 2 sent to a two-state box and
            // 5 sent to a three-state box both give 1.
            auto check = static_cast<WORD>(wParam > highest ? 1 : wParam);
            if (st->check != check) {
                st->check = check;
                Redraw(hwnd);
            }
            return 0;
        }
        case BM_GETSTATE:
            // The check takes the low two bits, 4 means pressed and 8 focused: a checked box with
            // the focus returns 9.
            return st->check | (st->pressed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0);
        case BM_SETSTATE:
            SetPressed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            LONG style = GetWindowLong(hwnd, GWL_STYLE);
            // Replaces the low byte alone, so the window style bits above it, WS_GROUP among them,
            // survive.
            SetWindowLong(hwnd, GWL_STYLE, (style & ~0xFFL) | (wParam & 0xFF));
            if (lParam)
                Redraw(hwnd);
            return 0;
        }
        default:
            return ControlDefault(hwnd, message, wParam, lParam, st->font, Paint);
    }
}

}  // namespace

// wndExtra must be the size of ButtonState, since StateOf places the record there. CS_DBLCLKS
// turns a quick second press into WM_LBUTTONDBLCLK, which Mouse treats as an ordinary press, so
// fast clicking loses none. No class brush is needed because the painters fill their own
// background.
const SystemClass kButtonClass = {
    .name = "BUTTON",
    .style = CS_DBLCLKS,
    .proc = ButtonProc,
    .wndExtra = sizeof(ButtonState),
    .cursor = IDC_ARROW,
    .backgroundIndex = 0,
};

}  // namespace w16::user
