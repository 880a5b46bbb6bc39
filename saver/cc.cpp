// The saver window, the animation timer, the state pointer and the configure dialog.
#include "saver/cc.h"

#include "saver/grallo.h"
#include "shell/globals.h"
#include "shell/password.h"
#include "util/profile.h"

static UINT TimerId;                   // the animation timer
static LPSAVERSTATE ScreenSaverState;  // the animation's locked state block, or null
static HSURFACE hsScene;  // without "Clear Screen First": the screen as the saver found it

static const char szClear[] = "Clear";  // key of the "Clear Screen First" switch

// The texts of the string resources, in the order they are loaded.
static const struct {
    UINT idString;
    LPSTR lpszBuffer;
    int cchBuffer;
} aTexts[] = {
    {IDS_APPNAME, szAppName, CCH_APPNAME},    {IDS_ISPASSWORD, szIsPassword, CCH_ISPASSWORD},
    {IDS_INIFILE, szIniFile, CCH_INIFILE},    {IDS_SCREENSAVER, szScreenSaver, CCH_SCREENSAVER},
    {IDS_PASSWORD, szPassword, CCH_PASSWORD}, {IDS_DIFFERENTPW, szDifferentPW, CCH_MESSAGE},
    {IDS_CHANGEPW, szChangePW, CCH_CHANGEPW}, {IDS_BADOLDPW, szBadOldPW, CCH_MESSAGE},
    {IDS_HELPFILE, szHelpFile, CCH_HELPFILE}, {IDS_NOHELPMEMORY, szNoHelpMemory, CCH_MESSAGE},
    {IDS_NOTSAVED, szNotSaved, CCH_MESSAGE},
};

// Loads the texts and the switches; in saver mode starts the timer. The first tick can
// only come once the message loop runs again, when the state is already in place.
static void SetupScreenSaver(void) {
    int i;

    for (i = 0; i < (int)(sizeof(aTexts) / sizeof(aTexts[0])); i++) {
        LoadString(hMainInstance, aTexts[i].idString, aTexts[i].lpszBuffer, aTexts[i].cchBuffer);
    }
    // Any non-zero value is on, held as 1: the configure dialog toggles the lowest bit, so
    // a 2 from the file would stay on, and its box checked, however often it was clicked.
    PasswordProtected = GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile) != 0;
    ClearScreen = GetPrivateProfileInt(szAppName, szClear, 1, szIniFile) != 0;
    if (!IsConfigure)
        TimerId = SetTimer(0, 0, ANIMATION_INTERVAL, TimerProc);
    ScreenSaverState = NULL;
    InitScreenSaver(hMainInstance, hMainWindow, IsConfigure);
}

// Keeps a copy of the screen under the window before anything of the saver is drawn, so
// that erasing can put the desktop back. No copy (0) when it cannot be made.
static HSURFACE SaveScene(HWND hWnd) {
    HDC hdc;
    HSURFACE hsCopy;
    RECT rc;

    hdc = GetDC(hWnd);
    if (!hdc)
        return 0;
    GetClientRect(hWnd, &rc);
    hsCopy = CreateSurface(hdc, MAKELONG(rc.right - rc.left, rc.bottom - rc.top));
    if (hsCopy)
        SaveSurface(hdc, hsCopy, 0, 0);
    ReleaseDC(hWnd, hdc);
    return hsCopy;
}

// The original saver left whatever a closing dialog uncovered on the screen (without
// "Clear Screen First") and in the animal's saved background (in both modes), so the
// prompt's picture stayed behind and the animal kept putting pieces of it back. Here the
// uncovered area gets the scene again, the desktop copy or black, and so does the
// animal's saved background. Without a desktop copy nothing is painted, as before.
static void EraseScene(HWND hWnd, HDC hdc) {
    RECT rc;

    if (ClearScreen) {
        GetClientRect(hWnd, &rc);
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    } else if (hsScene) {
        RestoreSurface(hdc, hsScene, 0, 0);
    } else {
        return;
    }
    RefreshAnimalBackground(hsScene);
}

LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            hMainWindow = hWnd;
            IsConfigure = FALSE;
            SetupScreenSaver();
            if (!ClearScreen)
                hsScene = SaveScene(hWnd);
            break;

        case WM_DESTROY:
            if (!IsConfigure)
                KillTimer(0, TimerId);
            ExitScreenSaver(hMainInstance, hMainWindow, IsConfigure);
            if (hsScene) {
                DeleteSurface(hsScene);
                hsScene = 0;
            }
            break;

        case WM_ERASEBKGND:
            EraseScene(hWnd, (HDC)wParam);
            return 0;
    }
    return DEFSCREENSAVERPROC(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
    return AnimateProc(hWnd, msg, idTimer, dwTime);
}

void SetScreenSaverState(LPSAVERSTATE lpState) {
    ScreenSaverState = lpState;
}

LPSAVERSTATE GetScreenSaverState(void) {
    return ScreenSaverState;
}

BOOL RegisterDialogClasses(HINSTANCE hInstance) {
    return TRUE;
}

// Runs the change-password dialog, then gives OK the focus. FALSE when its procedure
// instance cannot be made.
static BOOL SetPassword(HWND hDlg) {
    FARPROC lpfnChangePassword;

    lpfnChangePassword = MakeProcInstance((FARPROC)DlgChangePassword, hMainInstance);
    if (!lpfnChangePassword)
        return FALSE;
    DialogBox(hMainInstance, MAKEINTRESOURCE(IDD_CHANGEPASSWORD), hDlg,
              (DLGPROC)lpfnChangePassword);
    FreeProcInstance(lpfnChangePassword);
    SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, IDOK), 1);
    return TRUE;
}

// The switches go to the file as the check boxes show them. FALSE when either of them
// could not be written.
static BOOL SaveSettings(HWND hDlg) {
    BOOL fSaved;

    PasswordProtected = IsDlgButtonChecked(hDlg, IDC_PASSWORDPROTECTED);
    ClearScreen = IsDlgButtonChecked(hDlg, IDC_CLEARSCREEN);
    fSaved = UTL_WRITEPRIVATEPROFILEINT(szAppName, szIsPassword, PasswordProtected, szIniFile);
    if (!UTL_WRITEPRIVATEPROFILEINT(szAppName, szClear, ClearScreen, szIniFile))
        fSaved = FALSE;
    return fSaved;
}

static BOOL OnConfigureCommand(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
        case IDC_CLEARSCREEN:
            ClearScreen ^= 1;
            CheckDlgButton(hDlg, IDC_CLEARSCREEN, ClearScreen);
            return TRUE;

        case IDC_PASSWORDPROTECTED:
            PasswordProtected ^= 1;
            CheckDlgButton(hDlg, IDC_PASSWORDPROTECTED, PasswordProtected);
            EnableWindow(GetDlgItem(hDlg, IDC_SETPASSWORD), PasswordProtected);
            return TRUE;

        case IDC_SETPASSWORD:
            return SetPassword(hDlg);

        case IDOK:
            // The original saver closed as if saved whatever the writes gave: here the
            // user is told, once, and the dialog then closes all the same.
            if (!SaveSettings(hDlg))
                UTL_REPORTUNSAVED(hDlg, szNotSaved, szIniFile, szName);
            ConfigureDialogProc(hDlg, msg, wParam, lParam);
            return TRUE;

        case IDCANCEL:
            ConfigureDialogProc(hDlg, msg, wParam, lParam);
            return TRUE;
    }
    return ConfigureDialogProc(hDlg, msg, wParam, lParam);
}

BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            hMainWindow = hDlg;
            IsConfigure = TRUE;
            SetupScreenSaver();
            SendDlgItemMessage(hDlg, IDC_PASSWORDPROTECTED, BM_SETCHECK, PasswordProtected, 0);
            SendDlgItemMessage(hDlg, IDC_CLEARSCREEN, BM_SETCHECK, ClearScreen, 0);
            EnableWindow(GetDlgItem(hDlg, IDC_SETPASSWORD), PasswordProtected);
            break;

        case WM_COMMAND:
            return OnConfigureCommand(hDlg, msg, wParam, lParam);

        case WM_DESTROY:
            ExitScreenSaver(hMainInstance, hMainWindow, IsConfigure);
            break;
    }
    return ConfigureDialogProc(hDlg, msg, wParam, lParam);
}
