// Lists of disjoint rectangles.
#include "user/rects.h"

#include <algorithm>

namespace w16::user {
namespace {

// Takes int so that callers can add or subtract first and clamp last: 32760 + 10 becomes 32767
// here instead of wrapping to a negative coordinate.
RECT Make(int left, int top, int right, int bottom) {
    return RECT{Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom)};
}

}  // namespace

bool IsEmpty(const RECT& r) {
    // Right and bottom are exclusive, so equal edges are already empty, and so is an inverted
    // rectangle.
    return r.left >= r.right || r.top >= r.bottom;
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r = Make(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    // Inputs that do not meet give inverted edges; those become the all-zero rectangle.
    return IsEmpty(r) ? RECT{} : r;
}

bool Contains(const RECT& r, POINT pt) {
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// Clamping makes a move irreversible near the ends of the range: an edge at 32760 moved by 10 and
// back by -10 ends at 32757.
RECT Offset(RECT r, int dx, int dy) {
    return Make(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

void ClipTo(RectList& list, const RECT& clip) {
    RectList out;
    for (const RECT& r : list) {
        RECT part = Intersection(r, clip);
        if (!IsEmpty(part))
            out.push_back(part);
    }
    list.swap(out);
}

void Subtract(RectList& list, const RECT& hole) {
    if (IsEmpty(hole))
        return;
    RectList out;
    for (const RECT& r : list) {
        RECT cut = Intersection(r, hole);
        if (IsEmpty(cut)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below the hole, then left and right of it.
        if (r.top < cut.top)
            out.push_back(Make(r.left, r.top, r.right, cut.top));
        if (cut.bottom < r.bottom)
            out.push_back(Make(r.left, cut.bottom, r.right, r.bottom));
        // The side pieces span only the hole's rows because the bands already hold the corners;
        // otherwise pieces would overlap. Cutting (3,4,6,8) out of (0,0,10,10) leaves (0,0,10,4),
        // (0,8,10,10), (0,4,3,8) and (6,4,10,8).
        if (r.left < cut.left)
            out.push_back(Make(r.left, cut.top, cut.left, cut.bottom));
        if (cut.right < r.right)
            out.push_back(Make(cut.right, cut.top, r.right, cut.bottom));
    }
    list.swap(out);
}

void Subtract(RectList& list, const RectList& holes) {
    for (const RECT& hole : holes) Subtract(list, hole);
}

void Add(RectList& list, const RECT& r) {
    if (IsEmpty(r))
        return;
    RectList piece{r};
    // The new rectangle is cut by the list, not the list by it, so existing entries stay as they
    // are and nothing overlaps.
    Subtract(piece, list);
    list.insert(list.end(), piece.begin(), piece.end());
}

RectList Intersection(const RectList& a, const RectList& b) {
    RectList out;
    for (const RECT& ra : a) {
        for (const RECT& rb : b) {
            // Two disjoint lists can only produce disjoint overlaps, so the result needs no
            // further cutting.
            RECT part = Intersection(ra, rb);
            if (!IsEmpty(part))
                out.push_back(part);
        }
    }
    return out;
}

RECT Bounds(const RectList& list) {
    if (list.empty())
        return RECT{};
    // Starts from a real entry, since a zero rectangle would stretch the bounds to the origin.
    RECT b = list.front();
    for (const RECT& r : list) {
        b = Make(std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom));
    }
    return b;
}

void OffsetAll(RectList& list, int dx, int dy) {
    for (RECT& r : list) r = Offset(r, dx, dy);
}

}  // namespace w16::user
