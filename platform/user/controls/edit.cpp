// The EDIT class, single line: typing, the caret, selection by mouse and keyboard, the
// length limit, password fields and the notifications to the parent.
//
// The text is the window's text. The field always scrolls sideways to keep the caret in
// view, as with ES_AUTOHSCROLL: a field without it on the 16-bit system refused text
// once it was full, which would make the limit depend on the font. A field may hold a
// password: storage its text leaves (replaced, outgrown, destroyed with the field) is
// cleared first, so that no copy stays behind in freed memory.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/class.h"
#include "user/dialog.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Edits one line of text held in the window itself, with the selection, scroll position and
// options in a record in the window's extra bytes. Typing, deleting and EM_REPLACESEL meet in
// ReplaceSelection, which filters and cuts the new text, stores it by ReplaceText and calls
// Changed to scroll, repaint and notify the parent. WM_SETTEXT takes its own way through SetText
// to the same Changed. Moves of the caret go through MoveCaret. Positions are character indices
// that must not pass the end of the text, so they are set before anything is measured or
// announced.
struct EditState {
    // Equal to caret when nothing is selected. Either of the two may be the lower one, so code
    // that needs a range asks SelLow and SelHigh.
    WORD anchor = 0;  // the end of the selection that stays put
    WORD caret = 0;   // the end that moves, where the caret is
    // Holds for text that comes in through ReplaceSelection; SetText does not look at it.
    WORD limit = 30000;
    WORD scroll = 0;  // the first character shown
    bool tracking = false;
    bool modified = false;
    // 0 shows the text as it is.
    char passwordChar = 0;
    HFONT font = 0;
};

constexpr int kMargin = 2;
// One below the largest WORD, so the position after the last character still fits the WORD
// indices.
constexpr WORD kMaxLimit = 0xFFFE;

EditState* StateOf(HWND hwnd) {
    return ExtraRecord<EditState>(hwnd);
}
std::string& TextOf(HWND hwnd) {
    return PeekWindow(hwnd)->text;
}

// Room for a password and more, so that typing seldom outgrows the storage.
constexpr std::size_t kTextRoom = 64;

// Clears all the storage of a text, beyond its end too, and empties it.
void Wipe(std::string& text) {
    // Growing to the capacity does not reallocate, so the call below clears the very buffer the
    // text was in, including bytes left over from a longer text. SecureZeroMemory is used because
    // a plain memset before the buffer is dropped may be optimised away.
    text.resize(text.capacity());
    SecureZeroMemory(text.data(), static_cast<DWORD>(text.size()));
    text.clear();
}

// Wipes the string on whichever return leaves the scope. It holds a reference, so the string has
// to outlive it.
struct WipedOnExit {
    std::string& text;
    ~WipedOnExit() { Wipe(text); }
};

// Puts `insert` in place of `count` characters at `at`, in new storage; the old is wiped.
void ReplaceText(HWND hwnd, std::size_t at, std::size_t count, std::string_view insert) {
    // `at` + `count` must not exceed the length of the text. Replacing 3 characters at 2 in
    // "abcdef" with "X" joins "ab", "X" and "f".
    std::string& text = TextOf(hwnd);
    std::string next;
    // The full size is reserved before appending, so `next` does not reallocate and leave a
    // partial copy behind.
    next.reserve(std::max(kTextRoom, text.size() - count + insert.size()));
    next.append(text, 0, at).append(insert).append(text, at + count);
    // Wiped before the swap, because the old buffer then belongs to `next` and is freed on return.
    Wipe(text);
    text.swap(next);
}
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// What the field shows: the text, or one password character per character.
std::string Shown(HWND hwnd, const EditState& st) {
    // Either way the result is as long as the text, so an index into the one is valid in the
    // other.
    const std::string& text = TextOf(hwnd);
    return st.passwordChar ? std::string(text.size(), st.passwordChar) : text;
}

