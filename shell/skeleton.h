// The screen-saver shell: program entry, mode selection, the saver window's default
// behaviour, the password gate and the F1 help hook.
//
// WINMAIN reads the command line once: "/s", "-s" or "s" (any case, nothing else on the
// line) runs the full-screen saver and returns 0; anything else shows the configure
// dialog and returns 1 (0 when its procedure instance cannot be made). Around either mode
// it registers with the pen extension when one is installed and keeps the help hook in
// place. The shell knows nothing of the animation: it reaches the saver module only
// through the three procedures declared at the end, which the saver module supplies.
// DEFSCREENSAVERPROC turns a key, a mouse button or a mouse movement of more than 3 pixels
// into exactly one close request, which fnGetPassword must grant.
#pragma once

#include <windows.h>

#define IDI_SAVER 100         // the program's icon
#define IDD_CONFIGURE 2003    // the configure dialog
#define IDD_GETPASSWORD 2001  // the password prompt

BOOL AppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, int cmdShow, LPSTR lpszCmdLine);
BOOL DoConfigureDialog(HINSTANCE hInstance, BOOL fOwner);
LRESULT CALLBACK DEFSCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
WORD fnGetPassword(HWND hWnd);
LRESULT CALLBACK HelpMessageFilterHookFunction(int nCode, WPARAM wParam, LPARAM lParam);

// Supplied by the saver module: the saver window's procedure, the configure dialog's
// procedure, and the chance to register window classes before the configure dialog is
// made (non-zero: show the dialog).
LRESULT CALLBACK ScreenSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ScreenSaverConfigureDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL RegisterDialogClasses(HINSTANCE hInstance);
