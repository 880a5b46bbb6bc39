// GDI's interface: device contexts, objects, bitmaps and raster operations, DIBs,
// palettes, drawing, mapping modes, text, and the rectangle helpers.
//
// Every drawing call is clipped to its target (a bitmap, or the visible part of a window
// on the one virtual screen) and never writes outside it; bad handles and coordinates give
// the failure result (0, FALSE, nothing drawn).
#pragma once

#include "wintypes.h"

// Gives programs the constants, record layouts and calls they draw with. A program makes an object
// with one of the Create functions, selects it into a device context, draws through the context's
// handle, and puts the earlier object back before deleting its own, because DeleteObject refuses
// an object that is still selected. The Indirect functions build objects from the LOG records, and
// GetObject fills such records from an existing pen or brush. Modes, colours and extents are kept
// per context, so each call works with what earlier calls on the same HDC set.
#define CLR_INVALID 0xFFFFFFFFL
// A COLORREF naming an entry of the context's palette, or a colour to match in it.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000L | (DWORD)(WORD)(i)))
// The top byte tells the kinds of COLORREF apart: 0 for a plain RGB, 1 for a palette index, 2 for
// a colour to match. PALETTERGB(255, 0, 0) is 0x020000FF, since RGB puts red in the low byte.
#define PALETTERGB(r, g, b) (0x02000000L | RGB(r, g, b))

// Raster operations.
#define SRCCOPY 0x00CC0020L
// Bits 16 to 23 of a code are a truth table over pattern 0xF0, source 0xCC and destination 0xAA.
// SRCPAINT is source OR destination: 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086L
// 0xCC & 0xAA = 0x88. Drawing a mask with SRCAND and then an image with SRCPAINT is the two-step
// masked draw that HeldMask joins into one pass.
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
// Combines all three operands, pattern OR inverted source OR destination: 0xF0 | 0x33 | 0xAA =
// 0xFB. The codes BLACKNESS and WHITENESS use none of them.
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// Binary raster operations for pens.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
// 11 - 1 = 10 is 1010, the destination itself, so drawing in this mode leaves the pixels as they
// were.
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
// The highest stock index: kStockCount is this plus one, 17, so a stock object added after it
// needs that constant changed too.
#define SYSTEM_FIXED_FONT 16

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
// HatchBrush checks a style against HS_HORIZONTAL and HS_DIAGCROSS as the ends of the range, so
// these values must stay in order without gaps.
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes, mapping modes.
#define TRANSPARENT 1
#define OPAQUE 2
// SetMapMode accepts MM_TEXT to MM_ANISOTROPIC as one numeric range, and can then return 0 for
// failure because no mode has that value.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// With MM_ANISOTROPIC, one of the two modes in which SetWindowExt and SetViewportExt change
// anything; in the other modes the scale is fixed.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_RASDISPLAY 1
#define RC_BITBLT 0x0001
#define RC_PALETTE 0x0100
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHDIB 0x2000

// DIBs.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indexes into the context's palette in place of RGBQUAD
// entries.
#define DIB_PAL_COLORS 1

#pragma pack(push, 1)
// Read straight from a file, so it must be packed to 14 bytes. With natural alignment bfSize would
// move from offset 2 to offset 4 and the record would grow to 16 bytes.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

// In the DIB format a positive biHeight means that the rows are stored bottom-up, each padded to a
// multiple of four bytes. A biClrUsed of 0 stands for the full table of the bit depth, such as 256
// entries at 8 bits.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;
typedef BITMAPINFOHEADER FAR* LPBITMAPINFOHEADER;

// Blue comes first here, while a COLORREF has red in its low byte and a PALETTEENTRY starts with
// red, so these cannot be copied onto one another byte for byte.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// bmiColors is declared with one entry but stands for a table of variable length, so sizeof gives
// room for a single colour; a 16-colour DIB needs 15 more RGBQUADs.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;
typedef BITMAPINFO FAR* LPBITMAPINFO;

// What GetObject fills in for a bitmap. It reports one plane of 1 or 32 bits per pixel and leaves
// bmBits null, so the pixels cannot be reached through this record.
typedef struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void FAR* bmBits;
} BITMAP;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

// Allocated with room for palNumEntries entries, although the array is declared with one.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE;
typedef LOGPALETTE FAR* LPLOGPALETTE;

// Only lopnWidth.x carries the width: CreatePenIndirect ignores y, and GetObject sets it to 0.
typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

// lbStyle decides what the other fields mean: lbHatch is an HS_ value for BS_HATCHED and a bitmap
// handle for BS_PATTERN, and a solid brush takes only lbColor.
typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
} LOGBRUSH;

// Fonts and text.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low ones, so one byte holds both:
// FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

typedef struct tagLOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONT;
typedef LOGFONT FAR* LPLOGFONT;

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC;
typedef TEXTMETRIC FAR* LPTEXTMETRIC;

