// The integer write to an initialization file, and the message for a write that failed.
//
// UTL_WRITEPRIVATEPROFILEINT writes a 16-bit unsigned value as unsigned decimal text
// under a section and key of an initialization file, and returns what
// WritePrivateProfileString returns: non-zero on success.
//
// UTL_REPORTUNSAVED tells the user that settings could not be written: a message box
// owned by hWnd, captioned lpszCaption, whose text is lpszFormat with the file's name in
// place of its "%s".
#pragma once

#include <windows.h>

BOOL UTL_WRITEPRIVATEPROFILEINT(LPCSTR lpszSection, LPCSTR lpszKey, WORD wValue, LPCSTR lpszFile);
void UTL_REPORTUNSAVED(HWND hWnd, LPCSTR lpszFormat, LPCSTR lpszFile, LPCSTR lpszCaption);
