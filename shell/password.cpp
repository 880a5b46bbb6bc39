// Password scrambling, the change-password dialog, the password prompt and its refusal box.
#include "shell/password.h"

#include "shell/globals.h"
#include "util/profile.h"

// The key byte; see password.h before changing it.
#define PASSWORD_KEY 0xA5

// A byte that an initialization file keeps as it is, and that ends no text.
static BOOL IsAcceptable(BYTE b) {
    if (b <= 0x20)
        return FALSE;
    if ((b >= 0x7F && b <= 0x90) || (b >= 0x93 && b <= 0x9F))
        return FALSE;
    return b != '=' && b != '[' && b != ']';
}

BOOL TwiddleBits(LPBYTE lpbChar, WORD wValue) {
    BYTE bResult = (BYTE)(*lpbChar ^ LOBYTE(wValue));

    if (!IsAcceptable(bResult))
        return FALSE;
    *lpbChar = bResult;
    return TRUE;
}

// One position of a pass: iPrevious is the position handled just before in the same pass,
// or -1 at the first position, where the key byte takes its place.
static void ScrambleAt(LPSTR lpszText, int nLength, int i, int iPrevious) {
    BYTE bWork = (BYTE)lpszText[i];

    TwiddleBits(&bWork, (WORD)nLength);
    if (iPrevious < 0) {
        TwiddleBits(&bWork, PASSWORD_KEY);
    } else {
        TwiddleBits(&bWork, (WORD)i);
        TwiddleBits(&bWork, (BYTE)lpszText[iPrevious]);
    }
    lpszText[i] = (char)bWork;
}

void Encrypt(LPSTR lpszText) {
    int nLength = lstrlen(lpszText);
    int i;

    for (i = 0; i < nLength; i++) {
        ScrambleAt(lpszText, nLength, i, i - 1);
    }
    if (nLength < 2)
        return;
    for (i = nLength - 1; i >= 0; i--) {
        ScrambleAt(lpszText, nLength, i, i == nLength - 1 ? -1 : i + 1);
    }
}

void ConvertString(LPSTR lpszText) {
    AnsiUpper(lpszText);
    Encrypt(lpszText);
}

// The change-password dialog's controls, taken when it opens.
static HWND hOldPW;
static HWND hNewPW;
static HWND hRetypePW;
static HWND hOldPWLabel;
static HWND hNewPWLabel;
static HWND hRetypePWLabel;
static HWND hOKButton;
// The stored password, scrambled, as read when the dialog opened; empty when none is
// stored. It fixes the dialog's mode for its whole run.
static char szStoredPW[CCH_PASSWORDFIELD];
// Non-zero once help has been opened in this run: closing the dialog then sends HELP_QUIT.
static BOOL fHelpStarted;

static BOOL fInvalidShowing;    // the prompt is running the incorrect-password box
static BOOL fInvalidDismissed;  // a command has ended the incorrect-password box
static FARPROC lpInvalidProc;   // the box's procedure instance while it runs

// Scrambled forms are compared exactly, where a comparison without regard to letter case
// would be the system's habit: the typed text is upper-cased before it is scrambled, and
// two scrambled forms that differ only in case come from different passwords ("0HQ" would
// otherwise open a saver locked with "0BX").
static BOOL SamePassword(LPCSTR lpszScrambled, LPCSTR lpszStored) {
    return lstrcmp(lpszScrambled, lpszStored) == 0;
}

// Reads one field of the dialog, at most 20 characters.
static void ReadField(HWND hDlg, int idField, LPSTR lpszText) {
    GetDlgItemText(hDlg, idField, lpszText, CCH_PASSWORDFIELD);
}

static BOOL FieldHasText(HWND hField) {
    return GetWindowTextLength(hField) != 0;
}

static void EnableNewFields(BOOL fEnable) {
    EnableWindow(hNewPW, fEnable);
    EnableWindow(hNewPWLabel, fEnable);
    EnableWindow(hRetypePW, fEnable);
    EnableWindow(hRetypePWLabel, fEnable);
}

