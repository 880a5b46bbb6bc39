// The system menu of the dialog manager's windows: its items and their states, the
// drop-down that Alt+Space or a click on the system-menu box opens, and the keyboard's menu
// mode that Alt or F10 pressed alone starts.
//
// In the keyboard's mode the system-menu box is selected (drawn inverted) with nothing
// dropped: Enter, Down or Up drops the menu, the items' underlined letters choose them,
// and Esc, Alt, F10 or a click elsewhere leave. Esc in a drop-down opened from the keyboard
// goes back to the selected box, as Windows 3.1's menu bar did.
//
// Only dialogs (message boxes among them) keep a system menu; its items are Move, Close,
// a separator and Switch To, as on a Windows 3.1 dialog. A menu's handle is its window's
// handle with the menu kind in the low four bits, so that it names the window's menu and
// is never taken for a window. Move and Switch To send their commands: DefWindowProc
// answers Move (move.cpp), and nothing Switch To.
#include <algorithm>
#include <cstring>
#include <optional>

#include "gdi/gdi.h"
#include "kernel/handle_table.h"
#include "kernel/services.h"
#include "user/class.h"
#include "user/dialog.h"
#include "user/input.h"
#include "user/message.h"
#include "user/nonclient.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Draws and runs the drop-down while keeping the state of its items. TrackSystemMenu measures the
// items, creates a captured popup window and runs a modal loop in which TrackMessage turns keys
// and mouse events into a selection or a choice, which is then posted to the dialog as
// WM_SYSCOMMAND. An item's index ties together its text here, its id in kSystemMenuIds and its
// flags in the dialog's DialogState, so the three must stay in the same order. The API functions
// at the end reach those flags through the menu handle, and painting and SystemCommandAllowed read
// them.
constexpr const char* kItemTexts[kSystemMenuItems] = {"&Move", "&Close\tAlt+F4", "",
                                                      "S&witch To...\tCtrl+Esc"};
constexpr int kTextLeft = 12;
constexpr int kAccelGap = 24;

// The drop-down's record, in the extra bytes of its window.
struct PopupState {
    // The popup's paint code finds the item flags through this handle, as they live with the
    // dialog and not with the popup.
    HWND owner = 0;
    int selected = -1;
};

// Swaps only the low four bits, so MenuOwnerState can get back to the window by putting the window
// kind in their place.
HMENU MenuHandleOf(HWND hwnd) {
    return static_cast<HMENU>((hwnd & ~0xF) | static_cast<WORD>(HandleKind::Menu));
}

DialogState* MenuOwnerState(HMENU hmenu, const char* function) {
    DialogState* st = nullptr;
    if ((hmenu & 0xF) == static_cast<WORD>(HandleKind::Menu))
        st = DialogStateOf(
            static_cast<HWND>((hmenu & ~0xF) | static_cast<WORD>(HandleKind::Window)));
    // A handle counts only once GetSystemMenu or TrackSystemMenu has set menuMade; before that, a
    // value built by hand is reported as invalid.
    if (!st || !st->menuMade) {
        kernel::ReportInvalidHandle(function, hmenu);
        return nullptr;
    }
    return st;
}

// The item an id names (by command or by position), or -1.
int ItemIndex(UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < static_cast<UINT>(kSystemMenuItems) ? static_cast<int>(item) : -1;
    // An id of 0 marks the separator, so it can't be found by command, only by position.
    for (int i = 0; i < kSystemMenuItems; ++i) {
        if (kSystemMenuIds[i] && kSystemMenuIds[i] == item)
            return i;
    }
    return -1;
}

bool IsSeparator(int i) {
    return kSystemMenuIds[i] == 0;
}

struct MenuMetrics {
    int itemHeight = 0;
    int separatorHeight = 0;
    int width = 0;
    int height = 0;
};

