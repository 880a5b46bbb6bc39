// A surface of the Wayland driver: its roles, its scale and its presentation.
#include "display/wayland/surface.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "display/screen.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace w16::display {
namespace {

// The fractional scale's unit: a scale is given in 120ths.
constexpr uint32_t kFractionalUnit = 120;

// Reversed sides count as empty too, which is what clipping two rectangles that do not meet
// produces. An empty part_ stands for a surface that shows black.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// One side of a rectangle of the part in buffer pixels: [from, to) of `part` pixels over
// `device` pixels, rounded outwards.
std::pair<int, int> DeviceSpan(int from, int to, int part, int device) {
    // With 640 part pixels over 960 device pixels, [1, 2) covers 1.5 to 3 and becomes [1, 3): the
    // start rounds down, the end up. The products are taken in 64 bits, and `part` must not be 0.
    int64_t start = static_cast<int64_t>(from) * device / part;
    int64_t end = (static_cast<int64_t>(to) * device + part - 1) / part;
    return {static_cast<int>(start), static_cast<int>(std::min<int64_t>(end, device))};
}

}  // namespace

// The surface has no role yet: BecomeLockSurface or BecomeToplevel must follow, and Commit shows
// nothing until a configure has brought a size.
Surface::Surface(const SurfaceGlobals& globals, RECT part, int outputScale)
    : globals_(globals), part_(part), scale_(std::max(1, outputScale)) {
    surface_ = wl_compositor_create_surface(globals_.compositor);
    // The two are only useful together: the fractional scale yields a buffer that is no whole
    // multiple of the logical size, and the viewport maps it back. Without either one the integer
    // output scale serves.
    if (globals_.viewporter && globals_.fractionalScale) {
        viewport_ = wp_viewporter_get_viewport(globals_.viewporter, surface_);
        fractional_ =
            wp_fractional_scale_manager_v1_get_fractional_scale(globals_.fractionalScale, surface_);
        // Static because libwayland keeps the pointer to the listener and does not copy it. It
        // keeps `this` as well, so the surface must stay at its address while the proxy lives.
        static const wp_fractional_scale_v1_listener listener{.preferred_scale = PreferredScale};
        wp_fractional_scale_v1_add_listener(fractional_, &listener, this);
    }
}

// The order follows the protocols: the decoration goes before its toplevel, the toplevel before
// its xdg_surface, and the role objects before the wl_surface they were made from.
Surface::~Surface() {
    if (lockSurface_)
        ext_session_lock_surface_v1_destroy(lockSurface_);
    if (decoration_)
        zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (toplevel_)
        xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_)
        xdg_surface_destroy(xdgSurface_);
    if (fractional_)
        wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_)
        wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
}

// No empty commit is made here, unlike for a toplevel: the compositor sends the first configure of
// a lock surface by itself, and a commit before its acknowledgement is a protocol error.
void Surface::BecomeLockSurface(ext_session_lock_v1* lock, wl_output* output) {
    lockSurface_ = ext_session_lock_v1_get_lock_surface(lock, surface_, output);
    static const ext_session_lock_surface_v1_listener listener{.configure = LockConfigure};
    ext_session_lock_surface_v1_add_listener(lockSurface_, &listener, this);
}

