// Surfaces, cells and the flicker-free display of a cell.
//
// A surface (HSURFACE) is an off-screen drawing area: a memory device context holding a
// bitmap compatible with a given device context, kept in a movable block. A cell (HCELL)
// is a sprite: a colour image and a 1-bit mask of one size, two HDIBs that the cell owns.
// ShowCell moves a cell from where it was last drawn to a new place with one write to
// the screen, keeping the background under it in a background surface that its first
// call creates and every later call is handed back. Sizes and points travel packed:
// width (or x) in the low word, height (or y) in the high word, each a signed 16-bit
// value. No block is left locked between calls.
#pragma once

#include <windows.h>

#include "sprite/dib.h"

typedef HANDLE HSURFACE;
typedef HANDLE HCELL;

typedef struct tagSURFACE {
    HDC hdcMem;      // memory device context compatible with the one given at creation
    HBITMAP hbmOld;  // what hdcMem held before the surface's own bitmap
    short cx;        // width in pixels
    short cy;        // height in pixels
} SURFACE;
typedef SURFACE FAR *LPSURFACE;

typedef struct tagCELL {
    HDIB hdibMask;   // 1-bit mask, black where the picture is; 0 = none
    HDIB hdibImage;  // colour image, black where the mask is white; 0 = none
    short cx;        // width given at creation
    short cy;        // height given at creation
} CELL;
typedef CELL FAR *LPCELL;

HSURFACE CreateSurface(HDC hdc, DWORD dwSize);
void DeleteSurface(HSURFACE hSurface);
HDC GetSurfaceDC(HSURFACE hSurface);
DWORD GetSurfaceSize(HSURFACE hSurface);
void SaveSurface(HDC hdc, HSURFACE hSurface, int x, int y);
void RestoreSurface(HDC hdc, HSURFACE hSurface, int x, int y);

HCELL CreateCell(HDIB hdibImage, HDIB hdibMask, DWORD dwSize, BOOL fCopy);
void DeleteCell(HCELL hCell);
DWORD GetCellSize(HCELL hCell);

HSURFACE ShowCell(HDC hdc, HCELL hCell, DWORD dwPos, HSURFACE hsBackground, DWORD dwOldPos);
