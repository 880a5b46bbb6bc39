// The display subsystem: opening the driver and starting the screen.
#include "display/display.h"

#include <algorithm>
#include <new>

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

Display::Display(const Settings& settings, kernel::Clock& clock, const DriverFactory& makeDriver,
                 const ScreenRequest& request) {
    if (makeDriver) {
        DriverResult made = makeDriver(settings, clock);
        if (made.ok())
            driver_ = std::move(made.value());
        else
            error_ = made.error();
    }
    SIZE size{};
    std::optional<Picture> desktop;
    uint32_t* framebuffer = nullptr;
    bool later = false;
    // A screen too large for the memory there is is refused before it is allocated, the
    // size asked for before the driver opens one, the size it opened after. A screen of
    // one pixel stands in for one refused or never opened.
    if (!error_.empty() || !ScreenFits(request.size, settings.heapLimit, error_)) {
        size = SIZE{1, 1};
    } else if (!driver_) {
        size = request.size;
    } else if (Result<SIZE> opened = driver_->Open(request); !opened.ok()) {
        error_ =
            opened.error().empty() ? "the display driver could not open a screen" : opened.error();
        size = request.size;
    } else if (!ScreenFits(opened.value(), settings.heapLimit, error_)) {
        size = SIZE{1, 1};
    } else {
        size = opened.value();
        framebuffer = driver_->Framebuffer();
        later = driver_->ReadsDesktopLater();
        if (!framebuffer && !later)
            desktop = driver_->Desktop();
    }
    if (error_.empty() && !desktop && !later && !settings.desktop.empty())
        desktop = ReadPng(settings.desktop, size);
    // A picture of the screen's size becomes the screen; any other is copied in.
    if (framebuffer) {
        screen_ = std::make_unique<Screen>(
            size.cx, size.cy,
            std::span<uint32_t>(framebuffer, static_cast<std::size_t>(size.cx) * size.cy));
    } else if (desktop && desktop->width == size.cx && desktop->height == size.cy) {
        screen_ = std::make_unique<Screen>(size.cx, size.cy, std::move(desktop->pixels));
    } else {
        MakeScreen(size, later);
        if (desktop)
            Paint(*screen_, *desktop);
    }
    // The screen now holds the picture: no second copy of it stays.
    desktop.reset();
    if (later && error_.empty()) {
        // Nothing shows yet: the picture comes where it is first needed, and shows then.
        Driver* driver = driver_.get();
        screen_->StartLater([driver](std::span<uint32_t> into) {
            if (!driver->ReadDesktop(into))
                std::fill(into.begin(), into.end(), kDesktopColour);
        });
    } else {
        screen_->MarkDirty(RECT{0, 0, size.cx, size.cy});
    }
    if (driver_)
        driver_->UseScreen(*screen_);
}

// A screen that is refused or cannot be had is reported like one the driver could not
// open; a screen of one pixel stands in, so that the platform can still be made and taken
// down. One whose picture comes later is left unwritten.
void Display::MakeScreen(SIZE size, bool later) {
    try {
        screen_ = later ? std::make_unique<Screen>(size.cx, size.cy)
                        : std::make_unique<Screen>(size.cx, size.cy, kDesktopColour);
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