// A window has its own size, which the compositor is asked to keep (so a tiling one floats
// it), and draws its own caption and frame; a full-screen one takes the output's.
void Surface::BecomeToplevel(const ToplevelShape& shape) {
    // A nonzero wanted_ marks a window of fixed size from here on; the configure handlers and Show
    // go by it.
    wanted_ = shape.logicalSize;
    xdgSurface_ = xdg_wm_base_get_xdg_surface(globals_.wmBase, surface_);
    static const xdg_surface_listener surfaceListener{.configure = XdgConfigure};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener toplevelListener{.configure = ToplevelConfigure,
                                                        .close = ToplevelClose};
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, shape.title.c_str());
    xdg_toplevel_set_app_id(toplevel_, "grallix");
    if (shape.parent)
        xdg_toplevel_set_parent(toplevel_, shape.parent);
    if (shape.fullscreenOn) {
        xdg_toplevel_set_fullscreen(toplevel_, shape.fullscreenOn);
        // Zero marks the surface as one that follows the compositor's size. The size asked for is
        // kept in pendingSize_, for a configure of 0 x 0, which leaves the choice to the client.
        wanted_ = SIZE{0, 0};
        pendingSize_ = shape.logicalSize;
    } else {
        xdg_toplevel_set_min_size(toplevel_, wanted_.cx, wanted_.cy);
        xdg_toplevel_set_max_size(toplevel_, wanted_.cx, wanted_.cy);
    }
    // The decoration object has to exist before a buffer is attached, so it is made ahead of the
    // first commit.
    if (globals_.decoration) {
        decoration_ =
            zxdg_decoration_manager_v1_get_toplevel_decoration(globals_.decoration, toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    // The first commit, without a buffer, asks for the first configure.
    wl_surface_commit(surface_);
}

void Surface::LockConfigure(void* data, ext_session_lock_surface_v1* lockSurface, uint32_t serial,
                            uint32_t width, uint32_t height) {
    auto* self = static_cast<Surface*>(data);
    // The acknowledgement comes before the commit that answers it; drawing waits for the next
    // Commit.
    ext_session_lock_surface_v1_ack_configure(lockSurface, serial);
    // Limited before the cast to 16 bits: a width of 40000 becomes 32767 instead of wrapping to a
    // negative number.
    SIZE size{static_cast<int16_t>(std::min<uint32_t>(width, 32767)),
              static_cast<int16_t>(std::min<uint32_t>(height, 32767))};
    // A repeated configure of the same size keeps the buffers and their contents.
    if (size.cx != self->logical_.cx || size.cy != self->logical_.cy)
        self->Resize(size);
}

void Surface::ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                wl_array*) {
    auto* self = static_cast<Surface*>(data);
    // A window keeps its own size whatever is suggested; a full-screen one takes what
    // comes, where something does.
    if (self->wanted_.cx == 0 && width > 0 && height > 0) {
        // Only noted here: the xdg_surface configure that ends the sequence applies it, in
        // XdgConfigure.
        self->pendingSize_ = SIZE{static_cast<int16_t>(std::min(width, 32767)),
                                  static_cast<int16_t>(std::min(height, 32767))};
    }
}

void Surface::XdgConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
    auto* self = static_cast<Surface*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    // A window's own size wins over the suggested one. Its first configure therefore resizes from
    // no size to wanted_, and later ones change nothing unless wanted_ has changed.
    SIZE size = self->wanted_.cx ? self->wanted_ : self->pendingSize_;
    if (size.cx > 0 && (size.cx != self->logical_.cx || size.cy != self->logical_.cy))
        self->Resize(size);
}

void Surface::ToplevelClose(void* data, xdg_toplevel*) {
    auto* self = static_cast<Surface*>(data);
    // The surface only passes the request on; whether and when it goes away is up to whoever set
    // onClose.
    if (self->onClose)
        self->onClose();
}

// The logical size stays and only the device pixels change. A scale that arrives before the first
// configure is just stored, and the first Resize then uses it.
void Surface::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* self = static_cast<Surface*>(data);
    if (scale == 0 || scale == self->preferred_)
        return;
    self->preferred_ = scale;
    if (self->configured())
        self->Resize(self->logical_);
}

// Device pixels: the fractional scale where the compositor gave one (the viewport then
// shows the buffer at the logical size), else the output's integer scale.
SIZE Surface::DeviceSize() const {
    // Until a preferred scale has arrived the integer scale is used, even where a viewport exists.
    // Resize tests the same condition, so that buffer size and surface state agree.
    if (viewport_ && preferred_) {
        auto side = [&](int logical) {
            return static_cast<int16_t>(std::min<uint32_t>(
                (logical * preferred_ + kFractionalUnit / 2) / kFractionalUnit, 32767));
        };
        return SIZE{side(logical_.cx), side(logical_.cy)};
    }
    return SIZE{static_cast<int16_t>(std::min(logical_.cx * scale_, 32767)),
                static_cast<int16_t>(std::min(logical_.cy * scale_, 32767))};
}

