// Mapping modes: the logical coordinate space of a device context and its conversions.
#include <cstdlib>
#include <utility>

#include "gdi/dc.h"

namespace w16::gdi {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
    // Widened before multiplying, so that the product of two ints cannot overflow. c must not be
    // 0.
    long long product = static_cast<long long>(a) * b;
    // Half the divisor is added away from zero before the truncating division: 7 / 2 becomes (7 +
    // 1) / 2 = 4, and -7 / 2 becomes (-7 - 1) / 2 = -4.
    long long half = std::llabs(static_cast<long long>(c)) / 2;
    long long rounded = product < 0 ? product - half : product + half;
    return static_cast<int>(rounded / c);
}

// MM_ISOTROPIC keeps one unit as long in x as in y: the viewport extent shrinks on the
// axis whose scale is larger, keeping its sign.
void AdjustIsotropic(DcState& s) {
    // Compares the scales viewport / window of both axes by cross-multiplying, which avoids
    // division and its rounding. Absolute values are used because either extent may be negative to
    // flip an axis.
    long long sx = std::llabs(static_cast<long long>(s.viewportExt.cx)) * std::abs(s.windowExt.cy);
    long long sy = std::llabs(static_cast<long long>(s.viewportExt.cy)) * std::abs(s.windowExt.cx);
    if (sx > sy) {
        // Window 100 x 100 with viewport 200 x -50 gives sx = 20000 and sy = 5000, so cx becomes
        // 50 * 100 / 100 = 50 and the viewport 50 x -50.
        int cx = MulDivRound(std::abs(s.viewportExt.cy), std::abs(s.windowExt.cx),
                             std::abs(s.windowExt.cy));
        s.viewportExt.cx = Clamp16(s.viewportExt.cx < 0 ? -cx : cx);
    } else if (sy > sx) {
        int cy = MulDivRound(std::abs(s.viewportExt.cx), std::abs(s.windowExt.cy),
                             std::abs(s.windowExt.cx));
        s.viewportExt.cy = Clamp16(s.viewportExt.cy < 0 ? -cy : cy);
    }
}

// The fixed extents of the metric modes, on a 96-pixel-per-inch device; y grows upwards.
void SetMetricExtents(DcState& s, int unitsPerInch) {
    s.windowExt = SIZE{static_cast<int16_t>(unitsPerInch), static_cast<int16_t>(unitsPerInch)};
    // The negative y extent turns the axis: with 254 units per inch, logical y 254 lands 96 pixels
    // above the origin, at device y -96.
    s.viewportExt = SIZE{96, -96};
}

DWORD Packed(int x, int y) {
    return static_cast<DWORD>(MAKELONG(x, y));
}

// Extents change only in the modes whose scale the program sets; in the others the call
// returns the extents and changes nothing, as on the real system.
DWORD SetExtent(HDC hdc, int cx, int cy, bool window, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    // Extents are divisors in the conversions, so 0 is refused. The limit of 32767 either way
    // makes the 16-bit casts below lossless.
    if (!dc || cx == 0 || cy == 0 || std::abs(cx) > 32767 || std::abs(cy) > 32767)
        return 0;
    DcState& s = dc->state;
    SIZE& extent = window ? s.windowExt : s.viewportExt;
    // Copied before the change, since extent is a reference into the state and AdjustIsotropic may
    // alter it again.
    SIZE old = extent;
    if (s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) {
        extent = SIZE{static_cast<int16_t>(cx), static_cast<int16_t>(cy)};
        // Runs after either extent changes, and works on the viewport as already shrunk. From
        // window 1 x 1, setting the viewport to 200 x 100 leaves 100 x 100 at once, so programs
        // set the window extent first.
        if (s.mapMode == MM_ISOTROPIC)
            AdjustIsotropic(s);
    }
    return Packed(old.cx, old.cy);
}

BOOL MapPoints(HDC hdc, POINT FAR* lppt, int cPoints, bool toDevice, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    // A count of 0 is valid: nothing is converted and the result is TRUE.
    if (!dc || !lppt || cPoints < 0)
        return FALSE;
    for (int i = 0; i < cPoints; ++i) {
        // Converts in place; both coordinates are read before the element is overwritten.
        lppt[i] = toDevice ? LogicalToDevice(*dc, lppt[i].x, lppt[i].y)
                           : DeviceToLogical(*dc, lppt[i].x, lppt[i].y);
    }
    return TRUE;
}

}  // namespace

