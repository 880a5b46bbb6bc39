// The saver module's side of the shell: the saver window, the animation timer, the state
// pointer and the configure dialog.
//
// ScreenSaverProc sets up at WM_CREATE (texts, switches, the window-less 10 ms timer and
// the animation state) and stops the timer before the state is freed at WM_DESTROY; it
// erases its background to its scene (black when "Clear Screen First" is on, otherwise
// the picture that was on the screen at start) and hands every other message to
// DEFSCREENSAVERPROC. TimerProc runs one animation step per tick. The state
// pointer is null until InitScreenSaver stores it and for the whole run in configure
// mode. ScreenSaverConfigureDialog (dialog 2003) shows the two switches and writes them to
// control.ini at OK only. ScreenSaverProc, ScreenSaverConfigureDialog and
// RegisterDialogClasses are declared with the shell, which calls them.
#pragma once

#include <windows.h>

#include "shell/skeleton.h"

// The animation's state block, laid out by the animal module.
typedef struct tagSAVERSTATE FAR* LPSAVERSTATE;

// Controls of the configure dialog.
#define IDC_PASSWORDPROTECTED 100
#define IDC_SETPASSWORD 101
#define IDC_CLEARSCREEN 103
#define IDD_CHANGEPASSWORD 2000

#define ANIMATION_INTERVAL 10  // milliseconds between animation steps asked of the timer

LRESULT CALLBACK TimerProc(HWND hWnd, UINT msg, UINT idTimer, DWORD dwTime);
void SetScreenSaverState(LPSAVERSTATE lpState);
LPSAVERSTATE GetScreenSaverState(void);