// Common end of each size or scale change. logical_ is set first because DeviceSize reads it. The
// scale and destination set here take effect with the next wl_surface_commit, the one that also
// brings a buffer of the new size.
void Surface::Resize(SIZE logical) {
    logical_ = logical;
    if (viewport_ && preferred_) {
        // The viewport's destination alone sets the size on screen; a buffer scale above 1 would
        // divide the buffer's size a second time.
        wl_surface_set_buffer_scale(surface_, 1);
        wp_viewport_set_destination(viewport_, logical_.cx, logical_.cy);
    } else {
        wl_surface_set_buffer_scale(surface_, scale_);
    }
    SIZE device = DeviceSize();
    // The new buffers start out wholly stale, so the next Commit draws the full picture and older
    // stale rectangles need no carrying over.
    buffers_.Make(globals_.shm, device.cx, device.cy);
    pending_ = true;
}

void Surface::Show(RECT part, SIZE logicalSize) {
    // For a window a new logical size counts as well, even if the part keeps its measure.
    bool resized = Width(part) != Width(part_) || Height(part) != Height(part_) ||
                   (wanted_.cx && (logicalSize.cx != wanted_.cx || logicalSize.cy != wanted_.cy));
    part_ = part;
    // A window changes its size on its own, without waiting for a configure; the limits move along
    // so that the compositor keeps to the new size. Before the first configure only wanted_ is
    // updated, and XdgConfigure picks it up.
    if (resized && wanted_.cx && toplevel_) {
        wanted_ = logicalSize;
        xdg_toplevel_set_min_size(toplevel_, wanted_.cx, wanted_.cy);
        xdg_toplevel_set_max_size(toplevel_, wanted_.cx, wanted_.cy);
        if (configured())
            Resize(wanted_);
        return;
    }
    // The buffers keep their size here, so the new part is marked as one stale rectangle covering
    // all of it, and CopyPart scales it to the buffer.
    buffers_.MarkStale(
        RECT{0, 0, static_cast<int16_t>(Width(part_)), static_cast<int16_t>(Height(part_))});
    pending_ = true;
}

// Takes rectangles in screen coordinates and stores them relative to the part. With a part from
// 640 on, a change from 600 to 700 is clipped to 640 to 700 and kept as 0 to 60. A change wholly
// outside the part does not cause a commit.
void Surface::Changed(std::span<const RECT> dirty) {
    if (Empty(part_))
        return;
    for (const RECT& d : dirty) {
        RECT r{std::max(d.left, part_.left), std::max(d.top, part_.top),
               std::min(d.right, part_.right), std::min(d.bottom, part_.bottom)};
        if (Empty(r))
            continue;
        buffers_.MarkStale(RECT{static_cast<int16_t>(r.left - part_.left),
                                static_cast<int16_t>(r.top - part_.top),
                                static_cast<int16_t>(r.right - part_.left),
                                static_cast<int16_t>(r.bottom - part_.top)});
        pending_ = true;
    }
}

void Surface::Commit(const Screen& screen) {
    if (!configured() || !pending_ || !buffers_.made())
        return;
    ShmBuffer* buffer = buffers_.Free();
    // pending_ stays set while the compositor holds both buffers. The release event only clears
    // the busy mark, so the picture goes out with a later call of Commit.
    if (!buffer)
        return;
    // Drawn before it is attached, while the compositor does not read this buffer. The damage that
    // Draw reports is pending state, applied together with the attach by the commit.
    Draw(*buffer, screen);
    wl_surface_attach(surface_, buffer->buffer(), 0, 0);
    wl_surface_commit(surface_);
    buffer->Attached();
    pending_ = false;
}

