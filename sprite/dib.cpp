// DIB objects: loading from "DIB" resources and .BMP files, copying, measuring, freeing
// and drawing.
#include "sprite/dib.h"

#define DIB_SIGNATURE 0x4D42  // "BM"
#define FILEHEADERSIZE 14
#define INFOHEADERSIZE 40
#define NOSIZE 0xFFFFFFFFL   // GetDIBSize's -1
#define MAXSIZE 0xFFFFFFFFL  // the largest block size a DWORD holds

// The size of the bits when the header leaves it 0: rows of biBitCount * biWidth bits
// padded to 32 bits, biHeight of them, in signed 32-bit arithmetic. -1 when that
// arithmetic would overflow or the result is negative: no block can hold such an image,
// and an overflowing product must not come out as a small, wrong size.
static int64_t ImageSize(LPBITMAPINFOHEADER lpbi) {
    int64_t llRow;
    int64_t llRows;

    llRow = ((int64_t)lpbi->biBitCount * lpbi->biWidth + 31) / 32;
    if (llRow < INT32_MIN || llRow > INT32_MAX)
        return -1;
    llRows = llRow * lpbi->biHeight;
    if (llRows < 0 || llRows > INT32_MAX / 4)
        return -1;
    return llRows * 4;
}

// Fills in biClrUsed and biSizeImage where the header leaves them 0 and returns the size
// of the whole block, 40 + 4 * biClrUsed + biSizeImage; 0 when that does not fit in 32
// bits, so that the load fails instead of allocating a block smaller than its contents.
static DWORD ApplyHeaderDefaults(LPBITMAPINFOHEADER lpbi) {
    int64_t llSizeImage;
    DWORD cbColors;

    // 1 << biBitCount as a signed 16-bit value, widened with its sign; from 16 bits per
    // pixel on the bit falls out of the word and no colour table is assumed.
    if (lpbi->biClrUsed == 0 && lpbi->biBitCount < 16)
        lpbi->biClrUsed = (DWORD)(LONG)(int16_t)(1 << lpbi->biBitCount);
    if (lpbi->biSizeImage == 0) {
        llSizeImage = ImageSize(lpbi);
        if (llSizeImage < 0)
            return 0;
        lpbi->biSizeImage = (DWORD)llSizeImage;
    }
    if (lpbi->biClrUsed > (MAXSIZE - INFOHEADERSIZE) / sizeof(RGBQUAD))
        return 0;
    cbColors = lpbi->biClrUsed * sizeof(RGBQUAD);
    if (lpbi->biSizeImage > MAXSIZE - INFOHEADERSIZE - cbColors)
        return 0;
    return INFOHEADERSIZE + cbColors + lpbi->biSizeImage;
}

// Bytes of the colour table that the block holds: 4 * LOWORD(biClrUsed).
static DWORD ColorTableSize(LPBITMAPINFOHEADER lpbi) {
    return (DWORD)LOWORD(lpbi->biClrUsed) * sizeof(RGBQUAD);
}

// Copies up to cbCopy bytes from offset dwOffset of a source of cbSource bytes: only
// what the source holds, so that nothing is read past its end.
static void CopyFromSource(LPBYTE lpDest, const BYTE FAR* lpSource, DWORD cbSource, DWORD dwOffset,
                           DWORD cbCopy) {
    if (dwOffset >= cbSource)
        return;
    if (cbCopy > cbSource - dwOffset)
        cbCopy = cbSource - dwOffset;
    if (cbCopy)
        hmemcpy(lpDest, lpSource + dwOffset, (long)cbCopy);
}

HGLOBAL AllocLockedBlock(DWORD cbBlock, void FAR** lplpBlock) {
    HGLOBAL hBlock;

    hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cbBlock);
    if (!hBlock)
        return 0;
    *lplpBlock = GlobalLock(hBlock);
    if (!*lplpBlock) {
        GlobalFree(hBlock);
        return 0;
    }
    return hBlock;
}

// Allocates the block of a DIB at the size of its header and locks it; 0, with nothing
// left allocated, when either fails.
static HDIB AllocHeader(LPBITMAPINFOHEADER FAR* lplpbi) {
    return AllocLockedBlock(INFOHEADERSIZE, (void FAR**)lplpbi);
}

// Takes the locked header block with its header read in: applies the header defaults,
// unlocks it, grows it to the full size and locks it again. 0, with the block freed, when
// the size is impossible or the block cannot grow or be locked.
static HDIB GrowToFullSize(HDIB hdib, LPBITMAPINFOHEADER FAR* lplpbi) {
    HDIB hdibNew;
    DWORD dwSize;

    dwSize = ApplyHeaderDefaults(*lplpbi);
    GlobalUnlock(hdib);
    hdibNew = dwSize ? GlobalReAlloc(hdib, dwSize, GMEM_MOVEABLE | GMEM_ZEROINIT) : 0;
    if (!hdibNew) {
        GlobalFree(hdib);
        return 0;
    }
    *lplpbi = (LPBITMAPINFOHEADER)GlobalLock(hdibNew);
    if (!*lplpbi) {
        GlobalFree(hdibNew);
        return 0;
    }
    return hdibNew;
}

