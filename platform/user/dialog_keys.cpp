// The dialog keyboard interface: IsDialogMessage, the controls' dialog codes, tab and group
// order, the focus a key gives, Enter, Esc and mnemonics.
#include <vector>

#include "user/dialog.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

std::vector<HWND> ControlsOf(HWND dlg) {
    std::vector<HWND> controls;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
    return controls;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// A control's own styles decide, so that the order holds while the dialog is still hidden
// (WM_INITDIALOG).
bool Usable(HWND c) {
    return (StyleOf(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// Where `ctrl` stands in the list, or -1.
int IndexOf(const std::vector<HWND>& list, HWND ctrl) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == ctrl)
            return static_cast<int>(i);
    }
    return -1;
}

// The next (or previous) control of list[first, last) after position `from` that
// `accept` takes, going round; `from` may lie outside the range to start at its edge.
template <class Accept>
HWND Cycle(const std::vector<HWND>& list, int first, int last, int from, bool previous,
           Accept accept) {
    int n = last - first;
    if (n <= 0)
        return 0;
    if (from < first || from >= last)
        from = previous ? last : first - 1;
    for (int step = 1; step <= n; ++step) {
        int i = first + (((from - first) + (previous ? -step : step)) % n + n) % n;
        if (accept(list[i]))
            return list[i];
    }
    return 0;
}

bool IsPushButton(UINT code) {
    return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// A character in upper case by the ANSI rules (AnsiUpper of a character in a pointer's
// low byte).
char Upper(char c) {
    auto low = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<BYTE>(c)));
    return static_cast<char>(reinterpret_cast<uintptr_t>(AnsiUpper(low)));
}

// The character a text marks with '&' (upper case), or 0.
char MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return Upper(text[i + 1]);
        ++i;
    }
    return 0;
}

// The control a static's mnemonic leads to: the next one after it that is not a static,
// when that can take the focus.
HWND AfterStatic(const std::vector<HWND>& list, int at) {
    for (std::size_t i = at + 1; i < list.size(); ++i) {
        if (DialogCode(list[i]) & DLGC_STATIC)
            continue;
        return Usable(list[i]) ? list[i] : 0;
    }
    return 0;
}

// Acts on the control whose text marks `ch`, starting after the focus; false when none.
bool DoMnemonic(HWND dlg, char ch) {
    char key = Upper(ch);
    std::vector<HWND> list = ControlsOf(dlg);
    int n = static_cast<int>(list.size());
    int from = IndexOf(list, GetFocus());
    for (int step = 1; step <= n; ++step) {
        int i = ((from + step) % n + n) % n;
        HWND c = list[i];
        Window* w = PeekWindow(c);
        if (!w || !(w->style & WS_VISIBLE) || MnemonicOf(w->text) != key)
            continue;
        UINT code = DialogCode(c);
        if (code & DLGC_STATIC) {
            HWND target = AfterStatic(list, i);
            if (!target)
                continue;
            SetDialogFocus(dlg, target);
        } else if (!IsWindowEnabled(c)) {
            continue;
        } else if (IsPushButton(code)) {
            SendMessage(c, kButtonClick, 0, 0);
        } else if (code & DLGC_BUTTON) {
            SetDialogFocus(dlg, c);
            SendMessage(c, kButtonClick, 0, 0);
        } else {
            SetDialogFocus(dlg, c);
        }
        return true;
    }
    return false;
}

// Sends the command of a button of the dialog; a disabled button only beeps.
void PressButton(HWND dlg, WORD id, HWND button) {
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, id, MAKELPARAM(button, BN_CLICKED));
}

// Enter: the focused push button, else the default button, else IDOK.
void PressDefault(HWND dlg) {
    HWND focus = GetFocus();
    if (IsChild(dlg, focus) && IsPushButton(DialogCode(focus))) {
        PressButton(dlg, static_cast<WORD>(GetDlgCtrlID(focus)), focus);
        return;
    }
    LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
    WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    PressButton(dlg, id, GetDlgItem(dlg, id));
}