#define DT_TOP 0x0000
// DT_LEFT and DT_TOP are 0, so they cannot be tested with &; they hold when the centre, right and
// bottom flags are absent.
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// Device contexts.
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
int WINAPI GetDeviceCaps(HDC hdc, int iCapability);

// Objects.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj);
BOOL WINAPI DeleteObject(HGDIOBJ hgdiobj);
HGDIOBJ WINAPI GetStockObject(int fnObject);
int WINAPI GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject);
BOOL WINAPI UnrealizeObject(HGDIOBJ hgdiobj);
HBRUSH WINAPI CreateSolidBrush(COLORREF clrref);
// Copies up to 8 x 8 pixels at the call, so the bitmap may be changed or deleted afterwards
// without changing the brush.
HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp);
HBRUSH WINAPI CreateHatchBrush(int fnStyle, COLORREF clrref);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH FAR* lplb);
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF clrref);
HPEN WINAPI CreatePenIndirect(const LOGPEN FAR* lplgpn);

// Bitmaps and raster operations.
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cbPlanes, UINT cbBits,
                            const void FAR* lpvBits);
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc,
                   int nXSrc, int nYSrc, DWORD dwRop);
BOOL WINAPI PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nWidth, int nHeight, DWORD fdwRop);
BOOL WINAPI StretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest,
                       int nHeightDest, HDC hdcSrc, int nXOriginSrc, int nYOriginSrc, int nWidthSrc,
                       int nHeightSrc, DWORD dwRop);
COLORREF WINAPI SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref);
COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos);
int WINAPI SetROP2(HDC hdc, int fnDrawMode);
int WINAPI GetROP2(HDC hdc);

// DIBs.
int WINAPI StretchDIBits(HDC hdc, int XDest, int YDest, int cxDest, int cyDest, int XSrc, int YSrc,
                         int cxSrc, int cySrc, const void FAR* lpvBits, const BITMAPINFO FAR* lpbmi,
                         UINT fuColorUse, DWORD fdwRop);
int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc, int YSrc,
                             UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                             const BITMAPINFO FAR* lpbmi, UINT fuColorUse);

// Palettes.
HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lplgpl);
// Palettes are selected here; SelectObject reports a palette as misuse and returns 0.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL fPalBack);
UINT WINAPI RealizePalette(HDC hdc);
UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe);

// Drawing.
int WINAPI FillRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr);
int WINAPI FrameRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr);
void WINAPI InvertRect(HDC hdc, const RECT FAR* lprc);
DWORD WINAPI MoveTo(HDC hdc, int nXPos, int nYPos);
BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd);
BOOL WINAPI Polyline(HDC hdc, const POINT FAR* lppt, int cPoints);
BOOL WINAPI Polygon(HDC hdc, const POINT FAR* lppt, int cPoints);
BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);

// Mapping modes and coordinates.
int WINAPI SetMapMode(HDC hdc, int fnMapMode);
int WINAPI GetMapMode(HDC hdc);
DWORD WINAPI SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin);
// Returns the earlier extents packed with x in the low word and y in the high word, or 0 on
// failure.
DWORD WINAPI SetWindowExt(HDC hdc, int nXExtent, int nYExtent);
DWORD WINAPI SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD WINAPI SetViewportExt(HDC hdc, int nXExtent, int nYExtent);
BOOL WINAPI DPtoLP(HDC hdc, POINT FAR* lppt, int cPoints);
BOOL WINAPI LPtoDP(HDC hdc, POINT FAR* lppt, int cPoints);

// Text.
HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                        BYTE fbItalic, BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet,
                        BYTE fbOutputPrecision, BYTE fbClipPrecision, BYTE fbQuality,
                        BYTE fbPitchAndFamily, LPCSTR lpszFace);
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lplf);
BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR* lptm);
// Width in the low word and height in the high word of the result.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
BOOL WINAPI TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString);
int WINAPI DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT FAR* lprc, UINT fuFormat);
int WINAPI GetTextFace(HDC hdc, int cbBuffer, LPSTR lpszFace);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetTextColor(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF clrref);
COLORREF WINAPI GetBkColor(HDC hdc);
int WINAPI SetBkMode(HDC hdc, int fnBkMode);
int WINAPI GetBkMode(HDC hdc);

// Rectangles.
void WINAPI SetRect(RECT FAR* lprc, int nLeft, int nTop, int nRight, int nBottom);
void WINAPI SetRectEmpty(RECT FAR* lprc);
void WINAPI CopyRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc);
BOOL WINAPI UnionRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2);
BOOL WINAPI IntersectRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2);
// The left and top edges count as inside, the right and bottom edges as outside, so adjoining
// rectangles share no point.
BOOL WINAPI PtInRect(const RECT FAR* lprc, POINT pt);
void WINAPI OffsetRect(RECT FAR* lprc, int dx, int dy);
void WINAPI InflateRect(RECT FAR* lprc, int dx, int dy);
BOOL WINAPI IsRectEmpty(const RECT FAR* lprc);
BOOL WINAPI EqualRect(const RECT FAR* lprc1, const RECT FAR* lprc2);
