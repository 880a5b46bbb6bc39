// The SDL driver's windows on the window system: placing, mapping and presenting into one.
#include "display/sdl/native_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "display/x11/x11.h"

namespace w16::display {
namespace {

// How many placements may still be on their way to the window system: a caption drag asks
// for one at each movement of the mouse, faster than the moves come back.
constexpr std::size_t kPlacementsInFlight = 32;

// Rectangles that do not meet give crossed or equal edges, which Empty recognises; test the result
// before taking a width or height from it.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

}  // namespace

NativeWindow::NativeWindow(SDL_Window* window, RECT rect) : window_(window), rect_(rect) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // On other window systems xid_ stays 0 and xDisplay_ null, which is how the later methods know
    // that there is no X11 to use.
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        xid_ = info.info.x11.window;
        xDisplay_ = info.info.x11.display;
    }
    SDL_Point at{};
    // The position it was created at counts as a placement too, so a first report of it is not
    // taken for a move of the user's.
    SDL_GetWindowPosition(window_, &at.x, &at.y);
    placed_.push_back(at);
}

NativeWindow::~NativeWindow() {
    bool lost = lost_ && xDisplay_;
    if (lost)
        BeforeDestroyingLostX11Window(xDisplay_, xid_);
    SDL_DestroyWindow(window_);
    if (lost)
        AfterDestroyingLostX11Window(xDisplay_);
}

void NativeWindow::Show() {
    if (shown_ || lost_)
        return;
    SDL_ShowWindow(window_);
    shown_ = true;
    // The surface is asked for anew after mapping, and the whole window is due, since its earlier
    // contents cannot be relied on.
    surface_ = nullptr;
    presentAll_ = true;
}

void NativeWindow::Hide() {
    if (!shown_ || lost_)
        return;
    SDL_HideWindow(window_);
    shown_ = false;
}

void NativeWindow::Place(const RECT& rect, const Monitor& monitor) {
    // Both comparisons need the old rectangle, so they come before rect_ is replaced. A lost
    // window still takes the new rectangle but makes no SDL calls.
    bool moved = rect.left != rect_.left || rect.top != rect_.top;
    bool resized = rect.right - rect.left != rect_.right - rect_.left ||
                   rect.bottom - rect.top != rect_.bottom - rect_.top;
    rect_ = rect;
    if (lost_)
        return;
    if (resized) {
        SDL_SetWindowSize(window_, (rect.right - rect.left) * monitor.scale,
                          (rect.bottom - rect.top) * monitor.scale);
        surface_ = nullptr;
        presentAll_ = true;
    }
    if (moved) {
        // With the monitor at x 1920 and scale 2, a left edge of 10 is placed at 1940. The
        // position is recorded before SDL is asked, so that its report always finds it in the
        // list.
        SDL_Point at{monitor.x + rect.left * monitor.scale, monitor.y + rect.top * monitor.scale};
        placed_.push_back(at);
        if (placed_.size() > kPlacementsInFlight)
            placed_.pop_front();
        SDL_SetWindowPosition(window_, at.x, at.y);
    }
}

X11Framebuffer* NativeWindow::ImageOfItsSize(int scale) {
    int width = (rect_.right - rect_.left) * scale, height = (rect_.bottom - rect_.top) * scale;
    if (!xDisplay_ || lost_)
        return nullptr;
    // The window keeps ownership: a call after a change of size or scale replaces the image, and
    // the pointer given out before is then dead. After a failed Create the next call tries again.
    if (!image_ || image_->width() != width || image_->height() != height)
        image_ = X11Framebuffer::Create(xDisplay_, width, height);
    return image_.get();
}

bool NativeWindow::EchoOfPlace(int x, int y) {
    auto it = std::find_if(placed_.begin(), placed_.end(),
                           [&](const SDL_Point& p) { return p.x == x && p.y == y; });
    if (it == placed_.end())
        return false;
    // Those asked for before it have been passed on their way, or will never come.
    placed_.erase(placed_.begin(), it);
    return true;
}

