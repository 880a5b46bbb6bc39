// Dialog boxes: the dialog class, making a dialog from its layout, the modal run,
// DefDlgProc, EndDialog, DialogBox and the dialog units' API.
#include "user/class.h"
#include "user/dialog.h"

#include <algorithm>
#include <cstdio>

#include "gdi/gdi.h"
#include "kernel/services.h"
#include "kernel/resource.h"
#include "user/message.h"
#include "user/nonclient.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Builds a dialog window from a DialogLayout, runs it modally and supplies the default behaviour
// behind its dialog procedure. DialogBoxParam turns a template into a layout, CreateDialogWindow
// makes the window and its controls and sends WM_INITDIALOG, and RunModalDialog loops until the
// dialog has ended or is gone. The DialogState in the window's extra bytes ties these together:
// DefDlgProc reads the procedure from it, and EndDialog leaves the result there for the loop to
// find. Nearly every message sent can destroy the dialog, so handles and state are looked up again
// afterwards.
void Trace(const std::string& line) {
    kernel::TraceLine(line);
}

std::string CaptionOf(HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    return w ? TraceText(w->text) : std::string();
}

// The window rectangle around a client rectangle, kept on the screen.
RECT WindowRectFor(const RECT& client, DWORD style, DWORD exStyle) {
    // Measures the frame by taking the client area of a large trial window. If inner is (4,
    // 23)-(996, 996), a client area of (100, 100)-(300, 200) gives left 96, top 77, width 208 and
    // height 127.
    RECT probe{0, 0, 1000, 1000};
    RECT inner = ClientFromWindowRect(probe, style, exStyle);
    int left = client.left - inner.left, top = client.top - inner.top;
    int width = (client.right - client.left) + inner.left + (probe.right - inner.right);
    int height = (client.bottom - client.top) + inner.top + (probe.bottom - inner.bottom);
    if (!(style & WS_CHILD)) {
        const SIZE screen = TheUser().screen();
        // The outer max wins when the dialog is larger than the screen, so its top left corner
        // stays visible and the excess runs off the right or bottom.
        left = std::max(0, std::min(left, screen.cx - width));
        top = std::max(0, std::min(top, screen.cy - height));
    }
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
}

// The first control whose code says it is the default push button.
WORD FindDefaultButton(HWND dlg) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (DialogCode(c) & DLGC_DEFPUSHBUTTON)
            return static_cast<WORD>(GetDlgCtrlID(c));
    }
    return 0;
}

bool MakeControls(HWND dlg, HINSTANCE instance, const DialogLayout& layout) {
    for (const ItemLayout& item : layout.items) {
        LPCSTR text = item.textIsId ? MAKEINTRESOURCE(item.textId) : item.text.c_str();
        HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, item.className.c_str(), text,
                                item.style | WS_CHILD, item.rect.left, item.rect.top,
                                item.rect.right - item.rect.left, item.rect.bottom - item.rect.top,
                                dlg, item.id, instance, nullptr);
        // Creating a control runs code that may destroy the dialog, so both are checked. On false
        // the dialog may still exist, and the caller destroys it then.
        if (!c || !IsWindow(dlg))
            return false;
        if (layout.font)
            SendMessage(c, WM_SETFONT, layout.font, FALSE);
    }
    return true;
}

