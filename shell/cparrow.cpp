// The spin arrow control "cpArrow": painting, mouse tracking, auto-repeat, value stepping.
#include "shell/cparrow.h"

#include "shell/globals.h"

#define ARROW_UP 0     // UpOrDown: the mouse is over the upper half
#define ARROW_DOWN 1   // ... over the lower half
#define ARROW_NONE -1  // ... over neither

#define ARROW_SPACE 15  // the logical square the triangles are drawn in

static const POINT ArrowUp[3] = {{7, 1}, {3, 5}, {11, 5}};
static const POINT ArrowDown[3] = {{7, 13}, {3, 9}, {11, 9}};

// The tracking state, one for every control of the class.
static WORD bRight;          // the press that began the tracking, or 0 when none tracks
static HWND hParent;         // the tracking control's parent, which gets its WM_VSCROLL
static RECT rUp;             // upper half of the tracking control, screen coordinates
static RECT rDown;           // lower half of the tracking control, screen coordinates
static LPRECT lpUpDown;      // the half shown inverted, or null
static FARPROC lpArrowProc;  // the auto-repeat timer's procedure instance while it runs
// The tracking control itself, so that its destruction can end the tracking; otherwise
// the timer and its procedure instance would outlive it and no control could track again.
static HWND hArrowTracking;

static void SendScroll(HWND hWnd, int nCode) {
    SendMessage(hParent, WM_VSCROLL, (WPARAM)nCode, MAKELONG(GetWindowWord(hWnd, GWW_ID), hWnd));
}

// Sends the code for the half d, unless the mouse is over neither half.
static void SendScrollFor(HWND hWnd, int d, int nFirstCode) {
    if (d != ARROW_NONE)
        SendScroll(hWnd, nFirstCode + d);
}

// Which half of the tracking control the mouse was over at the last message.
static int UpOrDown(void) {
    DWORD dwPos = GetMessagePos();
    POINT pt;

    pt.x = (int16_t)LOWORD(dwPos);
    pt.y = (int16_t)HIWORD(dwPos);
    if (PtInRect(&rUp, pt))
        return ARROW_UP;
    if (PtInRect(&rDown, pt))
        return ARROW_DOWN;
    return ARROW_NONE;
}

// Inverts one half of the control (the lower one for any non-zero number) and remembers it
// as the half shown; inverting it again restores it.
static void InvertArrow(HWND hWnd, int nHalf) {
    HDC hdc;

    lpUpDown = nHalf ? &rDown : &rUp;
    hdc = GetDC(hWnd);
    ScreenToClient(hWnd, (LPPOINT)&lpUpDown->left);
    ScreenToClient(hWnd, (LPPOINT)&lpUpDown->right);
    InvertRect(hdc, lpUpDown);
    ValidateRect(hWnd, lpUpDown);
    ClientToScreen(hWnd, (LPPOINT)&lpUpDown->left);
    ClientToScreen(hWnd, (LPPOINT)&lpUpDown->right);
    ReleaseDC(hWnd, hdc);
}

// The half that lpUpDown names.
static int ShownHalf(void) {
    if (!lpUpDown)
        return ARROW_NONE;
    return lpUpDown == &rDown ? ARROW_DOWN : ARROW_UP;
}

static void PaintArrows(HWND hWnd) {
    PAINTSTRUCT ps;
    RECT rc;
    HBRUSH hbrFace;
    HBRUSH hbrArrow;
    HBRUSH hbrOld;
    HPEN hpenArrow;
    HPEN hpenOld;

    BeginPaint(hWnd, &ps);
    GetClientRect(hWnd, &rc);
    hbrFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (hbrFace) {
        FillRect(ps.hdc, &rc, hbrFace);
        DeleteObject(hbrFace);
    }
    hbrArrow = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    hbrOld = (HBRUSH)SelectObject(ps.hdc, hbrArrow);

    SetMapMode(ps.hdc, MM_ANISOTROPIC);
    SetViewportOrg(ps.hdc, rc.left, rc.top);
    SetViewportExt(ps.hdc, rc.right - rc.left, rc.bottom - rc.top);
    SetWindowOrg(ps.hdc, 0, 0);
    SetWindowExt(ps.hdc, ARROW_SPACE, ARROW_SPACE);

    MoveTo(ps.hdc, 0, ARROW_SPACE / 2);
    LineTo(ps.hdc, ARROW_SPACE, ARROW_SPACE / 2);

    hpenArrow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    hpenOld = (HPEN)SelectObject(ps.hdc, hpenArrow);
    Polygon(ps.hdc, ArrowUp, 3);
    Polygon(ps.hdc, ArrowDown, 3);

    SelectObject(ps.hdc, hbrOld);
    SelectObject(ps.hdc, hpenOld);
    DeleteObject(hpenArrow);
    DeleteObject(hbrArrow);
    EndPaint(hWnd, &ps);
}

// Each repeat sends the code of the half under the mouse, then sets the shorter interval.
static LRESULT CALLBACK ARROWTIMERPROC(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime) {
    SendScrollFor(hWnd, UpOrDown(), bRight == WM_RBUTTONDOWN ? SB_PAGEUP : SB_LINEUP);
    SetTimer(hWnd, idTimer, ARROW_REPEATDELAY, (TIMERPROC)lpArrowProc);
    return 0;
}

static void BeginTracking(HWND hWnd, UINT msg) {
    int16_t nMid;

    bRight = (WORD)msg;
    hArrowTracking = hWnd;
    SetCapture(hWnd);
    hParent = GetParent(hWnd);
    GetWindowRect(hWnd, &rUp);
    rDown = rUp;
    nMid = (int16_t)((rUp.top + rUp.bottom) / 2);
    rUp.bottom = nMid;
    rDown.top = (int16_t)(nMid + 1);
}