// Frees a block that is still locked.
static void FreeLockedBlock(HGLOBAL hBlock) {
    GlobalUnlock(hBlock);
    GlobalFree(hBlock);
}

// Builds an HDIB from the image of a .BMP file in memory. The 40-byte header is copied
// unchanged, the colour table is taken from offset 54 and the bits from the low word of
// bfOffBits. A header whose biSize is not 40 is refused, as a file's is: the block keeps
// its colour table at offset 40, while drawing looks for it biSize bytes in.
static HDIB DIBFromMemory(const BYTE FAR* lpSource, DWORD cbSource) {
    BITMAPFILEHEADER bf = {0};
    LPBITMAPINFOHEADER lpbi;
    HDIB hdib;
    DWORD cbColors;

    CopyFromSource((LPBYTE)&bf, lpSource, cbSource, 0, FILEHEADERSIZE);
    if (bf.bfType != DIB_SIGNATURE)
        return 0;
    hdib = AllocHeader(&lpbi);
    if (!hdib)
        return 0;
    CopyFromSource((LPBYTE)lpbi, lpSource, cbSource, FILEHEADERSIZE, INFOHEADERSIZE);
    if (lpbi->biSize != INFOHEADERSIZE) {
        FreeLockedBlock(hdib);
        return 0;
    }
    hdib = GrowToFullSize(hdib, &lpbi);
    if (!hdib)
        return 0;
    cbColors = ColorTableSize(lpbi);
    CopyFromSource((LPBYTE)lpbi + INFOHEADERSIZE, lpSource, cbSource,
                   FILEHEADERSIZE + INFOHEADERSIZE, cbColors);
    CopyFromSource((LPBYTE)lpbi + INFOHEADERSIZE + cbColors, lpSource, cbSource,
                   LOWORD(bf.bfOffBits), lpbi->biSizeImage);
    GlobalUnlock(hdib);
    return hdib;
}

HDIB LoadDIB(HINSTANCE hInstance, LPCSTR lpszName) {
    HRSRC hrsrc;
    HGLOBAL hResource;
    const BYTE FAR* lpResource;
    HDIB hdib;

    hrsrc = FindResource(hInstance, lpszName, "DIB");
    if (!hrsrc)
        return 0;
    hResource = LoadResource(hInstance, hrsrc);
    if (!hResource)
        return 0;
    lpResource = (const BYTE FAR*)LockResource(hResource);
    hdib = lpResource ? DIBFromMemory(lpResource, SizeofResource(hInstance, hrsrc)) : 0;
    FreeResource(hResource);
    return hdib;
}

// Reads an HDIB from an open .BMP file. The colour table follows the 40-byte header; the
// bits are read at bfOffBits. What the file lacks stays zero, as the block is zero-filled.
static HDIB ReadDIBFile(HFILE hf) {
    BITMAPFILEHEADER bf;
    LPBITMAPINFOHEADER lpbi;
    HDIB hdib;
    DWORD cbColors;

    if (_lread(hf, &bf, FILEHEADERSIZE) != FILEHEADERSIZE || bf.bfType != DIB_SIGNATURE)
        return 0;
    hdib = AllocHeader(&lpbi);
    if (!hdib)
        return 0;
    if (_lread(hf, lpbi, INFOHEADERSIZE) != INFOHEADERSIZE || lpbi->biSize != INFOHEADERSIZE) {
        FreeLockedBlock(hdib);
        return 0;
    }
    hdib = GrowToFullSize(hdib, &lpbi);
    if (!hdib)
        return 0;
    cbColors = ColorTableSize(lpbi);
    _hread(hf, (LPBYTE)lpbi + INFOHEADERSIZE, (long)cbColors);
    // An offset the file cannot seek to leaves the bits zero rather than reading them from
    // wherever the file happens to stand.
    if (bf.bfOffBits <= 0x7FFFFFFFL && _llseek(hf, (LONG)bf.bfOffBits, 0) != HFILE_ERROR)
        _hread(hf, (LPBYTE)lpbi + INFOHEADERSIZE + cbColors, (long)lpbi->biSizeImage);
    GlobalUnlock(hdib);
    return hdib;
}

HDIB LoadDIBFile(LPCSTR lpszFileName) {
    OFSTRUCT of;
    HFILE hf;
    HDIB hdib;

    if (!lpszFileName)
        return 0;
    hf = OpenFile(lpszFileName, &of, OF_READ);
    if (hf == HFILE_ERROR)
        return 0;
    hdib = ReadDIBFile(hf);
    _lclose(hf);
    return hdib;
}

void DeleteDIB(HDIB hdib) {
    if (hdib)
        GlobalFree(hdib);
}