// A context of the field with its font selected, for measuring.
class FieldDc {
  public:
    // GetDC may fail. The object can still be used then: widths and height come out as 0 and the
    // destructor does nothing.
    FieldDc(HWND hwnd, HFONT font) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {
        if (hdc_)
            old_ = SelectControlFont(hdc_, font);
    }
    ~FieldDc() {
        if (!hdc_)
            return;
        // The old font goes back before the context is released, so the field's font is not left
        // selected in it.
        SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    int Width(const std::string& s, std::size_t from, std::size_t to) const {
        // An empty or reversed range measures 0, which spares the callers a check.
        if (!hdc_ || to <= from)
            return 0;
        return LOWORD(GetTextExtent(hdc_, s.data() + from, static_cast<int>(to - from)));
    }
    int Height() const {
        TEXTMETRIC tm{};
        if (hdc_)
            GetTextMetrics(hdc_, &tm);
        return tm.tmHeight;
    }

  private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_ = 0;
};

int ClientWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r.right;
}

// Text taller than the field starts at the top edge instead of above it.
int TextTop(HWND hwnd, int height) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(0, (r.bottom - height) / 2);
}

// Client x of the boundary before character `index`, negative for one scrolled far out on the
// left. With characters 8 wide and scroll at 3, index 5 gives 2 + 16 = 18 and index 1 gives 2 - 16
// = -14.
int XOf(const FieldDc& dc, const std::string& shown, const EditState& st, std::size_t index) {
    return kMargin + (index >= st.scroll ? dc.Width(shown, st.scroll, index)
                                         : -dc.Width(shown, index, st.scroll));
}

// The character boundary nearest to a client x.
WORD IndexAt(HWND hwnd, const EditState& st, int x) {
    FieldDc dc(hwnd, st.font);
    std::string shown = Shown(hwnd, st);
    // Left of the margin the answer is the character before the first one shown, so dragging past
    // the left edge scrolls back by one with each mouse move.
    if (x < kMargin)
        return st.scroll > 0 ? st.scroll - 1 : 0;
    // The middle of a character decides. With characters 8 wide and no scroll, the first spans 2
    // to 10: x 5 gives index 0 and x 6 gives 1. A point past the last middle gives the end of the
    // text.
    for (std::size_t i = st.scroll; i < shown.size(); ++i) {
        int left = XOf(dc, shown, st, i), right = XOf(dc, shown, st, i + 1);
        if (x < (left + right) / 2)
            return static_cast<WORD>(i);
    }
    return static_cast<WORD>(shown.size());
}

// Scrolls so that the caret shows, and no further than the text needs; places the caret.
void KeepCaretInView(HWND hwnd, EditState& st) {
    FieldDc dc(hwnd, st.font);
    std::string shown = Shown(hwnd, st);
    int room = ClientWidth(hwnd) - 2 * kMargin;
    // Three steps in a fixed order: back to the caret if it lies left of the view, forward until
    // it fits, then back while the rest of the text still fits. With characters 8 wide, room for
    // 40 pixels and the caret at the end of 10 characters, scroll goes from 0 to 5. If the text
    // shrinks to 4, the last step brings it back to 0.
    st.scroll = std::min<WORD>(st.scroll, st.caret);
    while (st.scroll < st.caret && dc.Width(shown, st.scroll, st.caret) > room) ++st.scroll;
    while (st.scroll > 0 && dc.Width(shown, st.scroll - 1, shown.size()) <= room) --st.scroll;
    // The system has one caret, shared by all windows, so a field without the focus must not move
    // it.
    if (GetFocus() == hwnd) {
        int height = dc.Height();
        SetCaretPos(XOf(dc, shown, st, st.caret), TextTop(hwnd, height));
    }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, code));
}

// The text changed: EN_UPDATE before it shows, EN_CHANGE after.
void Changed(HWND hwnd) {
    // The parent may destroy the field or change its text while handling EN_UPDATE. That is why no
    // record is passed in: it is looked up afterwards, and the handle is checked again before
    // EN_CHANGE.
    Notify(hwnd, EN_UPDATE);
    if (EditState* st = StateOf(hwnd)) {
        KeepCaretInView(hwnd, *st);
        Redraw(hwnd);
    }
    if (IsWindow(hwnd))
        Notify(hwnd, EN_CHANGE);
}

void Refused(HWND hwnd) {
    MessageBeep(0);
    Notify(hwnd, EN_MAXTEXT);
}

WORD SelLow(const EditState& st) {
    return std::min(st.anchor, st.caret);
}
WORD SelHigh(const EditState& st) {
    return std::max(st.anchor, st.caret);
}

