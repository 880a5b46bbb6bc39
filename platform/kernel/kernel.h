// KERNEL's interface: global memory, modules and procedure instances, resources, files,
// initialization files, strings and the tick count.
//
// Declared as the 16-bit system declared them, with the deviations the host forces
// commented where they stand. Every function reports failure by its result (0, NULL,
// HFILE_ERROR) and never by an exception; the debug kernel reports misuse on stderr.
#pragma once

#include "wintypes.h"

#define _huge

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc);
void FAR* WINAPI GlobalLock(HGLOBAL hglb);
BOOL WINAPI GlobalUnlock(HGLOBAL hglb);
DWORD WINAPI GlobalSize(HGLOBAL hglb);
// The 16-bit system took a selector and returned the handle in the low word; a host
// pointer anywhere inside a locked block stands in for the selector here.
HGLOBAL WINAPI GlobalHandle(const void FAR* lpMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hglb);
void WINAPI hmemcpy(void _huge* hpvDest, const void _huge* hpvSource, long cbCopy);
// Taken from later versions of the system, as the 16-bit one had none: fills cb bytes with
// zeros in a way the compiler never leaves out as a dead store, so that a password leaves
// no copy in a buffer about to go out of scope or be freed. Returns lpvDest.
void FAR* WINAPI SecureZeroMemory(void FAR* lpvDest, DWORD cb);

// Modules and procedure instances.
HMODULE WINAPI GetModuleHandle(LPCSTR lpszModuleName);
int WINAPI GetModuleFileName(HINSTANCE hinst, LPSTR lpszFilename, int cbFileName);
FARPROC WINAPI GetProcAddress(HINSTANCE hinst, LPCSTR lpszProcName);
FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hinst);
void WINAPI FreeProcInstance(FARPROC lpProc);

// Resources.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

HRSRC WINAPI FindResource(HINSTANCE hinst, LPCSTR lpszName, LPCSTR lpszType);
HGLOBAL WINAPI LoadResource(HINSTANCE hinst, HRSRC hrsrc);
void FAR* WINAPI LockResource(HGLOBAL hglb);
BOOL WINAPI FreeResource(HGLOBAL hglbResource);
DWORD WINAPI SizeofResource(HINSTANCE hinst, HRSRC hrsrc);

// Files.
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_SEARCH 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define OFS_MAXPATHNAME 128

typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT;
typedef OFSTRUCT FAR* LPOFSTRUCT;

HFILE WINAPI OpenFile(LPCSTR lpszFile, OFSTRUCT FAR* lpOpenBuff, UINT fuMode);
UINT WINAPI _lread(HFILE hf, void _huge* hpvBuffer, UINT cbBuffer);
UINT WINAPI _lwrite(HFILE hf, const void _huge* hpvBuffer, UINT cbBuffer);
long WINAPI _hread(HFILE hf, void _huge* hpvBuffer, long cbBuffer);
long WINAPI _hwrite(HFILE hf, const void _huge* hpvBuffer, long cbBuffer);
LONG WINAPI _llseek(HFILE hf, LONG lOffset, int nOrigin);
HFILE WINAPI _lclose(HFILE hf);

// Initialization files.
UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int iDefault,
                                 LPCSTR lpszFilename);
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                                   LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename);
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                                      LPCSTR lpszFilename);

// Strings, with the case rules of the ANSI (Windows-1252) character set.
int WINAPI lstrlen(LPCSTR lpszString);
LPSTR WINAPI lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
LPSTR WINAPI lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
int WINAPI lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2);
int WINAPI lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2);
LPSTR WINAPI AnsiUpper(LPSTR lpszString);
LPSTR WINAPI AnsiLower(LPSTR lpszString);
// The 16-bit system's output limit was 1024 bytes; so it is here, and it never writes
// more. Arguments follow the host's promotions: %d, %i, %u, %x, %X and %c read an int and
// use its low 16 bits, the int of the 16-bit system (so a UINT of 65535 prints as -1
// with %d); %ld, %lu, %lx and %lX read a 32-bit LONG or DWORD (which the host passes as
// an int); %s reads a pointer (a null one prints "(null)"). Flags '-', '0' and '#',
// a width, and a precision (the most characters of %s, the fewest digits of a number).
int FAR wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...);

#ifdef __cplusplus
namespace w16::kernel {
// wsprintf into a buffer of cbOutput bytes (at most 1024 are used).
int FormatBounded(LPSTR lpszOutput, std::size_t cbOutput, LPCSTR lpszFormat, ...);
}  // namespace w16::kernel

// Into an array the compiler knows the size of, wsprintf never writes past its end even
// when that is under 1024 bytes.
template <std::size_t N, class... A>
int wsprintf(char (&buffer)[N], LPCSTR format, A... args) {
    return w16::kernel::FormatBounded(buffer, N, format, args...);
}
#endif

// Time.
DWORD WINAPI GetTickCount(void);
DWORD WINAPI GetCurrentTime(void);
