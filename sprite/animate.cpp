// Surfaces and cells, and ShowCell: a cell moved across the screen with one write.
#include "sprite/animate.h"

HSURFACE CreateSurface(HDC hdc, DWORD dwSize) {
    LPSURFACE lpSurface;
    HSURFACE hSurface = AllocLockedBlock(sizeof(SURFACE), (void FAR **)&lpSurface);
    if (!hSurface)
        return 0;
    lpSurface->hdcMem = CreateCompatibleDC(hdc);
    // Compatible with the given context, not the memory one, so that the bitmap has the
    // screen's colour format rather than the memory context's monochrome one.
    lpSurface->hbmOld =
        SelectObject(lpSurface->hdcMem,
                     CreateCompatibleBitmap(hdc, (short)LOWORD(dwSize), (short)HIWORD(dwSize)));
    lpSurface->cx = (short)LOWORD(dwSize);
    lpSurface->cy = (short)HIWORD(dwSize);
    GlobalUnlock(hSurface);
    return hSurface;
}

void DeleteSurface(HSURFACE hSurface) {
    LPSURFACE lpSurface = (LPSURFACE)GlobalLock(hSurface);
    if (!lpSurface)
        return;
    DeleteObject(SelectObject(lpSurface->hdcMem, lpSurface->hbmOld));
    DeleteDC(lpSurface->hdcMem);
    GlobalUnlock(hSurface);
    GlobalFree(hSurface);
}

HDC GetSurfaceDC(HSURFACE hSurface) {
    LPSURFACE lpSurface = (LPSURFACE)GlobalLock(hSurface);
    HDC hdcMem;
    if (!lpSurface)
        return 0;
    hdcMem = lpSurface->hdcMem;
    GlobalUnlock(hSurface);
    return hdcMem;
}

DWORD GetSurfaceSize(HSURFACE hSurface) {
    LPSURFACE lpSurface = (LPSURFACE)GlobalLock(hSurface);
    DWORD dwSize;
    if (!lpSurface)
        return 0;
    dwSize = MAKELONG(lpSurface->cx, lpSurface->cy);
    GlobalUnlock(hSurface);
    return dwSize;
}

// Copies between a surface and another context at a place, the surface's whole size;
// fToSurface copies into it. Left out when the surface's block cannot be locked.
static void CopySurface(HSURFACE hSurface, HDC hdc, int x, int y, BOOL fToSurface) {
    LPSURFACE lpSurface = (LPSURFACE)GlobalLock(hSurface);
    if (!lpSurface)
        return;
    if (fToSurface)
        BitBlt(lpSurface->hdcMem, 0, 0, lpSurface->cx, lpSurface->cy, hdc, (short)x, (short)y,
               SRCCOPY);
    else
        BitBlt(hdc, (short)x, (short)y, lpSurface->cx, lpSurface->cy, lpSurface->hdcMem, 0, 0,
               SRCCOPY);
    GlobalUnlock(hSurface);
}

void SaveSurface(HDC hdc, HSURFACE hSurface, int x, int y) {
    CopySurface(hSurface, hdc, x, y, TRUE);
}

void RestoreSurface(HDC hdc, HSURFACE hSurface, int x, int y) {
    CopySurface(hSurface, hdc, x, y, FALSE);
}

HCELL CreateCell(HDIB hdibImage, HDIB hdibMask, DWORD dwSize, BOOL fCopy) {
    LPCELL lpCell;
    HCELL hCell;
    if (GetDIBSize(hdibImage) != dwSize || GetDIBSize(hdibMask) != dwSize)
        return 0;
    hCell = AllocLockedBlock(sizeof(CELL), (void FAR **)&lpCell);
    if (!hCell)
        return 0;
    if (fCopy) {
        lpCell->hdibMask = DuplicateDIB(hdibMask);
        lpCell->hdibImage = DuplicateDIB(hdibImage);
    } else {
        lpCell->hdibMask = hdibMask;
        lpCell->hdibImage = hdibImage;
    }
    lpCell->cx = (short)LOWORD(dwSize);
    lpCell->cy = (short)HIWORD(dwSize);
    GlobalUnlock(hCell);
    return hCell;
}

void DeleteCell(HCELL hCell) {
    LPCELL lpCell = (LPCELL)GlobalLock(hCell);
    if (!lpCell)
        return;
    DeleteDIB(lpCell->hdibMask);
    DeleteDIB(lpCell->hdibImage);
    GlobalUnlock(hCell);
    GlobalFree(hCell);
}

DWORD GetCellSize(HCELL hCell) {
    LPCELL lpCell = (LPCELL)GlobalLock(hCell);
    DWORD dwSize;
    if (!lpCell)
        return (DWORD)-1L;
    dwSize = GetDIBSize(lpCell->hdibImage);
    GlobalUnlock(hCell);
    return dwSize;
}