// Puts `insert` in place of the selection, as much of it as the limit allows.
void ReplaceSelection(HWND hwnd, std::string insert) {
    // `insert` is this function's own copy and may be a piece of a password, so it is wiped on
    // each of the returns below.
    WipedOnExit wiped{insert};
    EditState* st = StateOf(hwnd);
    if (!st)
        return;
    // Drops control characters, line breaks and tabs included. The cast keeps characters from 0x80
    // up, which would be negative as signed char.
    std::erase_if(insert, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    DWORD style = StyleOf(hwnd);
    // With both styles set, upper case wins.
    if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
        (style & ES_UPPERCASE) ? AnsiUpper(insert.data()) : AnsiLower(insert.data());
    }
    WORD lo = SelLow(*st), hi = SelHigh(*st);
    std::size_t kept = TextOf(hwnd).size() - (hi - lo);
    // Counts the selection as already gone: 10 characters with 3 selected and a limit of 8 leave
    // room for 1, so "abc" becomes "a". The comparison guards the unsigned subtraction when
    // SetText has stored more than the limit.
    std::size_t room = st->limit > kept ? st->limit - kept : 0;
    bool cut = insert.size() > room;
    if (cut)
        insert.resize(room);
    // Nothing to insert and nothing to remove: the text is not marked modified and no change is
    // announced, but a refusal still is.
    if (insert.empty() && lo == hi) {
        if (cut)
            Refused(hwnd);
        return;
    }
    ReplaceText(hwnd, lo, hi - lo, insert);
    // The caret goes behind the inserted text before Changed, which measures up to it and lets the
    // parent ask for the selection.
    st->anchor = st->caret = static_cast<WORD>(lo + insert.size());
    st->modified = true;
    Changed(hwnd);
    // Changed may have ended the window, so `st` must not be used from here on.
    if (cut && IsWindow(hwnd))
        Refused(hwnd);
}

// Backspace and Delete: the selection, or the character before or after the caret.
void DeleteAround(HWND hwnd, bool before) {
    EditState* st = StateOf(hwnd);
    if (!st)
        return;
    // Without a selection, the anchor is moved over the neighbouring character, which makes a
    // selection of one for ReplaceSelection to remove: Backspace with the caret at 3 selects 2 to
    // 3. At the matching end of the text nothing happens.
    if (st->anchor == st->caret) {
        std::size_t size = TextOf(hwnd).size();
        if (before ? st->caret == 0 : st->caret >= size)
            return;
        st->anchor = before ? st->caret - 1 : st->caret + 1;
    }
    ReplaceSelection(hwnd, std::string());
}

// With `extend` the anchor stays and the selection grows or shrinks; without it the selection
// collapses to the new position.
void MoveCaret(HWND hwnd, EditState& st, WORD to, bool extend) {
    st.caret = to;
    if (!extend)
        st.anchor = to;
    KeepCaretInView(hwnd, st);
    Redraw(hwnd);
}

void Key(HWND hwnd, EditState& st, WPARAM vk) {
    // GetKeyState returns a negative value while the key is held.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    WORD size = static_cast<WORD>(TextOf(hwnd).size());
    switch (vk) {
        case VK_LEFT:
            // A plain arrow key with a selection goes to the selection's edge on that side and not
            // one character further.
            if (!shift && st.anchor != st.caret)
                return MoveCaret(hwnd, st, SelLow(st), false);
            return MoveCaret(hwnd, st, st.caret ? st.caret - 1 : 0, shift);
        case VK_RIGHT:
            if (!shift && st.anchor != st.caret)
                return MoveCaret(hwnd, st, SelHigh(st), false);
            return MoveCaret(hwnd, st, std::min<WORD>(st.caret + 1, size), shift);
        case VK_HOME:
            return MoveCaret(hwnd, st, 0, shift);
        case VK_END:
            return MoveCaret(hwnd, st, size, shift);
        case VK_DELETE:
            // The other keys just move the caret, so they stay available in a read-only field.
            if (!(StyleOf(hwnd) & ES_READONLY))
                DeleteAround(hwnd, false);
            return;
        default:
            return;
    }
}

void Character(HWND hwnd, char c) {
    // Guards typed characters alone; EM_REPLACESEL calls ReplaceSelection directly and also works
    // on a read-only field.
    if (!IsWindowEnabled(hwnd) || (StyleOf(hwnd) & ES_READONLY))
        return;
    // Backspace arrives as a character, while Delete is handled in Key.
    if (c == '\b') {
        DeleteAround(hwnd, true);
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
        ReplaceSelection(hwnd, std::string(1, c));
    }
}

