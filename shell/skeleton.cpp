// The screen-saver shell: entry, mode selection, default saver window, password gate, hook.
#include "shell/skeleton.h"

#include "shell/globals.h"
#include "shell/password.h"

#define RPA_DEFAULT 1
#define CLOSE_DISTANCE 3  // a movement of more than this (|dx| + |dy|) ends the saver

typedef void(WINAPI* REGISTERPENAPPPROC)(WORD wFlags, BOOL fRegister);

static FARPROC fpMessageFilter;        // the installed procedure instance of the hook
static HHOOK fnNextMsgFilterHookFunc;  // the hook installed before ours

static BOOL fMousePosKnown;  // ptMouseStart holds a captured position
static POINT ptMouseStart;   // where the cursor was first seen, in screen coordinates
static BOOL fClosePending;   // a close request is being decided or has been granted

#define NUMSWITCHFORMS 3
static LPCSTR aszSaverSwitch[NUMSWITCHFORMS] = {"/s", "-s", "s"};
static LPCSTR aszConfigureSwitch[NUMSWITCHFORMS] = {"/c", "-c", "c"};

// Non-zero when the whole command line is one of the three forms of a switch.
static BOOL IsSwitch(LPCSTR lpszCmdLine, LPCSTR FAR* lpaszSwitch) {
    int i;

    for (i = 0; i < NUMSWITCHFORMS; i++) {
        if (lstrcmpi(lpszCmdLine, lpaszSwitch[i]) == 0)
            return TRUE;
    }
    return FALSE;
}

// Calls the pen extension's registration when the extension is installed.
static void CallRegisterPenApp(FARPROC lpfnRegisterPenApp, BOOL fRegister) {
    if (lpfnRegisterPenApp) {
        ((REGISTERPENAPPPROC)(void (*)(void))lpfnRegisterPenApp)(RPA_DEFAULT, fRegister);
    }
}

// Runs the saver window's message loop; the result is the quit message's code.
static int RunSaver(HINSTANCE hInstance, HINSTANCE hPrevInstance, int cmdShow, LPSTR lpszCmdLine) {
    MSG msg;

    if (!AppInit(hInstance, hPrevInstance, cmdShow, lpszCmdLine))
        return 0;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int cmdShow) {
    HMODULE hPenWindows;
    FARPROC lpfnRegisterPenApp = NULL;
    int nResult;

    hMainInstance = hInstance;

    // Looking a name up in module 0 would search the program itself, so the lookup is
    // made only when a pen extension is installed.
    hPenWindows = (HMODULE)GetSystemMetrics(SM_PENWINDOWS);
    if (hPenWindows)
        lpfnRegisterPenApp = GetProcAddress(hPenWindows, "RegisterPenApp");
    CallRegisterPenApp(lpfnRegisterPenApp, TRUE);

    LoadString(hInstance, IDS_APPNAME, szAppName, CCH_APPNAME);
    MyHelpMessage = RegisterWindowMessage(szAppName);
    if (MyHelpMessage) {
        fpMessageFilter = MakeProcInstance((FARPROC)HelpMessageFilterHookFunction, hMainInstance);
        fnNextMsgFilterHookFunc = SetWindowsHook(WH_MSGFILTER, (HOOKPROC)fpMessageFilter);
    }

    if (IsSwitch(lpszCmdLine, aszSaverSwitch)) {
        nResult = RunSaver(hInstance, hPrevInstance, cmdShow, lpszCmdLine);
    } else {
        nResult = DoConfigureDialog(hInstance, IsSwitch(lpszCmdLine, aszConfigureSwitch));
    }

    CallRegisterPenApp(lpfnRegisterPenApp, FALSE);
    if (MyHelpMessage) {
        UnhookWindowsHook(WH_MSGFILTER, (HOOKPROC)fpMessageFilter);
        FreeProcInstance(fpMessageFilter);
    }
    return nResult;
}

BOOL AppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, int cmdShow, LPSTR lpszCmdLine) {
    WNDCLASS wc;

    if (hPrevInstance)
        return FALSE;

    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScreenSaverProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_SAVER));
    wc.hCursor = 0;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&wc))
        return FALSE;

    hMainWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "",
                                 WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), 0, 0, hInstance, NULL);
    return hMainWindow != 0;
}

BOOL DoConfigureDialog(HINSTANCE hInstance, BOOL fOwner) {
    FARPROC lpfnConfigure;
    HWND hwndOwner;

    lpfnConfigure = MakeProcInstance((FARPROC)ScreenSaverConfigureDialog, hInstance);
    if (!lpfnConfigure)
        return FALSE;

    hwndOwner = fOwner ? GetActiveWindow() : (HWND)0;
    if (RegisterDialogClasses(hInstance)) {
        hMainWindow = 0;
        DialogBox(hInstance, MAKEINTRESOURCE(IDD_CONFIGURE), hwndOwner, (DLGPROC)lpfnConfigure);
    }
    FreeProcInstance(lpfnConfigure);
    return TRUE;
}