// Copies one rectangle of the screen into the work surface whose top left is at (xU, yU)
// of the screen; an empty rectangle copies nothing.
static void CopyScreenPart(HDC hdcWork, HDC hdc, LPRECT lpr, short xU, short yU) {
    if (IsRectEmpty(lpr))
        return;
    BitBlt(hdcWork, lpr->left - xU, lpr->top - yU, lpr->right - lpr->left, lpr->bottom - lpr->top,
           hdc, lpr->left, lpr->top, SRCCOPY);
}

// Copies the screen's part of the work area into the work surface: all of it, or, where
// the old background will be put back over rOld, only the bands around rOld, since what
// the screen shows under rOld is the old cell and is covered anyway.
static void CopyScreenAround(HDC hdcWork, HDC hdc, LPRECT lprUnion, LPRECT lprOld) {
    RECT rBand;
    short xU = (short)lprUnion->left, yU = (short)lprUnion->top;
    if (!lprOld) {
        CopyScreenPart(hdcWork, hdc, lprUnion, xU, yU);
        return;
    }
    SetRect(&rBand, lprUnion->left, lprUnion->top, lprUnion->right, lprOld->top);
    CopyScreenPart(hdcWork, hdc, &rBand, xU, yU);
    SetRect(&rBand, lprUnion->left, lprOld->bottom, lprUnion->right, lprUnion->bottom);
    CopyScreenPart(hdcWork, hdc, &rBand, xU, yU);
    SetRect(&rBand, lprUnion->left, lprOld->top, lprOld->left, lprOld->bottom);
    CopyScreenPart(hdcWork, hdc, &rBand, xU, yU);
    SetRect(&rBand, lprOld->right, lprOld->top, lprUnion->right, lprOld->bottom);
    CopyScreenPart(hdcWork, hdc, &rBand, xU, yU);
}

HSURFACE ShowCell(HDC hdc, HCELL hCell, DWORD dwPos, HSURFACE hsBackground, DWORD dwOldPos) {
    LPCELL lpCell;
    RECT rNew, rOld, rUnion, rWork;
    short x = (short)LOWORD(dwPos), y = (short)HIWORD(dwPos);
    short xOld = (short)LOWORD(dwOldPos), yOld = (short)HIWORD(dwOldPos);
    DWORD dwOldSize;
    short cxU, cyU, xU, yU;
    HSURFACE hsWork;
    HDC hdcWork;

    lpCell = (LPCELL)GlobalLock(hCell);
    if (!lpCell)
        return 0;
    SetRect(&rNew, x, y, x + lpCell->cx, y + lpCell->cy);
    if (hsBackground) {
        // A surface that cannot be locked counts as 0 x 0.
        dwOldSize = GetSurfaceSize(hsBackground);
        SetRect(&rOld, xOld, yOld, xOld + (short)LOWORD(dwOldSize),
                yOld + (short)HIWORD(dwOldSize));
    } else {
        rOld = rNew;
        xOld = x;
        yOld = y;
    }
    UnionRect(&rUnion, &rNew, &rOld);
    cxU = rUnion.right - rUnion.left;
    cyU = rUnion.bottom - rUnion.top;
    xU = xOld < x ? xOld : x;
    yU = yOld < y ? yOld : y;

    hsWork = CreateSurface(hdc, MAKELONG(cxU, cyU));
    if (!hsWork) {
        GlobalUnlock(hCell);
        return 0;
    }
    hdcWork = GetSurfaceDC(hsWork);

    // The screen area, and the old background put back over the cell's old place.
    SetRect(&rWork, xU, yU, xU + cxU, yU + cyU);
    CopyScreenAround(hdcWork, hdc, &rWork, hsBackground && !IsRectEmpty(&rOld) ? &rOld : NULL);
    if (hsBackground) {
        CopySurface(hsBackground, hdcWork, xOld - xU, yOld - yU, FALSE);
    } else {
        hsBackground = CreateSurface(hdc, MAKELONG(lpCell->cx, lpCell->cy));
        if (!hsBackground) {
            GlobalUnlock(hCell);
            DeleteSurface(hsWork);
            return 0;
        }
    }
    // The background under the new place, then the cell over it through its mask.
    CopySurface(hsBackground, hdcWork, x - xU, y - yU, TRUE);
    if (lpCell->hdibMask)
        DrawDIB(hdcWork, lpCell->hdibMask, x - xU, y - yU, SRCAND);
    if (lpCell->hdibImage)
        DrawDIB(hdcWork, lpCell->hdibImage, x - xU, y - yU, SRCPAINT);
    // The one write to the screen.
    BitBlt(hdc, xU, yU, cxU, cyU, hdcWork, 0, 0, SRCCOPY);

    DeleteSurface(hsWork);
    GlobalUnlock(hCell);
    return hsBackground;
}
