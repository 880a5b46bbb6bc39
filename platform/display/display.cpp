// The display subsystem: opening the driver and starting the screen.
#include "display/display.h"

#include <algorithm>
#include <new>

#include "kernel/kernel_state.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// Copies as much of the picture as fits, top-left aligned.
void Paint(Screen& screen, const Picture& picture) {
    int rows = std::min(screen.height(), picture.height);
    int cols = std::min(screen.width(), picture.width);
    for (int y = 0; y < rows; ++y) {
        std::copy_n(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, cols,
                    screen.Row(y));
    }
}

}  // namespace

Display::Display(const Settings& settings, std::unique_ptr<Driver> driver,
                 const ScreenRequest& request)
    : driver_(std::move(driver)) {
    SIZE size = request.size;
    std::optional<Picture> desktop;
    uint32_t* framebuffer = nullptr;
    // A screen too large for the memory there is is refused before it is allocated, the
    // size asked for before the driver opens one, the size it opened after.
    if (!ScreenFits(size, settings.heapLimit, error_)) {
        size = SIZE{1, 1};
    } else if (driver_) {
        size = driver_->Open(request, error_);
        if (size.cx <= 0 || size.cy <= 0) {
            if (error_.empty())
                error_ = "the display driver could not open a screen";
            size = request.size;
        } else if (!ScreenFits(size, settings.heapLimit, error_)) {
            size = SIZE{1, 1};
        } else if (!(framebuffer = driver_->Framebuffer())) {
            desktop = driver_->Desktop();
        }
    }
    if (error_.empty() && !desktop && !settings.desktop.empty())
        desktop = ReadPng(settings.desktop, size);
    // A picture of the screen's size becomes the screen; any other is copied in.
    if (framebuffer) {
        screen_ = std::make_unique<Screen>(
            size.cx, size.cy,
            std::span<uint32_t>(framebuffer, static_cast<std::size_t>(size.cx) * size.cy));
    } else if (desktop && desktop->width == size.cx && desktop->height == size.cy) {
        screen_ = std::make_unique<Screen>(size.cx, size.cy, std::move(desktop->pixels));
    } else {
        MakeScreen(size);
        if (desktop)
            Paint(*screen_, *desktop);
    }
    // The screen now holds the picture: no second copy of it stays.
    desktop.reset();
    screen_->MarkDirty(RECT{0, 0, size.cx, size.cy});
    // The driver waits on the platform's clock, which the kernel (made first) owns.
    if (driver_)
        driver_->Attach(*screen_, kernel::TheKernel().clock());
}

// A screen that is refused or cannot be had is reported like one the driver could not
// open; a screen of one pixel stands in, so that the platform can still be made and taken
// down.
void Display::MakeScreen(SIZE size) {
    try {
        screen_ = std::make_unique<Screen>(size.cx, size.cy, kDesktopColour);
    } catch (const std::bad_alloc&) {
        error_ = "not enough memory for a " + std::to_string(size.cx) + "x" +
                 std::to_string(size.cy) + " screen";
        screen_ = std::make_unique<Screen>(1, 1, kDesktopColour);
    }
}

void Display::Present() {
    if (!screen_->HasDirty())
        return;
    auto dirty = screen_->TakeDirty();
    if (driver_)
        driver_->Present(*screen_, dirty);
}

}  // namespace w16::display