HDIB DuplicateDIB(HDIB hdib) {
    LPVOID lpSource;
    LPVOID lpCopy;
    HDIB hdibCopy;
    DWORD cbSize;

    if (!hdib)
        return 0;
    lpSource = GlobalLock(hdib);
    if (!lpSource)
        return 0;
    cbSize = GlobalSize(hdib);
    // A copy that cannot be had is freed before the source is unlocked.
    hdibCopy = AllocLockedBlock(cbSize, &lpCopy);
    if (!hdibCopy) {
        GlobalUnlock(hdib);
        return 0;
    }
    hmemcpy(lpCopy, lpSource, (long)cbSize);
    GlobalUnlock(hdibCopy);
    GlobalUnlock(hdib);
    return hdibCopy;
}

DWORD GetDIBSize(HDIB hdib) {
    LPBITMAPINFOHEADER lpbi;
    DWORD dwSize;

    if (!hdib)
        return NOSIZE;
    lpbi = (LPBITMAPINFOHEADER)GlobalLock(hdib);
    if (!lpbi)
        return NOSIZE;
    dwSize = (DWORD)MAKELONG(LOWORD(lpbi->biWidth), LOWORD(lpbi->biHeight));
    GlobalUnlock(hdib);
    return dwSize;
}

// Drawing: DrawDIB and StretchDIB.

// The bits of a locked DIB: after the header and biClrUsed colour-table entries.
static LPSTR DIBBits(LPBITMAPINFOHEADER lpbi) {
    return (LPSTR)lpbi + INFOHEADERSIZE + ColorTableSize(lpbi);
}

// A logical palette of the DIB's colour table, turned from blue, green, red into red,
// green, blue; 0 when the block for it or the palette cannot be had.
static HPALETTE CreateDIBPalette(LPBITMAPINFOHEADER lpbi) {
    RGBQUAD FAR* lpColors = (RGBQUAD FAR*)((LPSTR)lpbi + INFOHEADERSIZE);
    HGLOBAL hLogPal;
    LPLOGPALETTE lpLogPal;
    HPALETTE hpal;
    int i;

    hLogPal = AllocLockedBlock(4 * (lpbi->biClrUsed + 2), (void FAR**)&lpLogPal);
    if (!hLogPal)
        return 0;
    lpLogPal->palVersion = 0x300;
    lpLogPal->palNumEntries = LOWORD(lpbi->biClrUsed);
    for (i = 0; i < (short)lpbi->biClrUsed; i++) {
        lpLogPal->palPalEntry[i].peRed = lpColors[i].rgbRed;
        lpLogPal->palPalEntry[i].peGreen = lpColors[i].rgbGreen;
        lpLogPal->palPalEntry[i].peBlue = lpColors[i].rgbBlue;
        lpLogPal->palPalEntry[i].peFlags = 0;
    }
    hpal = CreatePalette(lpLogPal);
    GlobalUnlock(hLogPal);
    GlobalFree(hLogPal);
    return hpal;
}

void DrawDIB(HDC hdc, HDIB hdib, int x, int y, DWORD dwRop) {
    LPBITMAPINFOHEADER lpbi;
    HPALETTE hpal;
    HPALETTE hpalOld = 0;
    short cx, cy;

    if (!hdib)
        return;
    lpbi = (LPBITMAPINFOHEADER)GlobalLock(hdib);
    if (!lpbi)
        return;
    hpal = CreateDIBPalette(lpbi);
    if (hpal) {
        UnrealizeObject(hpal);
        hpalOld = SelectPalette(hdc, hpal, FALSE);
        // A context that takes no palette (a bad handle) must not be left holding it, nor
        // the palette be left alive: it is deleted at once and nothing is put back.
        if (!hpalOld) {
            DeleteObject(hpal);
            hpal = 0;
        } else {
            RealizePalette(hdc);
        }
    }
    cx = (short)LOWORD(lpbi->biWidth);
    cy = (short)LOWORD(lpbi->biHeight);
    StretchDIBits(hdc, x, y, cx, cy, 0, 0, cx, cy, DIBBits(lpbi), (LPBITMAPINFO)lpbi,
                  DIB_RGB_COLORS, dwRop);
    if (hpal) {
        UnrealizeObject(hpalOld);
        DeleteObject(SelectPalette(hdc, hpalOld, FALSE));
        RealizePalette(hdc);
    }
    GlobalUnlock(hdib);
}

void StretchDIB(HDC hdc, HDIB hdib, int x, int y, int cx, int cy, DWORD dwRop) {
    LPBITMAPINFOHEADER lpbi;

    if (!hdib)
        return;
    lpbi = (LPBITMAPINFOHEADER)GlobalLock(hdib);
    if (!lpbi)
        return;
    StretchDIBits(hdc, x, y, cx, cy, 0, 0, (short)LOWORD(lpbi->biWidth),
                  (short)LOWORD(lpbi->biHeight), DIBBits(lpbi), (LPBITMAPINFO)lpbi, DIB_RGB_COLORS,
                  dwRop);
    GlobalUnlock(hdib);
}