// Asks the password gate whether the saver may close; posts WM_CLOSE when it may. While
// a request is pending (the prompt is open) or granted, further requests are dropped.
static LRESULT RequestClose(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (fClosePending)
        return 0;

    fClosePending = TRUE;
    if (fnGetPassword(hMainWindow)) {
        PostMessage(hWnd, WM_CLOSE, 0, 0);
    } else {
        fClosePending = FALSE;
        SetFocus(hWnd);
        if (msg == WM_MOUSEMOVE)
            fMousePosKnown = FALSE;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// The first call records where the cursor is; a later one asks to close once the cursor
// is more than CLOSE_DISTANCE pixels from there, so small movements add up.
static LRESULT CheckMovement(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt;
    int16_t dx;
    int16_t dy;

    if (!fMousePosKnown) {
        GetCursorPos(&ptMouseStart);
        fMousePosKnown = TRUE;
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
    GetCursorPos(&pt);
    dx = (int16_t)(pt.x - ptMouseStart.x);
    dy = (int16_t)(pt.y - ptMouseStart.y);
    if (dx < 0)
        dx = (int16_t)-dx;
    if (dy < 0)
        dy = (int16_t)-dy;
    if ((int16_t)(dx + dy) > CLOSE_DISTANCE)
        return RequestClose(hWnd, msg, wParam, lParam);
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Moves the cursor one pixel up and, where it can, one pixel to the right; in a corner
// where it can move in neither direction, one pixel to the left instead.
static void NudgeCursor(void) {
    POINT pt;
    POINT ptNow;

    GetCursorPos(&pt);
    pt.x++;
    pt.y++;
    SetCursorPos(pt.x, pt.y);
    GetCursorPos(&ptNow);
    if (ptNow.x != pt.x && ptNow.y != pt.y)
        pt.x -= 2;
    pt.y -= 2;
    SetCursorPos(pt.x, pt.y);
}

LRESULT CALLBACK DEFSCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;

        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
            if (!wParam)
                return CheckMovement(hWnd, msg, wParam, lParam);
            break;

        case WM_SETCURSOR:
            SetCursor(0);
            break;

        case WM_NCACTIVATE:
            if (!wParam && !fClosePending)
                return 0;
            break;

        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return RequestClose(hWnd, msg, wParam, lParam);

        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE)
                return 0;
            break;

        case WM_MOUSEMOVE:
            return CheckMovement(hWnd, msg, wParam, lParam);

        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            NudgeCursor();
            return RequestClose(hWnd, msg, wParam, lParam);
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

WORD fnGetPassword(HWND hWnd) {
    HINSTANCE hInstance;
    FARPROC lpfnGetPassword;
    int nResult;

    hInstance = (HINSTANCE)GetWindowWord(hWnd, GWW_HINSTANCE);
    if (!GetPrivateProfileInt(szAppName, szIsPassword, 0, szIniFile))
        return 1;

    lpfnGetPassword = MakeProcInstance((FARPROC)DlgGetPassword, hInstance);
    if (!lpfnGetPassword)
        return 0;
    nResult =
        DialogBox(hInstance, MAKEINTRESOURCE(IDD_GETPASSWORD), hWnd, (DLGPROC)lpfnGetPassword);
    FreeProcInstance(lpfnGetPassword);
    // DialogBox gives -1 when the prompt cannot be made: the saver goes on.
    return (WORD)(nResult > 0);
}

LRESULT CALLBACK HelpMessageFilterHookFunction(int nCode, WPARAM wParam, LPARAM lParam) {
    LPMSG lpMsg = (LPMSG)lParam;
    HWND hWnd;
    HWND hwndParent;

    if (nCode > 0)
        return 0;
    // An F1 without a window has no dialog to tell, so it is passed on like any key.
    if (nCode < 0 || !lpMsg || lpMsg->message != WM_KEYDOWN || lpMsg->wParam != VK_F1 ||
        !lpMsg->hwnd) {
        return DefHookProc(nCode, wParam, lParam, &fnNextMsgFilterHookFunc);
    }

    hWnd = lpMsg->hwnd;
    while (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) {
        hwndParent = (HWND)GetWindowWord(hWnd, GWW_HWNDPARENT);
        if (!hwndParent)
            break;
        hWnd = hwndParent;
    }
    PostMessage(hWnd, MyHelpMessage, 0, 0);
    return 1;
}
