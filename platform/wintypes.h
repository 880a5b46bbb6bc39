// The basic types, handles, records and callback shapes of the 16-bit Windows interface.
//
// Sizes follow the 16-bit platform: WORD, UINT, WPARAM and BOOL are 16 bits, LONG and
// DWORD 32 bits, so packed sizes and points, MAKELONG, LOWORD and HIWORD behave as they
// did there. Far pointers are host pointers; LPARAM is wide enough for one, and a 32-bit
// value travels in its low 32 bits, sign-extended as a LONG. Handles are 16-bit values
// handed out by the platform's per-kind tables; 0 is none.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention and pointer-size words of the 16-bit compilers: kept so that
// declarations read as they did, and defined to nothing.
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define _export
#define _far
#define _near
#define _pascal

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef LONG LRESULT;
typedef char CHAR;
typedef unsigned char UCHAR;

typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* NPSTR;
typedef char* PSTR;

#ifndef NULL
#define NULL 0
#endif
#define FALSE 0
#define TRUE 1
#define VOID void

typedef WORD HANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HRSRC;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBITMAP;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HPALETTE;
typedef HANDLE HRGN;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef WORD ATOM;
typedef int HFILE;
typedef DWORD COLORREF;

#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))

// An integer resource id travels where a name pointer would, as a pointer whose value
// fits in 16 bits (the selector-0 far pointer of the 16-bit platform).
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)(WORD)(i))
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT;
typedef POINT* LPPOINT;

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagSIZE {
    int16_t cx;
    int16_t cy;
} SIZE;
typedef SIZE* LPSIZE;

// MAKEPOINT of the 16-bit platform: a packed point (x low, y high) as a POINT.
#define MAKEPOINT(l) (POINT{(int16_t)LOWORD(l), (int16_t)HIWORD(l)})

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;
typedef MSG* LPMSG;

// Procedures the system calls back. FARPROC is the generic form that MakeProcInstance
// takes and returns; the program casts it to the specific form it hands over.
typedef LRESULT(CALLBACK* FARPROC)();
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
typedef LRESULT(CALLBACK* HOOKPROC)(int, WPARAM, LPARAM);
typedef HOOKPROC HHOOK;
