// The rectangle helpers: plain arithmetic on RECT records, no device context involved.
#include <algorithm>

#include "gdi/dc.h"
#include "gdi/gdi.h"

using w16::gdi::Clamp16;

namespace {

// Reversed edges count as empty just like zero width or height: {5, 0, 5, 9} and {8, 0, 2, 9} are
// both empty.
bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

}  // namespace

void WINAPI SetRect(RECT FAR* lprc, int nLeft, int nTop, int nRight, int nBottom) {
    if (lprc)
        *lprc = RECT{Clamp16(nLeft), Clamp16(nTop), Clamp16(nRight), Clamp16(nBottom)};
}

void WINAPI SetRectEmpty(RECT FAR* lprc) {
    if (lprc)
        *lprc = RECT{0, 0, 0, 0};
}

void WINAPI CopyRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc) {
    if (lprcDst && lprcSrc)
        *lprcDst = *lprcSrc;
}

BOOL WINAPI UnionRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    // Both sources are copied before anything is written, so lprcDst may be the same record as
    // either of them.
    RECT a = *lprcSrc1, b = *lprcSrc2;
    // An empty rectangle adds nothing to the union.
    if (Empty(a) && Empty(b)) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (Empty(a)) {
        *lprcDst = b;
    } else if (Empty(b)) {
        *lprcDst = a;
    } else {
        *lprcDst = RECT{std::min(a.left, b.left), std::min(a.top, b.top),
                        std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    }
    return TRUE;
}

BOOL WINAPI IntersectRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2)
        return FALSE;
    RECT a = *lprcSrc1, b = *lprcSrc2;
    // Rectangles that lie apart give reversed edges here: {0, 0, 4, 4} and {6, 0, 9, 4} yield left
    // 6 and right 4, which Empty catches. Ones that merely touch give zero width and end the same
    // way.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (Empty(r)) {
        *lprcDst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

// The right and bottom edges are outside, so a point on the border shared by two adjacent
// rectangles belongs to just one.
BOOL WINAPI PtInRect(const RECT FAR* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
           pt.y < lprc->bottom;
}

void WINAPI OffsetRect(RECT FAR* lprc, int dx, int dy) {
    if (lprc)
        SetRect(lprc, lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy);
}

// Each side moves, so the width changes by twice dx. Negative values shrink and may reverse the
// edges: a width of 10 with dx -6 becomes empty.
void WINAPI InflateRect(RECT FAR* lprc, int dx, int dy) {
    if (lprc)
        SetRect(lprc, lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy);
}

BOOL WINAPI IsRectEmpty(const RECT FAR* lprc) {
    return !lprc || Empty(*lprc);
}

// Edges are compared as they stand, so two empty rectangles with different coordinates are
// unequal.
BOOL WINAPI EqualRect(const RECT FAR* lprc1, const RECT FAR* lprc2) {
    return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top &&
           lprc1->right == lprc2->right && lprc1->bottom == lprc2->bottom;
}
