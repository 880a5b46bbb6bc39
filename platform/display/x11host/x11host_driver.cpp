// The hosted driver: opening the host's window, presenting into it, repainting what the X
// server exposes of it and following its size.
#include "display/x11host/x11host_driver.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "display/screen.h"
#include "display/x11/x11_errors.h"
#include "display/x11host/area_scale.h"
#include "display/x11/lost_display.h"
#include "display/x11host/host_image.h"
#include "kernel/clock.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// The smallest screen a saver runs on: a smaller window is a preview of this one.
constexpr int kPreviewWidth = 640, kPreviewHeight = 480;
// What the driver hears of the host's window: what the X server exposed, its size and its
// end. Neither is input, and any number of clients may select them, so the host loses
// nothing; every screen-saver hack selects the same.
constexpr long kHostEvents = ExposureMask | StructureNotifyMask;

struct DisplayCloser {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};

class X11HostDriver final : public Driver {
  public:
    X11HostDriver(std::unique_ptr<::Display, DisplayCloser> display, HostWindow host,
                  kernel::Clock& clock)
        : display_(std::move(display)),
          host_(std::move(host)),
          clock_(clock),
          wake_(eventfd(0, EFD_CLOEXEC)) {}
    ~X11HostDriver() override;

    Result<SIZE> Open(const ScreenRequest& request) override;
    std::optional<Picture> Desktop() override { return std::move(desktop_); }
    uint32_t* Framebuffer() override {
        return screenImage_ ? screenImage_->ScreenPixels() : nullptr;
    }
    void UseScreen(Screen& screen) override { screen_ = &screen; }
    void Present(const Screen& screen, std::span<const RECT> dirty) override;
    std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) override;
    void RequestTerminate() override;

    // The cursor and the input are the host's.
    void ShowCursor(bool) override {}
    void WarpCursor(POINT) override {}

  private:
    bool Fit(int width, int height);
    void PresentBox(const Screen& screen, const PixelBox& box);
    void PaintBars();
    void Repaint(const PixelBox& exposed);
    void Resize(int width, int height);
    void Lose(const std::string& why);
    void ReadEvents();
    HostImage& Target() { return image_ ? *image_ : *screenImage_; }

    std::unique_ptr<::Display, DisplayCloser> display_;
    HostWindow host_;
    kernel::Clock& clock_;
    Screen* screen_ = nullptr;  // what a poll repaints, once the Display gives it
    int wake_;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    SIZE size_{0, 0};  // the screen's
    // The screen itself, where the window is the screen's size and of its pixel format: a
    // shared image the server reads as it is, so a present copies nothing.
    std::unique_ptr<HostImage> screenImage_;
    std::unique_ptr<HostImage> image_;  // what the window shows, where it is not the screen
    PixelBox view_;                     // where in the window the screen shows
    std::optional<AreaScale> scale_;    // none while the window is the screen's size
    std::vector<uint32_t> scaled_;      // the scaled screen, the view's size
    bool barsDue_ = false;              // the window beside the view still to be blacked
    std::optional<Picture> desktop_;
    PixelBox exposed_;  // of the window, gathered until the last of a run of Expose events
    bool lost_ = false;
};

X11HostDriver::~X11HostDriver() {
    image_.reset();
    screenImage_.reset();
    if (gc_)
        XFreeGC(display_.get(), gc_);
    if (wake_ >= 0)
        close(wake_);
}

std::string WindowName(const HostWindow& host) {
    return host.root ? std::string("the root window") : "window '" + host.given + "'";
}

