// Drawing: rectangles filled and framed with brushes, lines and polygons with the pen,
// and the binary raster operation (ROP2) they draw with.
//
// Lines leave out their last point and fills their right and bottom edges, as on the real
// system. Polygons fill by the alternate (even-odd) rule, sampling pixel centres. Pens
// wider than one pixel draw a square of their width at each point of the line; dashed
// and dotted styles apply to one-pixel pens (wider ones draw solid, as on the real
// system), their gaps drawn in the background colour when the background mode is OPAQUE.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gdi/gdi_state.h"
#include "gdi/raster.h"

namespace w16::gdi {
namespace {

// Dash patterns of the styled pens, in pixels: on, off, on, off, ...
std::vector<int> DashesOf(UINT style) {
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        default:
            return {};
    }
}

// Draws the points of lines with the context's pen and ROP2.
class PenPainter {
  public:
    explicit PenPainter(DeviceContext& dc) {
        const GdiObject* object = FindObject(dc.state.pen, ObjectKind::Pen);
        if (!object || object->pen.style == PS_NULL || !TargetOf(dc, target_))
            return;
        const PenObject& pen = object->pen;
        ok_ = true;
        width_ = std::min(pen.width, 256);  // wider pens draw like a 256-pixel one
        if (width_ == 1)
            dashes_ = DashesOf(pen.style);
        pen_ = PixelOf(dc, pen.colour, target_.mono);
        back_ = PixelOf(dc, dc.state.bkColour, target_.mono);
        opaqueGaps_ = dc.state.bkMode == OPAQUE;
        rop_ = RopRowOf(TernaryOfRop2(dc.state.rop2));
        readsTarget_ = RopUsesDestination(TernaryOfRop2(dc.state.rop2));
        // Points farther off than this from every clip rectangle draw nothing, so a line
        // running far beyond the target costs a step and a test per point.
        reach_ = Box{target_.width, target_.height, 0, 0};
        for (const RECT& clip : target_.clip) {
            reach_ = Box{std::min<int>(reach_.left, clip.left - width_),
                         std::min<int>(reach_.top, clip.top - width_),
                         std::max<int>(reach_.right, clip.right + width_),
                         std::max<int>(reach_.bottom, clip.bottom + width_)};
        }
        reach_.left -= target_.origin.x;
        reach_.right -= target_.origin.x;
        reach_.top -= target_.origin.y;
        reach_.bottom -= target_.origin.y;
    }

    ~PenPainter() {
        if (!ok_ || bounds_.Empty())
            return;
        for (const RECT& clip : target_.clip) {
            Box piece{std::max<int>(bounds_.left, clip.left), std::max<int>(bounds_.top, clip.top),
                      std::min<int>(bounds_.right, clip.right),
                      std::min<int>(bounds_.bottom, clip.bottom)};
            if (!piece.Empty())
                target_.Changed(piece);
        }
    }

    bool ok() const { return ok_; }