static void PressArrow(HWND hWnd, UINT msg, WPARAM wParam) {
    BOOL fLeft = msg == WM_LBUTTONDOWN;
    int d;

    BeginTracking(hWnd, msg);
    d = UpOrDown();
    InvertArrow(hWnd, d);
    if (wParam & MK_SHIFT) {
        SendScrollFor(hWnd, d, fLeft ? SB_TOP : SB_THUMBPOSITION);
        SendScroll(hWnd, SB_ENDSCROLL);
        return;
    }
    SendScrollFor(hWnd, d, fLeft ? SB_LINEUP : SB_PAGEUP);
    lpArrowProc = MakeProcInstance((FARPROC)ARROWTIMERPROC, hMainInstance);
    SetTimer(hWnd, GetWindowWord(hWnd, GWW_ID), ARROW_FIRSTDELAY, (TIMERPROC)lpArrowProc);
}

// Keeps exactly the half under the mouse inverted.
static void TrackArrow(HWND hWnd) {
    int nShown = ShownHalf();
    int d = UpOrDown();

    if (d == ARROW_NONE) {
        if (lpUpDown) {
            InvertArrow(hWnd, nShown);
            lpUpDown = NULL;
        }
        return;
    }
    if (nShown == 1 - d)
        InvertArrow(hWnd, nShown);
    if (nShown != d)
        InvertArrow(hWnd, d);
}

static void StopRepeat(HWND hWnd) {
    KillTimer(hWnd, GetWindowWord(hWnd, GWW_ID));
    FreeProcInstance(lpArrowProc);
    lpArrowProc = NULL;
}

// Ends the tracking: the highlight goes, and a running auto-repeat ends with SB_ENDSCROLL.
static void EndTracking(HWND hWnd) {
    bRight = 0;
    hArrowTracking = 0;
    ReleaseCapture();
    if (lpUpDown)
        InvertArrow(hWnd, ShownHalf());
    if (lpArrowProc) {
        SendScroll(hWnd, SB_ENDSCROLL);
        StopRepeat(hWnd);
    }
}

// The tracking control is being destroyed, say by its dialog closing under a held button:
// its timer goes with it, silently, and the class is free to track again.
static void AbandonTracking(HWND hWnd) {
    bRight = 0;
    hArrowTracking = 0;
    lpUpDown = NULL;
    if (GetCapture() == hWnd)
        ReleaseCapture();
    if (lpArrowProc)
        StopRepeat(hWnd);
}

LRESULT CALLBACK ArrowControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintArrows(hWnd);
            return 0;

        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (!bRight)
                PressArrow(hWnd, msg, wParam);
            return 0;

        case WM_MOUSEMOVE:
            if (bRight)
                TrackArrow(hWnd);
            return 0;

        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (bRight && msg == (UINT)(bRight + 1))
                EndTracking(hWnd);
            return 0;

        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            SendScrollFor(hWnd, UpOrDown(), msg == WM_LBUTTONDBLCLK ? SB_TOP : SB_THUMBPOSITION);
            SendScroll(hWnd, SB_ENDSCROLL);
            return 0;

        case WM_DESTROY:
            if (bRight && hWnd == hArrowTracking)
                AbandonTracking(hWnd);
            break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

BOOL RegisterArrowClass(HINSTANCE hInstance) {
    WNDCLASS wc;

    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ArrowControlProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "cpArrow";
    return RegisterClass(&wc) != 0;
}

WORD ODDARROWWINDOW(HWND hWnd) {
    RECT rc;
    HWND hwndParent;

    GetWindowRect(hWnd, &rc);
    if ((rc.right - rc.left) % 2)
        return (WORD)((rc.right - rc.left) % 2);
    rc.right++;
    hwndParent = GetParent(hWnd);
    ScreenToClient(hwndParent, (LPPOINT)&rc.left);
    ScreenToClient(hwndParent, (LPPOINT)&rc.right);
    MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    return 0;
}

int16_t ARROWVSCROLLPROC(WORD wScroll, int16_t nCurrent, LPARROWSTEPS lpAS) {
    int16_t nValue;

    switch (wScroll) {
        case SB_LINEUP:
            nValue = (int16_t)(nCurrent + lpAS->nLineUp);
            break;
        case SB_LINEDOWN:
            nValue = (int16_t)(nCurrent + lpAS->nLineDown);
            break;
        case SB_PAGEUP:
            nValue = (int16_t)(nCurrent + lpAS->nPageUp);
            break;
        case SB_PAGEDOWN:
            nValue = (int16_t)(nCurrent + lpAS->nPageDown);
            break;
        case SB_THUMBPOSITION:
            nValue = lpAS->nThumbPosition;
            break;
        case SB_THUMBTRACK:
            nValue = lpAS->nThumbTrack;
            break;
        case SB_TOP:
            nValue = lpAS->nTop;
            break;
        case SB_BOTTOM:
            nValue = lpAS->nBottom;
            break;
        default:
            nValue = nCurrent;
            break;
    }
    if (nValue > lpAS->nTop) {
        lpAS->bStatus = ARROW_ATTOP;
        return lpAS->nTop;
    }
    if (nValue < lpAS->nBottom) {
        lpAS->bStatus = ARROW_ATBOTTOM;
        return lpAS->nBottom;
    }
    lpAS->bStatus = ARROW_INRANGE;
    return nValue;
}