POINT LogicalToDevice(const DeviceContext& dc, int x, int y) {
    const DcState& s = dc.state;
    // Takes off the window origin, scales, then adds the viewport origin, which is in device units
    // and so must stay outside the scaling. In MM_LOENGLISH with both origins at 0, x = 50 gives
    // 50 * 96 / 100 = 48.
    int dx = MulDivRound(x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x;
    int dy = MulDivRound(y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y;
    return POINT{Clamp16(dx), Clamp16(dy)};
}

POINT DeviceToLogical(const DeviceContext& dc, int x, int y) {
    const DcState& s = dc.state;
    // The same steps backwards with the extents swapped. Rounding means a round trip need not
    // return the start: in MM_LOMETRIC logical 1 becomes device 0, which comes back as 0.
    int lx = MulDivRound(x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x;
    int ly = MulDivRound(y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y;
    return POINT{Clamp16(lx), Clamp16(ly)};
}

RECT LogicalToDeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    POINT a = LogicalToDevice(dc, left, top), b = LogicalToDevice(dc, right, bottom);
    // The corners are sorted because a negative extent swaps them: in a y-up mode the logical top
    // is the larger y. Callers thus get left <= right and top <= bottom.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace w16::gdi

using namespace w16::gdi;

int WINAPI SetMapMode(HDC hdc, int fnMapMode) {
    DeviceContext* dc = FindDc(hdc, "SetMapMode");
    if (!dc || fnMapMode < MM_TEXT || fnMapMode > MM_ANISOTROPIC)
        return 0;
    DcState& s = dc->state;
    int old = std::exchange(s.mapMode, fnMapMode);
    switch (fnMapMode) {
        case MM_TEXT:
            s.windowExt = SIZE{1, 1};
            s.viewportExt = SIZE{1, 1};
            break;
        case MM_LOMETRIC:
            // 254 units per inch makes one unit a tenth of a millimetre; MM_HIMETRIC's 2540 makes
            // it a hundredth.
            SetMetricExtents(s, 254);
            break;
        case MM_HIMETRIC:
            SetMetricExtents(s, 2540);
            break;
        case MM_LOENGLISH:
            SetMetricExtents(s, 100);
            break;
        case MM_HIENGLISH:
            SetMetricExtents(s, 1000);
            break;
        case MM_TWIPS:
            SetMetricExtents(s, 1440);
            break;
        case MM_ISOTROPIC:
            // Starts from the extents of the mode before. After MM_TEXT or a metric mode both axes
            // already have equal scales, so nothing changes until the program sets an extent.
            AdjustIsotropic(s);
            break;
        case MM_ANISOTROPIC:
            break;  // keeps the extents it had
    }
    return old;
}

int WINAPI GetMapMode(HDC hdc) {
    return ReadState(hdc, &DcState::mapMode, 0, "GetMapMode");
}

DWORD WINAPI SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin) {
    DeviceContext* dc = FindDc(hdc, "SetWindowOrg");
    if (!dc)
        return 0;
    return ExchangePoint(dc->state.windowOrg, nXOrigin, nYOrigin);
}

DWORD WINAPI SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin) {
    DeviceContext* dc = FindDc(hdc, "SetViewportOrg");
    if (!dc)
        return 0;
    return ExchangePoint(dc->state.viewportOrg, nXOrigin, nYOrigin);
}

DWORD WINAPI SetWindowExt(HDC hdc, int nXExtent, int nYExtent) {
    return SetExtent(hdc, nXExtent, nYExtent, true, "SetWindowExt");
}

DWORD WINAPI SetViewportExt(HDC hdc, int nXExtent, int nYExtent) {
    return SetExtent(hdc, nXExtent, nYExtent, false, "SetViewportExt");
}

BOOL WINAPI DPtoLP(HDC hdc, POINT FAR* lppt, int cPoints) {
    return MapPoints(hdc, lppt, cPoints, false, "DPtoLP");
}

BOOL WINAPI LPtoDP(HDC hdc, POINT FAR* lppt, int cPoints) {
    return MapPoints(hdc, lppt, cPoints, true, "LPtoDP");
}