    // A line between device points, without its last point.
    void Line(POINT from, POINT to) {
        if (!ok_)
            return;
        int x = from.x, y = from.y;
        int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
        int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
        int error = dx + dy;
        while (x != to.x || y != to.y) {
            bool on = NextDash();
            if (x >= reach_.left && x < reach_.right && y >= reach_.top && y < reach_.bottom)
                Point(x, y, on);
            int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

  private:
    // Whether the next point of a styled line is in a dash (true for a solid pen); the
    // pattern runs on from one line to the next.
    bool NextDash() {
        if (dashes_.empty())
            return true;
        bool on = (dashIndex_ % 2) == 0;
        if (++dashRun_ == dashes_[dashIndex_]) {
            dashRun_ = 0;
            dashIndex_ = (dashIndex_ + 1) % dashes_.size();
        }
        return on;
    }

    void Point(int x, int y, bool on) {
        if (!on && !opaqueGaps_)
            return;
        uint32_t colour = on ? pen_ : back_;
        int half = (width_ - 1) / 2;
        Box box = DeviceBox(target_, x - half, y - half, x - half + width_, y - half + width_);
        for (const RECT& clip : target_.clip) {
            Box piece{std::max<int>(box.left, clip.left), std::max<int>(box.top, clip.top),
                      std::min<int>(box.right, clip.right), std::min<int>(box.bottom, clip.bottom)};
            if (piece.Empty())
                continue;
            int n = piece.right - piece.left;
            row_.assign(n, colour);
            if (readsTarget_)
                target_.Reading(piece);
            for (int py = piece.top; py < piece.bottom; ++py) {
                rop_(target_.Row(py) + piece.left, row_.data(), row_.data(), n);
            }
        }
        if (bounds_.Empty()) {
            bounds_ = box;
        } else {
            bounds_ = Box{std::min(bounds_.left, box.left), std::min(bounds_.top, box.top),
                          std::max(bounds_.right, box.right), std::max(bounds_.bottom, box.bottom)};
        }
    }

    Target target_;
    bool ok_ = false;
    int width_ = 1;
    std::vector<int> dashes_;
    std::size_t dashIndex_ = 0;
    int dashRun_ = 0;
    uint32_t pen_ = 0, back_ = 0;
    bool opaqueGaps_ = true;
    RopRow rop_ = nullptr;
    bool readsTarget_ = false;  // the ROP2 reads what it draws over
    Box bounds_;
    Box reach_;  // device coordinates
    std::vector<uint32_t> row_;
};

// Fills a device box with a brush under a ternary operation; false without a target.
bool FillBox(DeviceContext& dc, HBRUSH brush, const Box& box, BYTE rop) {
    HBRUSH selected = std::exchange(dc.state.brush, brush);
    Blit blit{dc, box};
    blit.rop = rop;
    bool ok = RunBlit(blit);
    dc.state.brush = selected;
    return ok;
}

// Fills a polygon (device points) with the selected brush, even-odd rule.
void FillPolygon(DeviceContext& dc, const std::vector<POINT>& points) {
    if (points.size() < 3)
        return;
    int top = points[0].y, bottom = points[0].y;
    for (const POINT& p : points) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    // Only the rows that the clip can show are scanned.
    Target target;
    if (!TargetOf(dc, target))
        return;
    int clipTop = bottom, clipBottom = top;
    for (const RECT& clip : target.clip) {
        clipTop = std::min<int>(clipTop, clip.top - target.origin.y);
        clipBottom = std::max<int>(clipBottom, clip.bottom - target.origin.y);
    }
    top = std::max(top, clipTop);
    bottom = std::min(bottom, clipBottom);
    BYTE rop = TernaryOfRop2(dc.state.rop2);
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        double sample = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            POINT a = points[i], b = points[(i + 1) % points.size()];
            if (a.y == b.y)
                continue;
            if (a.y > b.y)
                std::swap(a, b);
            if (sample < a.y || sample >= b.y)
                continue;
            crossings.push_back(a.x + (sample - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int left = static_cast<int>(std::ceil(crossings[i] - 0.5));
            int right = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            if (left < right)
                FillBox(dc, dc.state.brush, Box{left, y, right, y + 1}, rop);
        }
    }
}

std::vector<POINT> DevicePoints(const DeviceContext& dc, const POINT* points, int count) {
    std::vector<POINT> device(count);
    for (int i = 0; i < count; ++i) device[i] = LogicalToDevice(dc, points[i].x, points[i].y);
    return device;
}

void Outline(DeviceContext& dc, const std::vector<POINT>& points, bool closed) {
    PenPainter painter(dc);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) painter.Line(points[i], points[i + 1]);
    if (closed && points.size() > 1)
        painter.Line(points.back(), points.front());
}

bool BrushIsNull(const DeviceContext& dc) {
    const GdiObject* brush = FindObject(dc.state.brush, ObjectKind::Brush);
    return !brush || brush->brush.style == BS_NULL;
}

constexpr int kMaxPoints = 16384;

}  // namespace
}  // namespace w16::gdi

using namespace w16::gdi;

int WINAPI FillRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr) {
    DeviceContext* dc = FindDc(hdc, "FillRect");
    if (!dc || !lprc || !FindObject(hbr, ObjectKind::Brush, "FillRect"))
        return 0;
    RECT r = LogicalToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    return FillBox(*dc, hbr, Box{r.left, r.top, r.right, r.bottom}, RopIndex(PATCOPY));
}

