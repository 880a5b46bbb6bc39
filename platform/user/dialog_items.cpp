// The functions over a dialog's controls: finding them by id, their texts, numbers and
// check marks.
#include <cstdio>
#include <cstring>

#include "user/dialog.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

using namespace w16;
using namespace w16::user;

// Ids compare as the 16-bit words they are, so -1 finds a control made with 0xFFFF.
HWND WINAPI GetDlgItem(HWND hwndDlg, int idControl) {
    Window* dlg = GetWindowObject(hwndDlg, "GetDlgItem");
    if (!dlg)
        return 0;
    // Only the direct children are searched, and the first match in list order wins when two
    // controls share an id.
    for (HWND c : dlg->children) {
        Window* w = PeekWindow(c);
        if (w && IsChildWindow(*w) && w->id == static_cast<WORD>(idControl))
            return c;
    }
    return 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = GetWindowObject(hwnd, "GetDlgCtrlID");
    // Sign extension turns an id of 0xFFFF into -1, which GetDlgItem narrows back to the same
    // word. A window that is not a child gives 0, just as a control with id 0 does.
    return w && IsChildWindow(*w) ? static_cast<int16_t>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam) {
    HWND c = GetDlgItem(hwndDlg, idDlgItem);
    return c ? SendMessage(c, uMsg, wParam, lParam) : 0;
}

void WINAPI SetDlgItemText(HWND hwndDlg, int idDlgItem, LPCSTR lpsz) {
    if (HWND c = GetDlgItem(hwndDlg, idDlgItem))
        SetWindowText(c, lpsz);
}

int WINAPI GetDlgItemText(HWND hwndDlg, int idDlgItem, LPSTR lpsz, int cbMax) {
    HWND c = GetDlgItem(hwndDlg, idDlgItem);
    if (c)
        return GetWindowText(c, lpsz, cbMax);
    // A missing control leaves an empty string, so the caller's buffer is terminated when it has
    // room.
    if (lpsz && cbMax > 0)
        *lpsz = '\0';
    return 0;
}

void WINAPI SetDlgItemInt(HWND hwndDlg, int idControl, UINT uValue, BOOL fSigned) {
    // Room for the longest 16-bit result, "-32768", and its terminator: seven bytes.
    char text[8];
    if (fSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(uValue));
    } else {
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(uValue));
    }
    SetDlgItemText(hwndDlg, idControl, text);
}

// Blanks may stand around the number; anything else, or a value beyond 16 bits, fails.
UINT WINAPI GetDlgItemInt(HWND hwndDlg, int idControl, BOOL FAR* lpfTranslated, BOOL fSigned) {
    // Cleared first so that each early return below reports failure; the returned 0 alone could
    // also be a real number.
    if (lpfTranslated)
        *lpfTranslated = FALSE;
    char text[64];
    if (!GetDlgItemText(hwndDlg, idControl, text, sizeof text))
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Without fSigned a '-' is not consumed, so "-5" fails for want of digits.
    bool negative = fSigned && *p == '-';
    if (negative)
        ++p;
    // Reading digits stops once the value passes 65536, so it can't exceed 655369 and overflow.
    // "99999" is read whole and fails the range check; "999999" leaves a digit over and fails
    // before it.
    long value = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && value <= 65536) value = value * 10 + (*p++ - '0');
    while (*p == ' ' || *p == '\t') ++p;
    if (p == digits || *p)
        return 0;
    if (negative)
        value = -value;
    if (fSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (lpfTranslated)
        *lpfTranslated = TRUE;
    return static_cast<UINT>(value);
}

void WINAPI CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck) {
    SendDlgItemMessage(hwndDlg, idButton, BM_SETCHECK, uCheck, 0);
}

// A missing control gives 0, the same as an unchecked button.
UINT WINAPI IsDlgButtonChecked(HWND hwndDlg, int idButton) {
    return static_cast<UINT>(SendDlgItemMessage(hwndDlg, idButton, BM_GETCHECK, 0, 0));
}