static void OpenChangePassword(HWND hDlg) {
    hOldPW = GetDlgItem(hDlg, IDC_OLDPW);
    hNewPW = GetDlgItem(hDlg, IDC_NEWPW);
    hRetypePW = GetDlgItem(hDlg, IDC_RETYPEPW);
    hOKButton = GetDlgItem(hDlg, IDOK);
    hOldPWLabel = GetDlgItem(hDlg, IDC_OLDPWLABEL);
    hNewPWLabel = GetDlgItem(hDlg, IDC_NEWPWLABEL);
    hRetypePWLabel = GetDlgItem(hDlg, IDC_RETYPEPWLABEL);

    PostMessage(hOldPW, EM_LIMITTEXT, CCH_PASSWORDFIELD - 1, 0);
    PostMessage(hNewPW, EM_LIMITTEXT, CCH_PASSWORDFIELD - 1, 0);
    PostMessage(hRetypePW, EM_LIMITTEXT, CCH_PASSWORDFIELD - 1, 0);

    GetPrivateProfileString(szScreenSaver, szPassword, "", szStoredPW, CCH_PASSWORDFIELD,
                            szIniFile);
    if (szStoredPW[0]) {
        EnableNewFields(FALSE);
        SetFocus(hOldPW);
    } else {
        EnableWindow(hOldPW, FALSE);
        EnableWindow(hOldPWLabel, FALSE);
        SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(hOKButton, FALSE);
        SetFocus(hNewPW);
    }
}

// A first password needs text before OK is offered; a change may set an empty one.
static void OnNewPasswordChange(HWND hDlg) {
    BOOL fText;

    if (szStoredPW[0]) {
        EnableWindow(hOKButton, TRUE);
        return;
    }
    fText = FieldHasText(hNewPW);
    SendMessage(hDlg, DM_SETDEFID, fText ? IDOK : IDCANCEL, 0);
    EnableWindow(hOKButton, fText);
}

static void QuitHelp(HWND hDlg) {
    if (fHelpStarted)
        WinHelp(hDlg, szHelpFile, HELP_QUIT, 0);
}

static void StartHelp(HWND hDlg) {
    fHelpStarted = WinHelp(hDlg, szHelpFile, HELP_CONTEXT, HELPID_CHANGEPASSWORD);
    if (!fHelpStarted)
        MessageBox(hDlg, szNoHelpMemory, szName, MB_OK);
}

// A password leaves no copy behind in a buffer of the dialogs: cleared as soon as it has
// been compared or stored.
static void ClearPassword(LPSTR lpszText) {
    SecureZeroMemory(lpszText, CCH_PASSWORDFIELD);
}

// OK: checks the old password and the two new entries, and stores the new password.
// TRUE when it has been stored and the dialog ends.
static BOOL StorePassword(HWND hDlg) {
    char szOld[CCH_PASSWORDFIELD];
    char szNew[CCH_PASSWORDFIELD];
    char szRetyped[CCH_PASSWORDFIELD];
    BOOL fOldRight;
    BOOL fAgreed;
    BOOL fStored = FALSE;

    ReadField(hDlg, IDC_OLDPW, szOld);
    ConvertString(szOld);
    ReadField(hDlg, IDC_NEWPW, szNew);
    ReadField(hDlg, IDC_RETYPEPW, szRetyped);
    fOldRight = !szStoredPW[0] || SamePassword(szOld, szStoredPW);
    fAgreed = fOldRight && lstrcmpi(szNew, szRetyped) == 0;
    ClearPassword(szOld);
    ClearPassword(szRetyped);
    if (fAgreed) {
        EndDialog(hDlg, 1);
        ConvertString(szNew);
        fStored = WritePrivateProfileString(szScreenSaver, szPassword, szNew, szIniFile);
    }
    ClearPassword(szNew);

    if (!fOldRight) {
        MessageBox(hDlg, szBadOldPW, szChangePW, MB_OK | MB_ICONHAND);
        SetDlgItemText(hDlg, IDC_NEWPW, "");
        SetDlgItemText(hDlg, IDC_RETYPEPW, "");
        SetDlgItemText(hDlg, IDC_OLDPW, "");
        SetFocus(hOldPW);
        return FALSE;
    }
    if (!fAgreed) {
        MessageBox(hDlg, szDifferentPW, szChangePW, MB_OK | MB_ICONHAND);
        SetDlgItemText(hDlg, IDC_NEWPW, "");
        SetDlgItemText(hDlg, IDC_RETYPEPW, "");
        SetFocus(hNewPW);
        return FALSE;
    }
    // Unlike the original, a password that could not be stored is not passed over in silence.
    if (!fStored)
        UTL_REPORTUNSAVED(hDlg, szNotSaved, szIniFile, szName);
    QuitHelp(hDlg);
    return TRUE;
}

static BOOL OnChangePasswordCommand(HWND hDlg, WPARAM wParam) {
    switch (wParam) {
        case IDC_OLDPW:
            EnableNewFields(FieldHasText(hOldPW));
            break;

        case IDC_NEWPW:
            OnNewPasswordChange(hDlg);
            break;

        case IDOK:
            return StorePassword(hDlg);

        case IDCANCEL:
            EndDialog(hDlg, 0);
            QuitHelp(hDlg);
            break;

        case IDC_PWHELP:
            StartHelp(hDlg);
            break;
    }
    return FALSE;
}

