// One surface of the Wayland driver: a wl_surface that shows a part of the screen (or
// black) at the device pixels of its output, in the role of a session-lock surface or of an
// xdg_toplevel, drawn from a pair of shared-memory buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/driver.h"
#include "display/wayland/shm_buffer.h"

struct wl_surface;
struct wl_output;
struct wl_seat;
struct xdg_surface;
struct xdg_toplevel;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct zxdg_toplevel_decoration_v1;
struct wl_compositor;
struct wl_array;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;

namespace w16::display {

class Screen;

// The globals a surface is made with; the optional ones are null where the compositor
// offers none.
struct SurfaceGlobals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    zxdg_decoration_manager_v1* decoration = nullptr;
};

// What an xdg_toplevel is made as.
struct ToplevelShape {
    std::string title;                  // UTF-8
    xdg_toplevel* parent = nullptr;     // the owner's toplevel, or null
    wl_output* fullscreenOn = nullptr;  // full screen on this output; null: a window
    SIZE logicalSize{0, 0};             // a window's size in logical pixels (fixed)
};

class Surface {
  public:
    // `part`: the rectangle of the screen it shows; empty: it shows black. `outputScale`:
    // the integer scale of the output it shows on (until the compositor says better).
    Surface(const SurfaceGlobals& globals, RECT part, int outputScale);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The roles: a lock surface of `lock` on `output`, or an xdg_toplevel.
    void BecomeLockSurface(ext_session_lock_v1* lock, wl_output* output);
    void BecomeToplevel(const ToplevelShape& shape);

    wl_surface* wl() const { return surface_; }
    xdg_toplevel* toplevel() const { return toplevel_; }
    const RECT& part() const { return part_; }
    // Its size, in logical pixels, once the compositor configured it.
    bool configured() const { return logical_.cx > 0; }

    // A new part of the screen at the same size (a window USER moved) shows at once; one of
    // another size needs buffers of that size.
    void Show(RECT part, SIZE logicalSize);
    // The rectangles of the screen that changed: what of them this surface shows goes into
    // its next buffer, which is committed when one is free (now, or at Commit later).
    void Changed(std::span<const RECT> dirty);
    // Commits the changes not yet shown, when a buffer is free.
    void Commit(const Screen& screen);

    // The screen point under a point of the surface (logical pixels); none on a surface
    // that shows black.
    std::optional<POINT> ToScreen(double x, double y) const;

    // What the compositor asked: to close (a toplevel's close button or shortcut).
    std::function<void()> onClose;

  private:
    static void LockConfigure(void* data, ext_session_lock_surface_v1*, uint32_t serial,
                              uint32_t width, uint32_t height);
    static void XdgConfigure(void* data, xdg_surface*, uint32_t serial);
    static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                  wl_array* states);
    static void ToplevelClose(void* data, xdg_toplevel*);
    static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale);

    // Takes the logical size the compositor configured: buffers at its device pixels.
    void Resize(SIZE logical);
    SIZE DeviceSize() const;
    void Draw(ShmBuffer& buffer, const Screen& screen);
    void CopyPart(ShmBuffer& buffer, const Screen& screen, const RECT& r);

    SurfaceGlobals globals_;
    wl_surface* surface_ = nullptr;
    ext_session_lock_surface_v1* lockSurface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;

    RECT part_;
    SIZE wanted_{0, 0};       // a window's own logical size; 0 x 0: the compositor's
    SIZE logical_{0, 0};      // the size configured
    int scale_;               // device pixels a logical pixel, the integer scale
    uint32_t preferred_ = 0;  // the fractional scale the compositor prefers, in 120ths
    SIZE pendingSize_{0, 0};  // a toplevel's size of the configure under way
    BufferPair buffers_;
    bool pending_ = false;  // changes not yet committed
};

}  // namespace w16::display