// Brings the buffer up to date: what changed since it was last drawn is copied in and
// damaged; a surface that shows black is black from its first buffer on.
void Surface::Draw(ShmBuffer& buffer, const Screen& screen) {
    if (Empty(part_)) {
        // Black never changes, so each buffer is filled once and a later turn adds neither pixels
        // nor damage.
        if (buffer.wholeStale) {
            for (int y = 0; y < buffer.height(); ++y)
                std::fill_n(buffer.Row(y), buffer.width(), 0u);
            wl_surface_damage_buffer(surface_, 0, 0, buffer.width(), buffer.height());
        }
    } else if (buffer.wholeStale) {
        CopyPart(
            buffer, screen,
            RECT{0, 0, static_cast<int16_t>(Width(part_)), static_cast<int16_t>(Height(part_))});
    } else {
        for (const RECT& r : buffer.stale) CopyPart(buffer, screen, r);
    }
    // Cleared for this buffer only; the other one keeps its own list until it is drawn.
    buffer.wholeStale = false;
    buffer.stale.clear();
}

// One rectangle of the part (from its top-left), each screen pixel as the block of device
// pixels under it, never blended: the era's pixels stay crisp at every scale.
void Surface::CopyPart(ShmBuffer& buffer, const Screen& screen, const RECT& r) {
    // Draw calls this only for a part that is not empty, which the divisions by its width and
    // height rely on.
    int partWidth = Width(part_), partHeight = Height(part_);
    auto [x0, x1] = DeviceSpan(r.left, r.right, partWidth, buffer.width());
    auto [y0, y1] = DeviceSpan(r.top, r.bottom, partHeight, buffer.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    // Damage is given in buffer pixels, so it needs no conversion by scale or viewport.
    wl_surface_damage_buffer(surface_, x0, y0, x1 - x0, y1 - y0);
    // One device pixel a screen pixel (scale 1, the common case): the rows as they are.
    if (buffer.width() == partWidth && buffer.height() == partHeight && part_.left + x0 >= 0 &&
        part_.top + y0 >= 0 && part_.left + x1 <= screen.width() &&
        part_.top + y1 <= screen.height()) {
        for (int y = y0; y < y1; ++y)
            std::copy_n(screen.Row(part_.top + y) + part_.left + x0, x1 - x0, buffer.Row(y) + x0);
        return;
    }
    // The source column of each device pixel is worked out once for the rectangle and reused for
    // its rows.
    std::vector<int> columns(x1 - x0);
    for (int x = x0; x < x1; ++x) {
        // With 640 part pixels over 960 device pixels, x of 0, 1, 2, 3 reads columns 0, 0, 1, 2.
        // The column comes from the absolute x, not from the rectangle's edge, so a partial update
        // matches a full one.
        int column = static_cast<int>(static_cast<int64_t>(x) * partWidth / buffer.width());
        // Where the part reaches past the screen, the edge pixel is repeated instead of reading
        // outside the row; the rows are limited the same way.
        columns[x - x0] = std::clamp(part_.left + column, 0, screen.width() - 1);
    }
    for (int y = y0; y < y1; ++y) {
        int row = static_cast<int>(static_cast<int64_t>(y) * partHeight / buffer.height());
        const uint32_t* from = screen.Row(std::clamp(part_.top + row, 0, screen.height() - 1));
        uint32_t* to = buffer.Row(y) + x0;
        for (int column : columns) *to++ = from[column];
    }
}

// Turns a position in logical surface units into a screen pixel; the buffer's scale plays no role.
// A part 640 wide shown at 1280 logical units takes x = 101.5 to 50.75 and so to column 50 of the
// part.
std::optional<POINT> Surface::ToScreen(double x, double y) const {
    if (Empty(part_) || !configured())
        return std::nullopt;
    int sx = static_cast<int>(std::floor(x * Width(part_) / logical_.cx));
    int sy = static_cast<int>(std::floor(y * Height(part_) / logical_.cy));
    // A position on or past the edge lands on the nearest pixel of the part: in a part 640 wide,
    // column 640 becomes 639 and -1 becomes 0.
    return POINT{static_cast<int16_t>(part_.left + std::clamp(sx, 0, Width(part_) - 1)),
                 static_cast<int16_t>(part_.top + std::clamp(sy, 0, Height(part_) - 1))};
}

}  // namespace w16::display