BOOL CALLBACK DlgChangePassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message the help hook posts on F1; 0 when it could not be registered.
    if (MyHelpMessage && message == MyHelpMessage) {
        StartHelp(hDlg);
        return FALSE;
    }
    switch (message) {
        case WM_INITDIALOG:
            OpenChangePassword(hDlg);
            return FALSE;

        case WM_COMMAND:
            return OnChangePasswordCommand(hDlg, wParam);
    }
    return FALSE;
}

// Centres the dialog on the screen, whatever the position in its template.
static void CentreDialog(HWND hDlg) {
    RECT rc;
    int16_t x;
    int16_t y;

    GetWindowRect(hDlg, &rc);
    x = (int16_t)(GetSystemMetrics(SM_CXSCREEN) / 2 + (int16_t)(rc.left - rc.right) / 2);
    y = (int16_t)(GetSystemMetrics(SM_CYSCREEN) / 2 + (int16_t)(rc.top - rc.bottom) / 2);
    MoveWindow(hDlg, x, y, rc.right - rc.left, rc.bottom - rc.top, FALSE);
}

static void OpenPrompt(HWND hDlg) {
    SendDlgItemMessage(hDlg, IDC_PWICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_EXCLAMATION), 0);
    SetWindowText(hDlg, szName);
    CentreDialog(hDlg);
    PostMessage(GetDlgItem(hDlg, IDC_TYPEDPW), EM_LIMITTEXT, CCH_PASSWORDFIELD - 1, 0);
    ShowWindow(hDlg, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
}

// Shows the incorrect-password box over the prompt until a command ends it.
static void ShowInvalidPassword(HWND hDlg) {
    HINSTANCE hInstance = (HINSTANCE)GetWindowWord(hDlg, GWW_HINSTANCE);

    fInvalidShowing = TRUE;
    lpInvalidProc = MakeProcInstance((FARPROC)DlgInvalidPassword, hInstance);
    if (lpInvalidProc) {
        DialogBox(hInstance, MAKEINTRESOURCE(IDD_INVALIDPASSWORD), hDlg, (DLGPROC)lpInvalidProc);
        FreeProcInstance(lpInvalidProc);
        lpInvalidProc = NULL;
    }
    fInvalidShowing = FALSE;
}

// OK in the prompt: the typed password against the one stored now. A wrong one ends the
// prompt too, after the incorrect-password box: there is no second try. The field is
// emptied once compared, where the system left it filled behind the box: the typed
// password is not to wait in memory for the user to close it.
static BOOL CheckPassword(HWND hDlg) {
    char szTyped[CCH_PASSWORDFIELD];
    char szStored[CCH_PASSWORDFIELD];
    BOOL fRight;

    ReadField(hDlg, IDC_TYPEDPW, szTyped);
    GetPrivateProfileString(szScreenSaver, szPassword, "", szStored, CCH_PASSWORDFIELD, szIniFile);
    ConvertString(szTyped);
    fRight = SamePassword(szTyped, szStored);
    ClearPassword(szTyped);
    ClearPassword(szStored);
    if (fRight) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    SetDlgItemText(hDlg, IDC_TYPEDPW, "");
    ShowInvalidPassword(hDlg);
    EndDialog(hDlg, 0);
    return FALSE;
}

// The commands that would close the prompt or leave it for another window.
static BOOL RefusePromptCommand(WPARAM wCommand) {
    switch (wCommand) {
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY:
            return TRUE;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            return !fInvalidShowing;
    }
    return FALSE;
}

BOOL CALLBACK DlgGetPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_NCACTIVATE:
            return !wParam && !fInvalidShowing;

        case WM_INITDIALOG:
            OpenPrompt(hDlg);
            return TRUE;

        case WM_COMMAND:
            if (wParam == IDOK)
                return CheckPassword(hDlg);
            if (wParam == IDCANCEL)
                EndDialog(hDlg, 0);
            return FALSE;

        case WM_SYSCOMMAND:
            return RefusePromptCommand(wParam);
    }
    return FALSE;
}

BOOL CALLBACK DlgInvalidPassword(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            fInvalidDismissed = FALSE;
            SendDlgItemMessage(hDlg, IDC_PWICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_HAND), 0);
            ShowWindow(hDlg, SW_SHOWNORMAL);
            SetWindowText(hDlg, szName);
            return TRUE;

        case WM_COMMAND:
            fInvalidDismissed = TRUE;
            EndDialog(hDlg, 1);
            return TRUE;

        case WM_NCACTIVATE:
            return !wParam && !fInvalidDismissed;

        case WM_SYSCOMMAND:
            switch (wParam) {
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                case SC_TASKLIST:
                case SC_HOTKEY:
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}
