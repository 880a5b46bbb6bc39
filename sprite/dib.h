// Device-independent bitmaps held in movable memory: loading, copying, measuring, freeing
// and drawing them.
//
// An HDIB is a movable, zero-filled global block holding a packed DIB without its file
// header: the 40-byte BITMAPINFOHEADER (biClrUsed and biSizeImage filled in when the
// source left them 0), then biClrUsed RGBQUAD entries at offset 40, then biSizeImage bytes
// of bits at offset 40 + 4 * LOWORD(biClrUsed). A 24-bit DIB has no colour table. No call
// leaves the block locked. 0 stands for no DIB and is accepted everywhere: GetDIBSize
// gives -1, DuplicateDIB 0, DeleteDIB, DrawDIB and StretchDIB do nothing.
//
// The loaders never read past the end of their source: what a short resource or file
// lacks stays zero. A header whose sizes cannot be held in one block (or whose image
// size computes as negative) fails the load with 0, leaving nothing allocated or open.
#pragma once

#include <windows.h>

typedef HGLOBAL HDIB;

// From a resource of type "DIB" (the bytes of a .BMP file) of the instance.
HDIB LoadDIB(HINSTANCE hInstance, LPCSTR lpszName);
// From a .BMP file with a 40-byte BITMAPINFOHEADER; a null name gives 0.
HDIB LoadDIBFile(LPCSTR lpszFileName);
void DeleteDIB(HDIB hdib);
// A new block with the same bytes and the same allocated size.
HDIB DuplicateDIB(HDIB hdib);
// Width in the low word, height in the high word (signed 16-bit each), or -1.
DWORD GetDIBSize(HDIB hdib);

// Allocates a zero-filled movable block of cbBlock bytes and locks it, the pointer in
// *lplpBlock; 0, with nothing left allocated, when either fails. The sprite records
// (DIBs, surfaces, cells) are all made this way.
HGLOBAL AllocLockedBlock(DWORD cbBlock, void FAR **lplpBlock);

// Draws the whole DIB unscaled with its top-left corner at (x, y), with its own palette.
void DrawDIB(HDC hdc, HDIB hdib, int x, int y, DWORD dwRop);
// Draws the whole DIB scaled to the rectangle, with the palette the device context holds.
void StretchDIB(HDC hdc, HDIB hdib, int x, int y, int cx, int cy, DWORD dwRop);
