// The integer write to an initialization file.
#include "util/profile.h"

BOOL UTL_WRITEPRIVATEPROFILEINT(LPCSTR lpszSection, LPCSTR lpszKey, WORD wValue, LPCSTR lpszFile)
{
    char szValue[12];

    wsprintf(szValue, "%u", wValue);
    return WritePrivateProfileString(lpszSection, lpszKey, szValue, lpszFile);
}