bool IsArrow(WPARAM vk) {
    return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

// A key the dialog manager takes before the control; true when it did.
bool DialogKey(HWND dlg, const MSG& msg) {
    UINT code = DialogCode(msg.hwnd, &msg);
    if (code & DLGC_WANTMESSAGE)
        return false;
    HWND focus = GetFocus();
    switch (msg.wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                return false;
            SetDialogFocus(dlg, GetNextDlgTabItem(dlg, focus, GetKeyState(VK_SHIFT) < 0));
            return true;
        case VK_RETURN:
            PressDefault(dlg);
            return true;
        case VK_ESCAPE:
            PressButton(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL));
            return true;
        default:
            break;
    }
    if (!IsArrow(msg.wParam) || (code & DLGC_WANTARROWS))
        return false;
    HWND next = GetNextDlgGroupItem(dlg, focus, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    if (next && next != focus)
        SetDialogFocus(dlg, next);
    return true;
}

}  // namespace

UINT DialogCode(HWND control, const MSG* msg) {
    return static_cast<UINT>(SendMessage(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

void SetDialogFocus(HWND dlg, HWND control) {
    if (!control || !IsWindow(control))
        return;
    SetFocus(control);
    if (GetFocus() == control && (DialogCode(control) & DLGC_HASSETSEL))
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI IsDialogMessage(HWND hwndDlg, MSG FAR* lpmsg) {
    if (!lpmsg || !IsWindow(hwndDlg))
        return FALSE;
    if (lpmsg->hwnd != hwndDlg && !IsChild(hwndDlg, lpmsg->hwnd))
        return FALSE;
    switch (lpmsg->message) {
        case WM_KEYDOWN:
            if (DialogKey(hwndDlg, *lpmsg))
                return TRUE;
            break;
        case WM_CHAR:
            // A character the focus does not take is a mnemonic, as with Alt.
            if (!(DialogCode(lpmsg->hwnd, lpmsg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) &&
                DoMnemonic(hwndDlg, static_cast<char>(lpmsg->wParam)))
                return TRUE;
            break;
        case WM_SYSCHAR:
            if (lpmsg->wParam == ' ') {
                SendMessage(hwndDlg, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            } else if (!DoMnemonic(hwndDlg, static_cast<char>(lpmsg->wParam))) {
                MessageBeep(0);
            }
            return TRUE;
        default:
            break;
    }
    TranslateMessage(lpmsg);
    DispatchMessage(lpmsg);
    return TRUE;
}

// Tab stops that are visible and enabled, in template order, going round.
HWND WINAPI GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious) {
    if (!GetWindowObject(hwndDlg, "GetNextDlgTabItem"))
        return 0;
    std::vector<HWND> list = ControlsOf(hwndDlg);
    HWND next = Cycle(list, 0, static_cast<int>(list.size()), IndexOf(list, hwndCtrl), fPrevious,
                      [](HWND c) { return (StyleOf(c) & WS_TABSTOP) && Usable(c); });
    return next ? next : hwndCtrl;
}

// A group runs from a control with WS_GROUP up to the next one; statics are passed over.
HWND WINAPI GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious) {
    if (!GetWindowObject(hwndDlg, "GetNextDlgGroupItem"))
        return 0;
    std::vector<HWND> list = ControlsOf(hwndDlg);
    int at = IndexOf(list, hwndCtrl);
    if (at < 0)
        return 0;
    int first = at, last = at + 1;
    while (first > 0 && !(StyleOf(list[first]) & WS_GROUP)) --first;
    while (last < static_cast<int>(list.size()) && !(StyleOf(list[last]) & WS_GROUP)) ++last;
    HWND next = Cycle(list, first, last, at, fPrevious,
                      [](HWND c) { return Usable(c) && !(DialogCode(c) & DLGC_STATIC); });
    return next ? next : hwndCtrl;
}