Result<SIZE> X11HostDriver::Open(const ScreenRequest&) {
    ::Display* display = display_.get();
    window_ = host_.root ? DefaultRootWindow(display) : host_.id;
    XWindowAttributes attributes{};
    {
        X11ErrorTrap trap(display);
        if (!XGetWindowAttributes(display, window_, &attributes) || trap.Failed())
            return Failure{WindowName(host_) + " names no window on display " +
                           DisplayString(display)};
    }
    if (attributes.c_class != InputOutput ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return Failure{WindowName(host_) + " cannot be drawn into: it is not a colour window"};
    {
        X11ErrorTrap trap(display);
        XSelectInput(display, window_, kHostEvents);
        if (trap.Failed())
            return Failure{WindowName(host_) + " names no window on display " +
                           DisplayString(display)};
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = XCreateGC(display, window_, 0, nullptr);
    int width = std::min(attributes.width, 32767), height = std::min(attributes.height, 32767);
    bool preview = width < kPreviewWidth || height < kPreviewHeight;
    size_ = preview ? SIZE{kPreviewWidth, kPreviewHeight}
                    : SIZE{static_cast<int16_t>(width), static_cast<int16_t>(height)};
    if (!Fit(width, height)) {
        return Failure{"cannot make an image of " + std::to_string(width) + " x " +
                       std::to_string(height) + " for " + WindowName(host_)};
    }
    // What the window shows now is the scene a saver that does not clear starts from.
    if (!preview && image_->ReadFrom(window_)) {
        screenImage_ = std::move(image_);
    } else if (auto shown = ReadX11Pixels(display, window_, 0, 0, width, height)) {
        if (!preview) {
            desktop_ = std::move(shown);
        } else {
            Picture picture{size_.cx, size_.cy,
                            std::vector<uint32_t>(static_cast<std::size_t>(size_.cx) * size_.cy)};
            const uint32_t* view =
                shown->pixels.data() + static_cast<std::ptrdiff_t>(view_.top) * width + view_.left;
            AreaScale(view_.right - view_.left, view_.bottom - view_.top, size_.cx, size_.cy)
                .Scale(view, width, picture.pixels.data(), size_.cx,
                       PixelBox{0, 0, size_.cx, size_.cy});
            desktop_ = std::move(picture);
        }
    }
    return size_;
}

// Makes the image and the scale for a window of this size; false when the image cannot be
// had. A window of another shape than the screen shows it whole, as large as fits and
// centred, with black beside it: stretched, the animal would not look as it does.
bool X11HostDriver::Fit(int width, int height) {
    image_.reset();
    bool screenSize = width == size_.cx && height == size_.cy;
    if (!screenImage_ || !screenSize) {
        image_ = HostImage::Create(display_.get(), visual_, depth_, width, height);
        if (!image_)
            return false;
    }
    if (screenSize) {
        view_ = PixelBox{0, 0, width, height};
        scale_.reset();
        scaled_.clear();
        return true;
    }
    // The largest view of the screen's shape in the window: the tighter side decides.
    bool widthDecides = int64_t{width} * size_.cy <= int64_t{height} * size_.cx;
    int viewWidth = widthDecides ? width : static_cast<int>(int64_t{height} * size_.cx / size_.cy);
    int viewHeight = widthDecides ? static_cast<int>(int64_t{width} * size_.cy / size_.cx) : height;
    viewWidth = std::max(viewWidth, 1);
    viewHeight = std::max(viewHeight, 1);
    int left = (width - viewWidth) / 2, top = (height - viewHeight) / 2;
    view_ = PixelBox{left, top, left + viewWidth, top + viewHeight};
    scale_.emplace(size_.cx, size_.cy, viewWidth, viewHeight);
    scaled_.assign(static_cast<std::size_t>(viewWidth) * viewHeight, 0);
    barsDue_ = true;
    return true;
}

// Blacks the window beside the view.
void X11HostDriver::PaintBars() {
    barsDue_ = false;
    int width = Target().width(), height = Target().height();
    PixelBox bars[] = {{0, 0, width, view_.top},
                       {0, view_.bottom, width, height},
                       {0, view_.top, view_.left, view_.bottom},
                       {view_.right, view_.top, width, view_.bottom}};
    std::vector<uint32_t> black(static_cast<std::size_t>(width), 0);
    for (const PixelBox& bar : bars) {
        if (bar.empty())
            continue;
        for (int y = bar.top; y < bar.bottom; ++y)
            Target().WriteRow(bar.left, y, black.data(), bar.right - bar.left);
        Target().Put(window_, gc_, bar);
    }
}

void X11HostDriver::PresentBox(const Screen& screen, const PixelBox& changed) {
    PixelBox box = changed;
    const uint32_t* rows = screen.Row(0);
    int stride = screen.width();
    if (scale_) {
        box = scale_->TargetOf(changed);
        stride = view_.right - view_.left;
        scale_->Scale(screen.Row(0), screen.width(), scaled_.data(), stride, box);
        rows = scaled_.data();
    }
    if (box.empty())
        return;
    // The screen that lives in the image is there already.
    for (int y = box.top; image_ && y < box.bottom; ++y)
        image_->WriteRow(view_.left + box.left, view_.top + y,
                         rows + static_cast<std::ptrdiff_t>(y) * stride + box.left,
                         box.right - box.left);
    Target().Put(window_, gc_,
                 PixelBox{view_.left + box.left, view_.top + box.top, view_.left + box.right,
                          view_.top + box.bottom});
}

void X11HostDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (lost_ || !(image_ || screenImage_) || dirty.empty())
        return;
    if (barsDue_)
        PaintBars();
    for (const RECT& r : dirty) {
        PixelBox box{std::max<int>(r.left, 0), std::max<int>(r.top, 0),
                     std::min<int>(r.right, screen.width()),
                     std::min<int>(r.bottom, screen.height())};
        if (!box.empty())
            PresentBox(screen, box);
    }
    Target().Send();
}

// Puts what the X server exposed of the window back: the screen's part of it, and the
// black beside a scaled view.
void X11HostDriver::Repaint(const PixelBox& exposed) {
    if (!screen_)
        return;
    PixelBox box{0, 0, size_.cx, size_.cy};
    if (!scale_) {
        box = PixelBox{std::max(exposed.left, 0), std::max(exposed.top, 0),
                       std::min<int>(exposed.right, size_.cx),
                       std::min<int>(exposed.bottom, size_.cy)};
    } else {
        barsDue_ = true;  // a preview's pane is small: all of it again costs little
    }
    if (box.empty())
        return;
    RECT area{static_cast<int16_t>(box.left), static_cast<int16_t>(box.top),
              static_cast<int16_t>(box.right), static_cast<int16_t>(box.bottom)};
    Present(*screen_, std::span<const RECT>(&area, 1));
}

// Follows the host's window to a new size: a new image, and all of it painted again.
void X11HostDriver::Resize(int width, int height) {
    width = std::min(width, 32767);
    height = std::min(height, 32767);
    if (width == Target().width() && height == Target().height())
        return;
    if (!Fit(width, height)) {
        Lose("cannot follow " + WindowName(host_) + " to " + std::to_string(width) + " x " +
             std::to_string(height));
        return;
    }
    Repaint(PixelBox{0, 0, width, height});
}

void X11HostDriver::Lose(const std::string& why) {
    std::fprintf(stderr, "w16: %s; the run ends\n", why.c_str());
    lost_ = true;
    Driver::RequestTerminate();
}

// Takes what the server sent of the host's window.
void X11HostDriver::ReadEvents() {
    ::Display* display = display_.get();
    while (!lost_ && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (Target().Completes(event) || event.xany.window != window_)
            continue;
        switch (event.type) {
            case Expose: {
                const XExposeEvent& e = event.xexpose;
                PixelBox box{e.x, e.y, e.x + e.width, e.y + e.height};
                exposed_ = exposed_.United(box);
                if (e.count == 0) {
                    Repaint(exposed_);
                    exposed_ = PixelBox{};
                }
                break;
            }
            case ConfigureNotify:
                Resize(event.xconfigure.width, event.xconfigure.height);
                break;
            case DestroyNotify:
                Lose(WindowName(host_) + " is gone");
                break;
            default:
                break;
        }
    }
}

std::optional<InputEvent> X11HostDriver::Wait(std::optional<uint64_t> deadline) {
    ::Display* display = display_.get();
    for (;;) {
        ReadEvents();
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        uint64_t now = clock_.Millis();
        if (deadline && *deadline <= now)
            return std::nullopt;
        XFlush(display);
        pollfd wait[] = {{.fd = wake_, .events = POLLIN, .revents = 0},
                         {.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0}};
        int timeout =
            deadline ? static_cast<int>(std::min<uint64_t>(*deadline - now, 1 << 30)) : -1;
        if (::poll(wait, 2, timeout) > 0 && (wait[0].revents & POLLIN)) {
            uint64_t count;
            (void)!read(wake_, &count, sizeof count);
        }
    }
}

void X11HostDriver::RequestTerminate() {
    Driver::RequestTerminate();
    // Wakes a Wait that sleeps; write on an eventfd is safe from any thread.
    uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
}

}  // namespace

DriverResult CreateX11HostDriver(const Settings& settings, kernel::Clock& clock) {
    EndRunOnLostX11Display();
    std::unique_ptr<::Display, DisplayCloser> display(
        XOpenDisplay(settings.xDisplay.empty() ? nullptr : settings.xDisplay.c_str()));
    if (!display) {
        return Failure{"cannot open the X display '" + settings.xDisplay + "' for " +
                       WindowName(*settings.host)};
    }
    IgnoreX11Errors();
    return std::make_unique<X11HostDriver>(std::move(display), *settings.host, clock);
}

}  // namespace w16::display