void Paint(HWND hwnd, HDC hdc) {
    EditState* st = StateOf(hwnd);
    if (!st)
        return;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, PrepareControlDc(hwnd, hdc, kCtlColorEdit));
    HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    std::string shown = Shown(hwnd, *st);
    int top = TextTop(hwnd, tm.tmHeight);
    // Comes after PrepareControlDc, so the grey replaces a text colour set there.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    // Places a piece by measuring from the first character shown up to it, so `from` must not lie
    // before scroll.
    auto draw = [&](std::size_t from, std::size_t to) {
        if (to <= from)
            return;
        int x = kMargin + LOWORD(GetTextExtent(hdc, shown.data() + st->scroll,
                                               static_cast<int>(from - st->scroll)));
        TextOut(hdc, x, top, shown.data() + from, static_cast<int>(to - from));
        return;
    };
    // Clips the selection to the visible part: 2 to 7 with scroll at 4 becomes 4 to 7. One that
    // lies wholly to the left becomes empty and is not shown.
    WORD lo = std::max(SelLow(*st), st->scroll), hi = std::max(SelHigh(*st), st->scroll);
    bool showSelection = GetFocus() == hwnd && lo < hi;
    // Without a visible selection this call draws the whole text; otherwise the part before it,
    // with the selected part and the rest following below.
    draw(st->scroll, showSelection ? lo : shown.size());
    if (showSelection) {
        int left = kMargin + LOWORD(GetTextExtent(hdc, shown.data() + st->scroll, lo - st->scroll));
        int right =
            kMargin + LOWORD(GetTextExtent(hdc, shown.data() + st->scroll, hi - st->scroll));
        FillWithColour(hdc, left, top, right, top + tm.tmHeight, COLOR_HIGHLIGHT);
        COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        draw(lo, hi);
        SetTextColor(hdc, old);
        draw(hi, shown.size());
    }
    SelectObject(hdc, oldFont);
}

// The caret must exist before KeepCaretInView places it, and it stays hidden until ShowCaret. The
// parent is told last.
void GainFocus(HWND hwnd, EditState& st) {
    FieldDc dc(hwnd, st.font);
    CreateCaret(hwnd, 0, 1, dc.Height());
    KeepCaretInView(hwnd, st);
    ShowCaret(hwnd);
    Redraw(hwnd);
    Notify(hwnd, EN_SETFOCUS);
}

// Gives up a drag in progress and the shared caret. Anchor and caret position are kept, so the
// selection shows again when the focus returns.
void LoseFocus(HWND hwnd, EditState& st) {
    if (st.tracking && GetCapture() == hwnd)
        ReleaseCapture();
    st.tracking = false;
    DestroyCaret();
    Redraw(hwnd);
    Notify(hwnd, EN_KILLFOCUS);
}

LRESULT SetSelection(HWND hwnd, EditState& st, LPARAM lParam) {
    WORD size = static_cast<WORD>(TextOf(hwnd).size());
    WORD start = LOWORD(lParam), end = HIWORD(lParam);
    // Both ends are cut to the text length, so an end of 0xFFFF selects up to the last character.
    // The start becomes the anchor even when it is the higher one.
    st.anchor = std::min(start, size);
    st.caret = std::min(end, size);
    KeepCaretInView(hwnd, st);
    Redraw(hwnd);
    return 0;
}

LRESULT SetText(HWND hwnd, EditState& st, LPARAM lParam) {
    auto text = reinterpret_cast<LPCSTR>(lParam);
    // A null or integer value in place of a pointer stands for empty text.
    ReplaceText(hwnd, 0, TextOf(hwnd).size(), (text && !IS_INTRESOURCE(text)) ? text : "");
    // Reset before Changed, since the old positions may lie beyond the end of the new text.
    st.anchor = st.caret = st.scroll = 0;
    st.modified = false;
    Changed(hwnd);
    return TRUE;
}

