// USER's painting: update regions, paint structures, window device contexts and icons.
#pragma once

#include "wintypes.h"

// BeginPaint fills this in and EndPaint takes the same structure back, so it must live until
// painting ends.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT;
typedef PAINTSTRUCT FAR* LPPAINTSTRUCT;

// Icons of the system.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
// The ordinals overlap the cursors': 32513 is also IDC_IBEAM, and LoadIcon or LoadCursor decides
// which is meant.
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// Painting.
HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR* lpps);
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* lpps);
// A null rectangle marks the whole client area.
void WINAPI InvalidateRect(HWND hwnd, const RECT FAR* lprc, BOOL fErase);
void WINAPI ValidateRect(HWND hwnd, const RECT FAR* lprc);
void WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI GetUpdateRect(HWND hwnd, RECT FAR* lprc, BOOL fErase);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
// Pairs with GetDC and GetWindowDC; a context from BeginPaint goes back through EndPaint.
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);

// Icons.
HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR pszIcon);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hicon);
BOOL WINAPI DestroyIcon(HICON hicon);