int WINAPI FrameRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr) {
    DeviceContext* dc = FindDc(hdc, "FrameRect");
    if (!dc || !lprc || !FindObject(hbr, ObjectKind::Brush, "FrameRect"))
        return 0;
    RECT r = LogicalToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    if (r.left >= r.right || r.top >= r.bottom)
        return 1;
    BYTE rop = RopIndex(PATCOPY);
    FillBox(*dc, hbr, Box{r.left, r.top, r.right, r.top + 1}, rop);
    FillBox(*dc, hbr, Box{r.left, r.bottom - 1, r.right, r.bottom}, rop);
    FillBox(*dc, hbr, Box{r.left, r.top + 1, r.left + 1, r.bottom - 1}, rop);
    FillBox(*dc, hbr, Box{r.right - 1, r.top + 1, r.right, r.bottom - 1}, rop);
    return 1;
}

void WINAPI InvertRect(HDC hdc, const RECT FAR* lprc) {
    DeviceContext* dc = FindDc(hdc, "InvertRect");
    if (!dc || !lprc)
        return;
    RECT r = LogicalToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    Blit blit{*dc, Box{r.left, r.top, r.right, r.bottom}};
    blit.rop = RopIndex(DSTINVERT);
    RunBlit(blit);
}

int WINAPI SetROP2(HDC hdc, int fnDrawMode) {
    if (fnDrawMode < R2_BLACK || fnDrawMode > R2_WHITE)
        return 0;
    return ExchangeState(hdc, &DcState::rop2, fnDrawMode, 0, "SetROP2");
}

int WINAPI GetROP2(HDC hdc) {
    return ReadState(hdc, &DcState::rop2, 0, "GetROP2");
}

DWORD WINAPI MoveTo(HDC hdc, int nXPos, int nYPos) {
    DeviceContext* dc = FindDc(hdc, "MoveTo");
    if (!dc)
        return 0;
    return ExchangePoint(dc->state.position, nXPos, nYPos);
}

BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd) {
    DeviceContext* dc = FindDc(hdc, "LineTo");
    if (!dc)
        return FALSE;
    POINT from = LogicalToDevice(*dc, dc->state.position.x, dc->state.position.y);
    MoveTo(hdc, nXEnd, nYEnd);
    POINT to = LogicalToDevice(*dc, dc->state.position.x, dc->state.position.y);
    PenPainter(*dc).Line(from, to);
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT FAR* lppt, int cPoints) {
    DeviceContext* dc = FindDc(hdc, "Polyline");
    if (!dc || !lppt || cPoints < 2 || cPoints > kMaxPoints)
        return FALSE;
    Outline(*dc, DevicePoints(*dc, lppt, cPoints), false);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT FAR* lppt, int cPoints) {
    DeviceContext* dc = FindDc(hdc, "Polygon");
    if (!dc || !lppt || cPoints < 2 || cPoints > kMaxPoints)
        return FALSE;
    std::vector<POINT> points = DevicePoints(*dc, lppt, cPoints);
    if (!BrushIsNull(*dc))
        FillPolygon(*dc, points);
    Outline(*dc, points, true);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect) {
    DeviceContext* dc = FindDc(hdc, "Rectangle");
    if (!dc)
        return FALSE;
    RECT r = LogicalToDeviceRect(*dc, nLeftRect, nTopRect, nRightRect, nBottomRect);
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return TRUE;
    // The frame runs along the inside of the right and bottom edges; without a pen the
    // filled area is one pixel smaller in each direction than the rectangle. A wide
    // PS_INSIDEFRAME pen keeps its whole width inside the rectangle.
    const GdiObject* pen = FindObject(dc->state.pen, ObjectKind::Pen);
    bool framed = pen && pen->pen.style != PS_NULL;
    int width = framed ? std::min(pen->pen.width, 256) : 0;
    bool inside = framed && pen->pen.style == PS_INSIDEFRAME && width > 1;
    int before = inside ? (width - 1) / 2 : 0, after = inside ? width - 1 - before : 0;
    if (!BrushIsNull(*dc)) {
        int inset = inside ? width : framed ? 1 : 0;
        Box fill = Box{r.left + inset, r.top + inset, r.right - std::max(inset, 1),
                       r.bottom - std::max(inset, 1)};
        FillBox(*dc, dc->state.brush, fill, TernaryOfRop2(dc->state.rop2));
    }
    if (framed) {
        auto at = [](int v) { return static_cast<int16_t>(v); };
        int16_t left = at(r.left + before), top = at(r.top + before);
        int16_t right = at(r.right - 1 - after), bottom = at(r.bottom - 1 - after);
        Outline(*dc,
                {POINT{left, top}, POINT{right, top}, POINT{right, bottom}, POINT{left, bottom}},
                true);
    }
    return TRUE;
}