LRESULT Mouse(HWND hwnd, UINT message, LPARAM lParam) {
    EditState* st = StateOf(hwnd);
    // Signed, because under the capture the pointer can be left of the field and x negative.
    int x = static_cast<int16_t>(LOWORD(lParam));
    switch (message) {
        case WM_LBUTTONDOWN:
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            // SetFocus runs other handlers: the field may be gone, or the focus may have moved
            // elsewhere, and then no drag starts.
            if (!(st = StateOf(hwnd)) || GetFocus() != hwnd)
                return 0;
            MoveCaret(hwnd, *st, IndexAt(hwnd, *st, x), GetKeyState(VK_SHIFT) < 0);
            st->tracking = true;
            // Keeps the moves coming when the pointer leaves the field, so the selection can go on
            // growing.
            SetCapture(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (st->tracking)
                MoveCaret(hwnd, *st, IndexAt(hwnd, *st, x), true);
            return 0;
        case WM_LBUTTONUP:
            if (st->tracking && GetCapture() == hwnd)
                ReleaseCapture();
            st->tracking = false;
            return 0;
        case WM_LBUTTONDBLCLK:
            // A double click selects the whole text, with the caret at its end.
            st->anchor = 0;
            MoveCaret(hwnd, *st, static_cast<WORD>(TextOf(hwnd).size()), true);
            return 0;
        default:
            return 0;
    }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* st = StateOf(hwnd);
    if (!st)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            *st = EditState{};
            // Other fields keep 0 and show their text until EM_SETPASSWORDCHAR sets a character.
            if (StyleOf(hwnd) & ES_PASSWORD)
                st->passwordChar = '*';
            return 0;
        case WM_GETDLGCODE:
            // Asks a dialog to leave characters and arrow keys to the field, and says that it
            // understands EM_SETSEL.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // The last message a window gets, so the text is cleared here while the window still holds
        // it.
        case WM_NCDESTROY:
            Wipe(TextOf(hwnd));
            return ControlDefault(hwnd, message, wParam, lParam, st->font, Paint);
        case WM_SETTEXT:
            return SetText(hwnd, *st, lParam);
        case WM_SETFOCUS:
            GainFocus(hwnd, *st);
            return 0;
        case WM_KILLFOCUS:
            LoseFocus(hwnd, *st);
            return 0;
        case WM_KEYDOWN:
            Key(hwnd, *st, wParam);
            return 0;
        case WM_CHAR:
            Character(hwnd, static_cast<char>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return Mouse(hwnd, message, lParam);
        case EM_GETSEL:
            return MAKELRESULT(SelLow(*st), SelHigh(*st));
        case EM_SETSEL:
            return SetSelection(hwnd, *st, lParam);
        case EM_REPLACESEL: {
            auto text = reinterpret_cast<LPCSTR>(lParam);
            ReplaceSelection(hwnd, (text && !IS_INTRESOURCE(text)) ? text : "");
            return 0;
        }
        case EM_LIMITTEXT:
            // 0 asks for the largest limit. Text already longer is not cut; it just takes no more.
            st->limit = wParam ? std::min<WORD>(wParam, kMaxLimit) : kMaxLimit;
            return 0;
        case EM_GETMODIFY:
            return st->modified;
        case EM_SETMODIFY:
            st->modified = wParam != 0;
            return 0;
        case EM_SETPASSWORDCHAR:
            st->passwordChar = static_cast<char>(wParam);
            // The new character may be wider or narrower, so scroll position and caret have to be
            // worked out again.
            KeepCaretInView(hwnd, *st);
            Redraw(hwnd);
            return 0;
        case EM_GETPASSWORDCHAR:
            // Through BYTE, so a character from 0x80 up is not returned as a negative number.
            return static_cast<BYTE>(st->passwordChar);
        case EM_GETLINECOUNT:
            return 1;
        case EM_LINELENGTH:
            return static_cast<LRESULT>(TextOf(hwnd).size());
        default:
            return ControlDefault(hwnd, message, wParam, lParam, st->font, Paint);
    }
}

}  // namespace

// wndExtra must match EditState, which StateOf finds there. Without CS_DBLCLKS the double click
// that selects everything would not arrive. Paint fills the background itself, so there is no
// class brush.
const SystemClass kEditClass = {
    .name = "EDIT",
    .style = CS_DBLCLKS,
    .proc = EditProc,
    .wndExtra = sizeof(EditState),
    .cursor = IDC_IBEAM,
    .backgroundIndex = 0,
};

}  // namespace w16::user