std::vector<RECT> NativeWindow::TakeDirty(std::span<const RECT> dirty, const RECT& screen) {
    std::vector<RECT> rects;
    RECT shows = Intersect(rect_, screen);
    if (presentAll_)
        dirty = std::span<const RECT>(&shows, 1);
    for (const RECT& r : dirty) {
        RECT part = Intersect(r, shows);
        if (!Empty(part))
            rects.push_back(part);
    }
    // The full repaint is used up here, even if nothing was left after cutting, so the caller has
    // to present what it is given.
    presentAll_ = false;
    return rects;
}

void NativeWindow::PresentThroughSurface(const Screen& screen, std::span<const RECT> rects,
                                         int scale) {
    if (lost_ || !shown_ || rects.empty())
        return;
    RECT whole{0, 0, static_cast<int16_t>(screen.width()), static_cast<int16_t>(screen.height())};
    POINT origin{rect_.left, rect_.top};
    // A surface SDL has invalidated (the window was resized) refuses the update: then the
    // new one is got and shows all of the window.
    std::vector<RECT> all{rect_};
    // At most two tries: the first with the given rectangles, the second, after a refused update,
    // with the whole window on a new surface.
    for (int attempt = 0; attempt < 2; ++attempt, rects = all) {
        if (!surface_)
            surface_ = SDL_GetWindowSurface(window_);
        if (!surface_)
            return;
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0)
            return;
        std::vector<SDL_Rect> shown;
        for (const RECT& r : rects) {
            // The window may hang over the screen's edge, and CopyScaled reads the screen's rows
            // unchecked, so each rectangle is cut to the screen first.
            RECT part = Intersect(r, whole);
            SDL_Rect at = ScaledRect(part, origin, scale);
            // Cut to the surface too, which may lag behind a resize.
            if (Empty(part) || at.x + at.w > surface_->w || at.y + at.h > surface_->h)
                continue;
            CopyScaled(screen, part, scale, origin, surface_->pixels, surface_->pitch,
                       surface_->format->format);
            shown.push_back(at);
        }
        if (SDL_MUSTLOCK(surface_))
            SDL_UnlockSurface(surface_);
        // SDL returns 0 on success. With nothing copied there is nothing to update, and no reason
        // to try again.
        if (shown.empty() || SDL_UpdateWindowSurfaceRects(window_, shown.data(),
                                                          static_cast<int>(shown.size())) == 0) {
            return;
        }
        surface_ = nullptr;
    }
}

// With origin (100, 50) and scale 2, the rectangle 110, 60 to 130, 70 lies at (20, 20) and is 40 x
// 20.
SDL_Rect ScaledRect(const RECT& r, POINT origin, int scale) {
    return SDL_Rect{(r.left - origin.x) * scale, (r.top - origin.y) * scale,
                    (r.right - r.left) * scale, (r.bottom - r.top) * scale};
}

// The rectangle must lie within the screen and, once scaled, within the target: nothing is cut
// here.
void CopyScaled(const Screen& screen, const RECT& r, int scale, POINT origin, void* pixels,
                int pitch, Uint32 format) {
    SDL_Rect at = ScaledRect(r, origin, scale);
    auto* target = static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(at.y) * pitch +
                   at.x * SDL_BYTESPERPIXEL(format);
    const uint32_t* source = screen.Row(r.top) + r.left;
    if (scale == 1) {
        // When the screen's pixels live in the target memory itself, source and target are the
        // same address and the copy is left out.
        if (source != reinterpret_cast<const uint32_t*>(target)) {
            SDL_ConvertPixels(at.w, at.h, SDL_PIXELFORMAT_RGB888, source, screen.width() * 4,
                              format, target, pitch);
        }
        return;
    }
    // Nearest neighbour: each pixel repeated along its row, and the row repeated.
    std::vector<uint32_t> row(static_cast<std::size_t>(at.w));
    for (int y = r.top; y < r.bottom; ++y, source += screen.width()) {
        // Widens one row: at scale 2 the pixels A B become A A B B, which fills the at.w entries
        // exactly.
        for (int x = 0; x < r.right - r.left; ++x)
            std::fill_n(row.begin() + x * scale, scale, source[x]);
        // The target moves down one row per copy, so after scale copies it stands where the next
        // screen row begins.
        for (int copy = 0; copy < scale; ++copy, target += pitch)
            SDL_ConvertPixels(at.w, 1, SDL_PIXELFORMAT_RGB888, row.data(), at.w * 4, format, target,
                              pitch);
    }
}

}  // namespace w16::display