// Sizes the client area from the font in use. With a tmHeight of 16, an item is 20 high and the
// separator 8, which makes 68 for three items and one separator. Without a screen DC all sizes
// stay 0.
MenuMetrics Measure() {
    MenuMetrics m;
    HDC hdc = GetDC(0);
    if (!hdc)
        return m;
    HGDIOBJ old = SelectControlFont(hdc, 0);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    m.itemHeight = tm.tmHeight + 4;
    m.separatorHeight = tm.tmHeight / 2;
    int names = 0, accels = 0;
    for (const char* text : kItemTexts) {
        std::string s(text);
        std::size_t tab = s.find('\t');
        RECT r{};
        std::string name = s.substr(0, tab);
        // DT_CALCRECT only measures, and DrawText leaves the '&' prefix out of the width, as it
        // does when painting.
        DrawText(hdc, name.c_str(), static_cast<int>(name.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        names = std::max<int>(names, r.right);
        if (tab != std::string::npos)
            accels = std::max<int>(
                accels,
                LOWORD(GetTextExtent(hdc, text + tab + 1, static_cast<int>(s.size() - tab - 1))));
    }
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    // Names and accelerators are measured as two columns, so the widest of each fit side by side
    // with the gap between them.
    m.width = kTextLeft + names + kAccelGap + accels + kTextLeft;
    for (int i = 0; i < kSystemMenuItems; ++i)
        m.height += IsSeparator(i) ? m.separatorHeight : m.itemHeight;
    return m;
}

int ItemTop(const MenuMetrics& m, int index) {
    int top = 0;
    for (int i = 0; i < index; ++i) top += IsSeparator(i) ? m.separatorHeight : m.itemHeight;
    return top;
}

// Coordinates are relative to the popup's client area and may lie outside it, which gives -1, as
// does the separator. With items 20 high and a separator of 8, y = 45 falls on the separator (40
// to 47) and y = 50 on item 3.
int ItemAt(const MenuMetrics& m, POINT pt) {
    if (pt.x < 0 || pt.x >= m.width)
        return -1;
    for (int i = 0; i < kSystemMenuItems; ++i) {
        int top = ItemTop(m, i), height = IsSeparator(i) ? m.separatorHeight : m.itemHeight;
        if (pt.y >= top && pt.y < top + height)
            return IsSeparator(i) ? -1 : i;
    }
    return -1;
}

void PaintPopup(HWND popup, HDC hdc) {
    auto* ps = ExtraRecord<PopupState>(popup);
    DialogState* st = ps ? DialogStateOf(ps->owner) : nullptr;
    if (!st)
        return;
    MenuMetrics m = Measure();
    RECT client;
    GetClientRect(popup, &client);
    FillWithColour(hdc, client, COLOR_MENU);
    HGDIOBJ old = SelectControlFont(hdc, 0);
    SetBkMode(hdc, TRANSPARENT);
    for (int i = 0; i < kSystemMenuItems; ++i) {
        int top = ItemTop(m, i);
        if (IsSeparator(i)) {
            FillWithColour(hdc, 0, top + m.separatorHeight / 2, client.right,
                           top + m.separatorHeight / 2 + 1, COLOR_MENUTEXT);
            continue;
        }
        bool selected = i == ps->selected;
        if (selected)
            FillWithColour(hdc, 0, top, client.right, top + m.itemHeight, COLOR_HIGHLIGHT);
        // Grayed wins over selected: such an item can carry the highlight bar but keeps its gray
        // text. An item with MF_DISABLED alone is drawn like an enabled one.
        int colour = (st->menuFlags[i] & MF_GRAYED) ? COLOR_GRAYTEXT
                     : selected                     ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_MENUTEXT;
        SetTextColor(hdc, GetSysColor(colour));
        std::string s(kItemTexts[i]);
        std::size_t tab = s.find('\t');
        std::string name = s.substr(0, tab);
        RECT r{static_cast<int16_t>(kTextLeft), static_cast<int16_t>(top),
               static_cast<int16_t>(client.right - kTextLeft),
               static_cast<int16_t>(top + m.itemHeight)};
        DrawText(hdc, name.c_str(), static_cast<int>(name.size()), &r,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The accelerator shares the name's rectangle, aligned right; DT_NOPREFIX draws it
        // literally.
        if (tab != std::string::npos) {
            std::string accel = s.substr(tab + 1);
            DrawText(hdc, accel.c_str(), static_cast<int>(accel.size()), &r,
                     DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    SelectObject(hdc, old);
}

// Returns early when nothing changes, so mouse moves within one item cause no repaint. The
// background needs no erasing because PaintPopup fills the whole client area.
void Select(HWND popup, int index) {
    auto* ps = ExtraRecord<PopupState>(popup);
    if (!ps || ps->selected == index)
        return;
    ps->selected = index;
    InvalidateRect(popup, nullptr, FALSE);
}

// The next item up or down that is not a separator, going round.
int Step(int from, int direction) {
    int i = from;
    for (int n = 0; n < kSystemMenuItems; ++n) {
        // Adding the count before the second % keeps the index from going negative: up from 0
        // gives (-1 + 4) % 4 = 3. Starting at -1 and going down gives 0, the first item.
        i = ((i + direction) % kSystemMenuItems + kSystemMenuItems) % kSystemMenuItems;
        if (!IsSeparator(i))
            return i;
    }
    return -1;
}

int ItemOfMnemonic(char c) {
    for (int i = 0; i < kSystemMenuItems; ++i) {
        const char* amp = std::strchr(kItemTexts[i], '&');
        // Setting bit 0x20 folds letter case, so 'W' and 'w' both find "S&witch To...". The
        // separator's text has no '&' and is passed over.
        if (amp && (amp[1] | 0x20) == (c | 0x20))
            return i;
    }
    return -1;
}

// How the drop-down ended: an item chosen (enabled or not), Esc, or anything else that
// closes it (Alt, F10, a click elsewhere, its window gone).
enum class PopupEnd { Chosen, Escaped, Dismissed };

bool IsMenuKey(WPARAM vk) {
    return vk == VK_MENU || vk == VK_F10;
}

// A mouse button's message, of the client area (WM_LBUTTONDOWN..) or of the frame
// (WM_NCLBUTTONDOWN..): each button has three in a row, its press, its release and its
// double-click (the input layer makes the frame's by the same offsets).
enum class ButtonMessage { None, Press, Release };

ButtonMessage KindOfButtonMessage(UINT message) {
    UINT offset;
    if (message >= WM_LBUTTONDOWN && message < WM_LBUTTONDOWN + 9)
        offset = message - WM_LBUTTONDOWN;
    else if (message >= WM_NCLBUTTONDOWN && message < WM_NCLBUTTONDOWN + 9)
        offset = message - WM_NCLBUTTONDOWN;
    else
        return ButtonMessage::None;
    return offset % 3 == 1 ? ButtonMessage::Release : ButtonMessage::Press;
}

// One message of the drop-down's loop; sets `end` (and `chosen`) when the menu closes.
// Only keys that do nothing here are translated, so that no character of Esc or Enter is
// left behind for the window the menu returns to.
bool TrackMessage(HWND popup, const MenuMetrics& m, const MSG& msg, int& chosen,
                  std::optional<PopupEnd>& end) {
    auto* ps = ExtraRecord<PopupState>(popup);
    if (!ps)
        return false;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                end = PopupEnd::Escaped;
            } else if (IsMenuKey(msg.wParam)) {
                // The press closes the menu; its release must not open it again.
                ForgetMenuKeyTap();
                end = PopupEnd::Dismissed;
            } else if (msg.wParam == VK_UP || msg.wParam == VK_DOWN) {
                Select(popup, Step(ps->selected, msg.wParam == VK_UP ? -1 : 1));
            } else if (msg.wParam == VK_RETURN) {
                if (ps->selected >= 0) {
                    chosen = ps->selected;
                    end = PopupEnd::Chosen;
                }
            } else {
                TranslateMessage(&msg);
            }
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (int i = ItemOfMnemonic(static_cast<char>(msg.wParam)); i >= 0) {
                chosen = i;
                end = PopupEnd::Chosen;
            }
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return true;
        default:
            break;
    }
    if (msg.hwnd != popup || msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
        if (KindOfButtonMessage(msg.message) != ButtonMessage::Press)
            return false;
        end = PopupEnd::Dismissed;
        return true;
    }
    POINT pt = MAKEPOINT(msg.lParam);
    int item = ItemAt(m, pt);
    if (msg.message == WM_MOUSEMOVE) {
        if (item >= 0)
            Select(popup, item);
    } else if (msg.message == WM_LBUTTONDOWN && item < 0) {
        end = PopupEnd::Dismissed;
    } else if (msg.message == WM_LBUTTONUP && item >= 0) {
        chosen = item;
        end = PopupEnd::Chosen;
    }
    return true;
}

// Drops the system menu below the box with item `first` selected and runs it until it
// closes; `chosen` gets the item chosen.
PopupEnd RunPopup(HWND hwnd, int first, int& chosen) {
    MenuMetrics m = Measure();
    RECT window;
    GetWindowRect(hwnd, &window);
    int frame = GetSystemMetrics(SM_CXDLGFRAME);
    int x = window.left + frame, y = window.top + frame + GetSystemMetrics(SM_CYCAPTION) - 1;
    HWND popup =
        CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_BORDER, x, y, m.width + 2,
                       m.height + 2, hwnd, 0, GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
    auto* ps = ExtraRecord<PopupState>(popup);
    if (!ps) {
        if (popup)
            DestroyWindow(popup);
        return PopupEnd::Dismissed;
    }
    *ps = PopupState{hwnd, first};
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    std::optional<PopupEnd> end;
    RunModalLoop(
        hwnd, [&] { return end || !IsWindow(popup) || !IsWindow(hwnd); }, MSGF_MENU,
        [&](MSG& msg) { return TrackMessage(popup, m, msg, chosen, end); });
    if (GetCapture() == popup)
        ReleaseCapture();
    if (IsWindow(popup))
        DestroyWindow(popup);
    return end.value_or(PopupEnd::Dismissed);
}

// The state of the keyboard's menu while the system-menu box is selected and nothing
// dropped: a key drops the menu (`drop`, the item to select), chooses an item by its
// mnemonic (`chosen`) or leaves (`done`).
struct BoxMode {
    HWND hwnd = 0;
    int chosen = -1;
    int drop = -1;
    bool done = false;
};

// Whether a press that came to the window holding the capture fell on its system-menu box.
bool PressedOnBox(HWND hwnd, const MSG& msg) {
    if (msg.hwnd != hwnd)
        return false;
    POINT at = MAKEPOINT(msg.lParam);
    ClientToScreen(hwnd, &at);
    return SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTSYSMENU;
}

// One message while the box is selected. The keys and buttons are the menu's; the rest
// (timers, painting, mouse moves) goes on as usual.
bool BoxMessage(BoxMode& mode, const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_RETURN || msg.wParam == VK_DOWN) {
                mode.drop = Step(-1, 1);
            } else if (msg.wParam == VK_UP) {
                mode.drop = Step(0, -1);
            } else if (msg.wParam == VK_ESCAPE) {
                mode.done = true;
            } else if (IsMenuKey(msg.wParam)) {
                // A second Alt (or F10) leaves, and its release must not come back.
                ForgetMenuKeyTap();
                mode.done = true;
            } else {
                TranslateMessage(&msg);
            }
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (int i = ItemOfMnemonic(static_cast<char>(msg.wParam)); i >= 0) {
                mode.chosen = i;
                mode.done = true;
            } else {
                MessageBeep(0);
            }
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return true;
        default:
            break;
    }
    ButtonMessage button = KindOfButtonMessage(msg.message);
    if (button == ButtonMessage::Press) {
        // A press on the box drops its menu, as on the real system; anywhere else it
        // leaves, and is not passed on.
        if (msg.message == WM_LBUTTONDOWN && PressedOnBox(mode.hwnd, msg))
            mode.drop = Step(-1, 1);
        else
            mode.done = true;
        return true;
    }
    return button == ButtonMessage::Release;
}

// Posts the command of the item chosen, unless it is greyed or disabled.
void PostChoice(HWND hwnd, int chosen) {
    if (chosen >= 0 && IsWindow(hwnd) && SystemCommandAllowed(hwnd, kSystemMenuIds[chosen]))
        PostMessage(hwnd, WM_SYSCOMMAND, kSystemMenuIds[chosen], 0);
}

void SelectBox(HWND hwnd, bool selected) {
    if (Window* w = PeekWindow(hwnd))
        SelectSystemBox(*w, selected);
}

bool HasSystemMenu(HWND hwnd) {
    DialogState* st = DialogStateOf(hwnd);
    if (!st || !(GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU))
        return false;
    st->menuMade = true;
    return true;
}

}  // namespace

// Refuses only a command whose item is grayed or disabled. Windows without dialog state, menus not
// yet made and commands that aren't items all pass.
bool SystemCommandAllowed(HWND hwnd, UINT command) {
    DialogState* st = DialogStateOf(hwnd);
    int i = ItemIndex(command, MF_BYCOMMAND);
    return !st || !st->menuMade || i < 0 || !(st->menuFlags[i] & (MF_GRAYED | MF_DISABLED));
}

void TrackSystemMenu(HWND hwnd) {
    if (!HasSystemMenu(hwnd))
        return;
    SelectBox(hwnd, true);
    int chosen = -1;
    RunPopup(hwnd, Step(-1, 1), chosen);
    SelectBox(hwnd, false);
    PostChoice(hwnd, chosen);
}

void TrackKeyboardMenu(HWND hwnd, bool dropped) {
    if (!HasSystemMenu(hwnd))
        return;
    SelectBox(hwnd, true);
    BoxMode mode{.hwnd = hwnd, .drop = dropped ? Step(-1, 1) : -1};
    for (;;) {
        if (mode.drop >= 0) {
            PopupEnd end = RunPopup(hwnd, mode.drop, mode.chosen);
            mode.drop = -1;
            // Esc in the drop-down goes back to the box, which stays selected.
            if (end != PopupEnd::Escaped)
                break;
        }
        // Every press comes here, as the real system's menu loop took them all.
        SetCapture(hwnd);
        bool running = RunModalLoop(
            hwnd,
            [&] {
                return mode.done || mode.drop >= 0 || !IsWindow(hwnd) || GetActiveWindow() != hwnd;
            },
            MSGF_MENU, [&](MSG& msg) { return BoxMessage(mode, msg); });
        if (!running || mode.drop < 0)
            break;
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    SelectBox(hwnd, false);
    PostChoice(hwnd, mode.chosen);
}

namespace {

LRESULT CALLBACK MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintWith(hwnd, PaintPopup);
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// wndExtra reserves the bytes in which ExtraRecord finds the PopupState.
const SystemClass kMenuClass = {
    .name = "#32768",
    .style = CS_SAVEBITS,
    .proc = MenuPopupProc,
    .wndExtra = sizeof(PopupState),
    .cursor = IDC_ARROW,
    .backgroundIndex = COLOR_MENU + 1,
};

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

// Only dialogs have a system menu here: any other window gives 0.
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert) {
    if (!GetWindowObject(hwnd, "GetSystemMenu"))
        return 0;
    DialogState* st = DialogStateOf(hwnd);
    if (!st)
        return 0;
    // Reverting enables every item again and gives no handle.
    if (fRevert) {
        std::fill(std::begin(st->menuFlags), std::end(st->menuFlags), 0u);
        return 0;
    }
    st->menuMade = true;
    return MenuHandleOf(hwnd);
}

// The item's previous state, or -1 when the menu has no such item.
BOOL WINAPI EnableMenuItem(HMENU hmenu, UINT idEnableItem, UINT uEnable) {
    DialogState* st = MenuOwnerState(hmenu, "EnableMenuItem");
    int i = st ? ItemIndex(idEnableItem, uEnable) : -1;
    if (i < 0)
        return -1;
    UINT previous = st->menuFlags[i];
    // uEnable carries both the lookup mode and the new state, so only the state bits are stored.
    // Graying position 1 of a fresh menu returns 0; enabling it afterwards returns MF_GRAYED.
    st->menuFlags[i] = uEnable & (MF_GRAYED | MF_DISABLED);
    return static_cast<BOOL>(previous);
}

UINT WINAPI GetMenuState(HMENU hmenu, UINT idItem, UINT fuFlags) {
    DialogState* st = MenuOwnerState(hmenu, "GetMenuState");
    int i = st ? ItemIndex(idItem, fuFlags) : -1;
    if (i < 0)
        return static_cast<UINT>(-1);
    return IsSeparator(i) ? MF_SEPARATOR : st->menuFlags[i];
}