// The default handling of a message the dialog procedure left alone.
LRESULT DefaultDialogHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = DialogStateOf(hwnd);
    switch (message) {
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
            } else {
                // Closing only posts the Cancel command and leaves ending the dialog to its
                // procedure. The command is posted with a zero handle when there is no Cancel
                // button.
                PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            }
            return 0;
        }
        case WM_SYSCOMMAND: {
            // The low four bits can carry a hit-test code, as in SC_MOUSEMENU | HTSYSMENU, and are
            // dropped before comparing.
            UINT command = wParam & 0xFFF0;
            if (!SystemCommandAllowed(hwnd, command))
                return 0;
            if (command == SC_MOUSEMENU) {
                TrackSystemMenu(hwnd);
                return 0;
            }
            if (command == SC_KEYMENU && (lParam == 0 || lParam == ' ')) {
                TrackKeyboardMenu(hwnd, lParam == ' ');
                return 0;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Remembers which control had the focus, so that the next activation can give it
                // back.
                HWND focus = GetFocus();
                if (IsChild(hwnd, focus))
                    st->focus = focus;
                return 0;
            }
            [[fallthrough]];
        case WM_SETFOCUS: {
            HWND target = st->focus;
            // The remembered control may have been destroyed, hidden or disabled since, or never
            // set; the first tab stop then takes its place.
            if (!IsChild(hwnd, target) ||
                (GetWindowLong(target, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE)
                target = GetNextDlgTabItem(hwnd, 0, FALSE);
            // Leaves the focus alone when it is already inside the dialog.
            if (target && !IsChild(hwnd, GetFocus()))
                SetFocus(target);
            return 0;
        }
        case WM_NEXTDLGCTL: {
            // A nonzero low word of lParam means wParam is the control itself; otherwise wParam
            // gives the direction, nonzero for the previous tab stop.
            HWND target = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            SetDialogFocus(hwnd, target);
            return 0;
        }
        case DM_GETDEFID:
            return st->defId ? MAKELRESULT(st->defId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            st->defId = wParam;
            UpdateDefaultLook(hwnd, GetFocus());
            return TRUE;
        case WM_GETFONT:
            return st->font;
        case WM_SETFONT:
        case WM_INITDIALOG:
            return 0;
        case WM_NCDESTROY:
            // A font made for this dialog is deleted here, so once the state holds it no other
            // path may delete it.
            if (st->ownFont)
                DeleteObject(st->font);
            st->magic = 0;
            return DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The value a dialog procedure's TRUE gives: these messages take the procedure's result
// itself, every other one DWL_MSGRESULT.
LRESULT HandledResult(HWND hwnd, UINT message, BOOL handled) {
    switch (message) {
        case WM_CTLCOLOR:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
            return static_cast<WORD>(handled);
        default:
            return GetWindowLong(hwnd, DWL_MSGRESULT);
    }
}

// Re-enables the owner when the modal run ends, however it ends.
class OwnerDisabled {
  public:
    // Records the owner only if it was enabled, so an owner that was already disabled stays so
    // afterwards.
    explicit OwnerDisabled(HWND owner) : owner_(owner && IsWindowEnabled(owner) ? owner : 0) {
        if (owner_)
            EnableWindow(owner_, FALSE);
    }
    ~OwnerDisabled() { Restore(); }
    void Restore() {
        if (owner_ && IsWindow(owner_))
            EnableWindow(owner_, TRUE);
        // Makes a second call harmless: RunModalDialog restores early, and the destructor then
        // finds nothing to do.
        owner_ = 0;
    }

  private:
    HWND owner_;
};

}  // namespace

const SystemClass kDialogClass = {
    .name = "#32770",
    .style = CS_SAVEBITS,
    .proc = DefDlgProc,
    .wndExtra = kDialogExtra,
    .cursor = IDC_ARROW,
    .backgroundIndex = COLOR_WINDOW + 1,
};

// Finds only the direct parent: a control nested inside another control gives 0.
HWND DialogOf(HWND control) {
    Window* w = PeekWindow(control);
    if (!w || !IsChildWindow(*w))
        return 0;
    return DialogStateOf(w->parent) ? w->parent : 0;
}

std::string TraceText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // Through a signed char, bytes from 0x80 up would be negative and be taken for control
        // characters. Byte 0x07 comes out as \x07.
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

void UpdateDefaultLook(HWND dlg, HWND focus) {
    DialogState* st = DialogStateOf(dlg);
    if (!st)
        return;
    constexpr UINT kPush = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
    HWND def = st->defId ? GetDlgItem(dlg, st->defId) : 0;
    HWND want = 0;
    // A focused push button takes the default look; with the focus elsewhere, such as in an edit
    // field, it returns to the button named by defId.
    if (focus && IsChild(dlg, focus) && (DialogCode(focus) & kPush)) {
        want = focus;
    } else if (def && (DialogCode(def) & kPush)) {
        want = def;
    }
    // The old default loses its look before the new one gains it, so two direct children do not
    // show it at once. Buttons already in the right state get no message and no needless repaint.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != want && (DialogCode(c) & DLGC_DEFPUSHBUTTON))
            SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    if (want && (DialogCode(want) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(want, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Lets the parent choose the colours and background brush through WM_CTLCOLOR. With no parent, or
// an answer of 0, it sets the window colours itself, so the caller always gets a brush with
// matching colours.
HBRUSH PrepareControlDc(HWND hwnd, HDC hdc, WORD type) {
    HWND parent = GetParent(hwnd);
    auto brush =
        parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, type)))
               : 0;
    if (!brush) {
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return brush;
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc,
                        LPARAM init) {
    // For failures before the state takes over the font; after that, WM_NCDESTROY deletes it.
    auto dropFont = [&] {
        if (layout.ownFont)
            DeleteObject(layout.font);
        return HWND{0};
    };
    const char* className = layout.className.empty() ? "#32770" : layout.className.c_str();
    WindowClass* cls = LookUpClass(className, instance);
    // A class named by the template must reserve enough extra bytes for the dialog's own data, or
    // the state would not fit.
    if (!cls || cls->wndExtra < kDialogExtra)
        return dropFont();
    DWORD exStyle = (layout.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // The dialog stays hidden while its controls are made and WM_INITDIALOG runs; layout.style
    // still holds the visible bit for the end.
    DWORD style = layout.style & ~WS_VISIBLE;
    RECT r = WindowRectFor(layout.client, style, exStyle);
    HWND dlg = CreateWindowEx(exStyle, className, layout.caption.c_str(), style, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, owner, 0, instance, nullptr);
    if (!dlg)
        return dropFont();
    DialogState* st = nullptr;
    if (!(st = ExtraRecord<DialogState>(dlg, kDialogStateOffset))) {
        DestroyWindow(dlg);
        return dropFont();
    }
    *st = DialogState{};
    st->magic = DialogState::kMagic;
    // Until this is set, DefDlgProc has no procedure to call, so the dialog procedure does not see
    // the messages sent during CreateWindowEx.
    st->proc = proc;
    st->font = layout.font;
    st->ownFont = layout.ownFont;
    Trace("dialog created \"" + CaptionOf(dlg) + "\"");

    if (layout.font)
        SendMessage(dlg, WM_SETFONT, layout.font, FALSE);
    if (!IsWindow(dlg) || !MakeControls(dlg, instance, layout)) {
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        // No dropFont here: the state owns the font by now, and a second deletion would follow the
        // one in WM_NCDESTROY.
        return 0;
    }
    // Done before WM_INITDIALOG, so the procedure can read the default button and replace it with
    // DM_SETDEFID.
    if ((st = DialogStateOf(dlg)))
        st->defId = FindDefaultButton(dlg);
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, first, init);
    if (!IsWindow(dlg))
        return 0;
    // A procedure that returns FALSE has placed the focus itself, so it is not moved.
    if (setFocus && first && IsWindow(first))
        SetDialogFocus(dlg, first);
    if (IsWindow(dlg) && (layout.style & WS_VISIBLE))
        ShowWindow(dlg, SW_SHOWNORMAL);
    return IsWindow(dlg) ? dlg : 0;
}

// Returns the value given to EndDialog, 0 if the dialog was destroyed without it, or -1 if dlg is
// not a dialog. The dialog window is gone on return.
int RunModalDialog(HWND dlg, HWND owner, int msgf) {
    DialogState* st = DialogStateOf(dlg);
    if (!st)
        return -1;
    st->modal = true;
    OwnerDisabled disabled(owner);
    // A dialog that ended in WM_INITDIALOG is never shown.
    if (!st->ended && !IsWindowVisible(dlg))
        ShowWindow(dlg, SW_SHOWNORMAL);
    // Passes no window for idle messages when the dialog's style declines them.
    HWND idleTo = (GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG) ? 0 : owner;
    RunModalLoop(
        idleTo,
        [&] {
            // Looked up on every test, because the dialog can be destroyed inside the loop and a
            // kept pointer would then dangle.
            DialogState* now = DialogStateOf(dlg);
            return !now || now->ended;
        },
        msgf, [&](MSG& msg) { return IsDialogMessage(dlg, &msg) != FALSE; });
    st = DialogStateOf(dlg);
    int result = st ? st->result : 0;
    // The owner is enabled and active again before the dialog goes, so that the
    // activation returns to it rather than to some other window.
    disabled.Restore();
    // Only when the dialog is still active; if the user has moved to another window, the
    // activation stays there.
    if (owner && IsWindow(owner) && GetActiveWindow() == dlg)
        SetActiveWindow(owner);
    Trace("dialog ended \"" + CaptionOf(dlg) + "\" " + std::to_string(result));
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    return result;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = DialogStateOf(hwndDlg);
    if (!st)
        return DefWindowProc(hwndDlg, uMsg, wParam, lParam);
    if (DLGPROC proc = st->proc) {
        // Clears the value an earlier message may have left, so a procedure that returns TRUE
        // without setting DWL_MSGRESULT gives 0.
        SetWindowLong(hwndDlg, DWL_MSGRESULT, 0);
        BOOL handled = proc(hwndDlg, uMsg, wParam, lParam);
        // The procedure may have destroyed the dialog, and then there is no window to read
        // DWL_MSGRESULT from.
        if (!DialogStateOf(hwndDlg))
            return handled;
        if (handled)
            return HandledResult(hwndDlg, uMsg, handled);
    }
    return DefaultDialogHandling(hwndDlg, uMsg, wParam, lParam);
}

void WINAPI EndDialog(HWND hwndDlg, int nResult) {
    DialogState* st = DialogStateOf(hwndDlg);
    if (!st) {
        kernel::ReportInvalidHandle("EndDialog", hwndDlg);
        return;
    }
    // Only marks the dialog; RunModalDialog sees the mark and destroys the window, so the
    // procedure can still use it after this call.
    st->ended = true;
    // Keeps the low 16 bits with their sign, so 65535 is returned as -1.
    st->result = static_cast<int16_t>(nResult);
}

int WINAPI DialogBoxParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc,
                          LPARAM lParamInit) {
    HWND owner = 0;
    if (hwndOwner) {
        Window* w = GetWindowObject(hwndOwner, "DialogBox");
        if (!w)
            return -1;
        // A child window passed as owner stands for its top-level window, which is the one
        // disabled during the run.
        owner = TopLevelOf(w)->hwnd;
    }
    std::span<const BYTE> bytes = kernel::ResourceBytes(hinst, lpszDlgTemp, RT_DIALOG);
    DialogLayout layout;
    if (bytes.empty() || !LayoutFromTemplate(bytes, owner, layout)) {
        Trace("dialog not made: no usable template");
        return -1;
    }
    HWND dlg = CreateDialogWindow(hinst, layout, owner, dlgprc, lParamInit);
    // Also reached when the dialog destroys itself during WM_INITDIALOG, so that gives -1 as well.
    if (!dlg) {
        Trace("dialog not made: its window or a control could not be created");
        return -1;
    }
    return RunModalDialog(dlg, owner, MSGF_DIALOGBOX);
}

int WINAPI DialogBox(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc) {
    return DialogBoxParam(hinst, lpszDlgTemp, hwndOwner, dlgprc, 0);
}

void WINAPI MapDialogRect(HWND hwndDlg, RECT FAR* lprc) {
    DialogState* st = DialogStateOf(hwndDlg);
    if (!st || !lprc) {
        if (!st)
            kernel::ReportInvalidHandle("MapDialogRect", hwndDlg);
        return;
    }
    SIZE base = BaseUnitsOf(st->font);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. Multiplying first keeps the fraction: with a base width of 7, 10 units give 70 / 4 =
    // 17, where dividing first would give 10.
    lprc->left = static_cast<int16_t>(lprc->left * base.cx / 4);
    lprc->right = static_cast<int16_t>(lprc->right * base.cx / 4);
    lprc->top = static_cast<int16_t>(lprc->top * base.cy / 8);
    lprc->bottom = static_cast<int16_t>(lprc->bottom * base.cy / 8);
}

DWORD WINAPI GetDialogBaseUnits(void) {
    // Uses font 0 rather than a dialog's own font, so the result can differ from the units
    // MapDialogRect applies.
    SIZE base = BaseUnitsOf(0);
    return static_cast<DWORD>(MAKELONG(base.cx, base.cy));
}
