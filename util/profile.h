// The integer write to an initialization file.
//
// UTL_WRITEPRIVATEPROFILEINT writes a 16-bit unsigned value as unsigned decimal text
// under a section and key of an initialization file, and returns what
// WritePrivateProfileString returns: non-zero on success.
#pragma once

#include <windows.h>

BOOL UTL_WRITEPRIVATEPROFILEINT(LPCSTR lpszSection, LPCSTR lpszKey, WORD wValue, LPCSTR lpszFile);
