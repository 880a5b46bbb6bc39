// The integer write to an initialization file, and the message for a write that failed.
#include "util/profile.h"

BOOL UTL_WRITEPRIVATEPROFILEINT(LPCSTR lpszSection, LPCSTR lpszKey, WORD wValue, LPCSTR lpszFile) {
    char szValue[12];

    wsprintf(szValue, "%u", wValue);
    return WritePrivateProfileString(lpszSection, lpszKey, szValue, lpszFile);
}

void UTL_REPORTUNSAVED(HWND hWnd, LPCSTR lpszFormat, LPCSTR lpszFile, LPCSTR lpszCaption) {
    char szText[1024];  // all that wsprintf ever writes

    wsprintf(szText, lpszFormat, lpszFile);
    MessageBox(hWnd, szText, lpszCaption, MB_OK | MB_ICONHAND);
}
