// The dialog manager inside USER: the dialog record, the layout a dialog is made from,
// the modal run, and what the standard controls share with it.
//
// A dialog is a window whose extra bytes hold DWL_MSGRESULT, DWL_DLGPROC and DWL_USER
// (offsets 0, 4, 8) and then, at 16, a DialogState (the procedure lives there: a host
// address does not fit DWL_DLGPROC, which reads 0), marked so that a window of any class can be
// recognised as a dialog. The standard controls (BUTTON, EDIT, STATIC) keep their state
// in their own extra bytes as plain records; their text is the window's text. The
// dialog class "#32770" and the control classes are rows of USER's table of system
// classes (class.h), so they exist from start-up.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "user/class.h"
#include "user/window.h"
#include "wintypes.h"

namespace w16::user {

// The items of a dialog's system menu, in order; 0 is a separator.
constexpr UINT kSystemMenuIds[] = {SC_MOVE, SC_CLOSE, 0, SC_TASKLIST};
constexpr int kSystemMenuItems = static_cast<int>(std::size(kSystemMenuIds));

struct DialogState {
    static constexpr DWORD kMagic = 0x474C4144;  // marks a live dialog record
    DWORD magic = 0;
    DLGPROC proc = nullptr;
    HFONT font = 0;        // the font of the template (0: the system font)
    bool ownFont = false;  // made for this dialog, deleted with it
    bool modal = false;    // a modal loop runs for it
    bool ended = false;
    int result = 0;
    WORD defId = 0;  // DM_SETDEFID; 0 until set or found
    HWND focus = 0;  // the control that had the focus when the dialog lost activation
    bool menuMade = false;
    UINT menuFlags[kSystemMenuItems] = {};  // MF_GRAYED, MF_DISABLED of each item
};

// After the three public longs, at an offset that keeps the record's pointers aligned.
constexpr int kDialogStateOffset = 16;
constexpr int kDialogExtra = kDialogStateOffset + static_cast<int>(sizeof(DialogState));

// A record kept in a window's extra bytes at `offset`; null when the window is gone or
// its extra bytes are too small. The pointer is good until the window is destroyed.
template <class T>
T* ExtraRecord(HWND hwnd, int offset = 0) {
    Window* w = PeekWindow(hwnd);
    if (!w || offset < 0 || w->extra.size() < offset + sizeof(T))
        return nullptr;
    return reinterpret_cast<T*>(w->extra.data() + offset);
}

// The dialog record of a window that is a dialog, or null.
inline DialogState* DialogStateOf(HWND hwnd) {
    auto* st = ExtraRecord<DialogState>(hwnd, kDialogStateOffset);
    return st && st->magic == DialogState::kMagic ? st : nullptr;
}
// The dialog that a control belongs to (its parent when that is a dialog), or 0.
HWND DialogOf(HWND control);

// A control of a dialog as it is to be made, in pixels of the dialog's client area.
struct ItemLayout {
    std::string className;
    std::string text;
    WORD textId = 0;  // the text is the resource id MAKEINTRESOURCE(textId) (an icon, say)
    bool textIsId = false;
    WORD id = 0;
    DWORD style = 0;
    RECT rect{};
};

// A dialog as it is to be made: the client rectangle in screen pixels.
struct DialogLayout {
    DWORD style = 0;
    std::string className;  // empty: the dialog class
    std::string caption;
    RECT client{};
    HFONT font = 0;
    bool ownFont = false;
    std::vector<ItemLayout> items;
};

// The layout of a dialog template (the 16-bit binary layout) for an instance and owner,
// in the units of the template's font; false when the bytes are not a whole template.
// On success the layout owns the font it made.
bool LayoutFromTemplate(std::span<const BYTE> bytes, HWND owner, DialogLayout& layout);

// Makes the dialog and its controls, sends WM_SETFONT and WM_INITDIALOG and applies the
// focus rule; 0 on failure (nothing is left behind, the layout's own font included).
HWND CreateDialogWindow(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc,
                        LPARAM init);
// Runs a made dialog modally with its owner disabled, then destroys it; the EndDialog
// value. `msgf` is the code the WH_MSGFILTER hooks get.
int RunModalDialog(HWND dlg, HWND owner, int msgf);

// The dialog base units of a font (0: the system font): average width low, height high
// (dialog_template.cpp).
SIZE BaseUnitsOf(HFONT font);

// Gives the focus to a control as the keyboard interface does: an edit control gets its
// whole text selected.
void SetDialogFocus(HWND dlg, HWND control);
// The push button that has the default look moves to `focus` when that is a push button,
// and back to the dialog's default button otherwise.
void UpdateDefaultLook(HWND dlg, HWND focus);
// The WM_GETDLGCODE of a control.
UINT DialogCode(HWND control, const MSG* msg = nullptr);

// A private message that presses a button as a click does (for mnemonics). USER keeps
// 0x0300 to 0x03FF for itself.
constexpr UINT kButtonClick = 0x03F0;

// WM_CTLCOLOR types.
constexpr WORD kCtlColorEdit = 1;
constexpr WORD kCtlColorButton = 3;
constexpr WORD kCtlColorStatic = 6;
// Asks the parent for the brush and colours of a control and fills its client area.
HBRUSH PrepareControlDc(HWND hwnd, HDC hdc, WORD type);

// Drawing shared by the controls (dialog_draw.cpp).
void FillWithColour(HDC hdc, const RECT& rect, int colour);
void FillWithColour(HDC hdc, int left, int top, int right, int bottom, int colour);
// The dotted rectangle around the text of a control that has the focus.
void DrawFocusDots(HDC hdc, const RECT& rect);
// Selects a control's font (0: the system font); returns what it replaced.
HGDIOBJ SelectControlFont(HDC hdc, HFONT font);
// Paints a window with a procedure of the form Paint(hwnd, hdc) between BeginPaint and
// EndPaint.
void PaintWith(HWND hwnd, void (*paint)(HWND, HDC));
// What every standard control does alike: painting with `paint` (the background
// included), its font in `font`, repainting when its text or enabled state changes;
// everything else goes to DefWindowProc.
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, HFONT& font,
                       void (*paint)(HWND, HDC));

// The system menu (menu.cpp): whether a command of a dialog's system menu may run, the
// drop-down that a click on the system-menu box opens, and the keyboard's menu mode
// (SC_KEYMENU: Alt or F10 alone, or with the menu `dropped` at once, Alt+Space).
bool SystemCommandAllowed(HWND hwnd, UINT command);
void TrackSystemMenu(HWND hwnd);
void TrackKeyboardMenu(HWND hwnd, bool dropped);

// A text for the trace: control characters shown as C escapes, on one line.
std::string TraceText(const std::string& text);

}  // namespace w16::user
