// USER's input: activation, focus and capture, the keyboard state, the cursor and the caret.
#pragma once

#include "vkeys.h"
#include "wintypes.h"

// Cursors of the system.
#define IDC_ARROW MAKEINTRESOURCE(32512)
// These are resource ordinals cast to string pointers, for LoadCursor with a null instance; they
// must not be read as text.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

// Activation, focus, capture, keyboard.
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI SetCapture(HWND hwnd);
// Takes no window and ends the capture whoever holds it, so a control should compare GetCapture()
// with its own handle first.
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
// The sign bit of the result tells that the key is down, the lowest bit that a toggle key is on.
int WINAPI GetKeyState(int vkey);

// The cursor.
HCURSOR WINAPI SetCursor(HCURSOR hcur);
int WINAPI ShowCursor(BOOL fShow);
void WINAPI GetCursorPos(POINT FAR* lppt);
void WINAPI SetCursorPos(int x, int y);

// The caret.
void WINAPI CreateCaret(HWND hwnd, HBITMAP hbmp, int nWidth, int nHeight);
void WINAPI DestroyCaret(void);
// Hiding adds up: a caret hidden twice needs two ShowCaret calls before it appears again.
void WINAPI HideCaret(HWND hwnd);
void WINAPI ShowCaret(HWND hwnd);
void WINAPI SetCaretPos(int x, int y);
void WINAPI GetCaretPos(POINT FAR* lppt);
void WINAPI SetCaretBlinkTime(UINT uMSeconds);
UINT WINAPI GetCaretBlinkTime(void);

HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR pszCursor);
