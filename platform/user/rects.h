// Lists of disjoint rectangles: the update regions, visible regions and clips of USER.
//
// A list holds rectangles that never overlap; every operation keeps it so. Coordinates
// are whatever the caller uses (screen or client); arithmetic is done in int and results
// are held to the 16-bit range, so that rectangles near its ends never wrap round.
#pragma once

#include <vector>

#include "wintypes.h"

namespace w16::user {

using RectList = std::vector<RECT>;

// A coordinate held to the 16-bit range.
inline int16_t Clamp16(long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

bool IsEmpty(const RECT& r);
RECT Intersection(const RECT& a, const RECT& b);
bool Contains(const RECT& r, POINT pt);
RECT Offset(RECT r, int dx, int dy);

// Keeps only what lies inside `clip`.
void ClipTo(RectList& list, const RECT& clip);
// Removes `hole` from every rectangle of the list.
void Subtract(RectList& list, const RECT& hole);
void Subtract(RectList& list, const RectList& holes);
// Adds a rectangle (the part of it not already in the list).
void Add(RectList& list, const RECT& r);
// The parts of `a` that also lie in `b`.
RectList Intersection(const RectList& a, const RectList& b);
RECT Bounds(const RectList& list);
void OffsetAll(RectList& list, int dx, int dy);

}  // namespace w16::user
