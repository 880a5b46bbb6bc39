// The hosted driver: opening the host's window, presenting into it, following its size.
#include "display/x11host/x11host_driver.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "display/screen.h"
#include "display/x11host/area_scale.h"
#include "display/x11/lost_display.h"
#include "display/x11host/host_image.h"
#include "kernel/clock.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// The smallest screen a saver runs on: a smaller window is a preview of this one.
constexpr int kPreviewWidth = 640, kPreviewHeight = 480;
// How often the window's size and existence are looked at, and all of it repainted.
constexpr uint64_t kPollMs = 500;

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
    void Poll();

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
    std::unique_ptr<HostImage> image_;
    PixelBox view_;                   // where in the window the screen shows
    std::optional<AreaScale> scale_;  // none while the window is the screen's size
    std::vector<uint32_t> scaled_;    // the scaled screen, the view's size
    bool barsDue_ = false;            // the window beside the view still to be blacked
    std::optional<Picture> desktop_;
    uint64_t nextPoll_ = 0;
    bool lost_ = false;
};

X11HostDriver::~X11HostDriver() {
    image_.reset();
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
        XErrorTrap trap(display);
        if (!XGetWindowAttributes(display, window_, &attributes) || trap.Failed())
            return Failure{WindowName(host_) + " names no window on display " +
                           DisplayString(display)};
    }
    if (attributes.c_class != InputOutput ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return Failure{WindowName(host_) + " cannot be drawn into: it is not a colour window"};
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
    if (auto shown = ReadWindow(display, window_, width, height)) {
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
    nextPoll_ = clock_.Millis() + kPollMs;
    return size_;
}

// Makes the image and the scale for a window of this size; false when the image cannot be
// had. A window of another shape than the screen shows it whole, as large as fits and
// centred, with black beside it: stretched, the animal would not look as it does.
bool X11HostDriver::Fit(int width, int height) {
    image_.reset();
    image_ = HostImage::Create(display_.get(), visual_, depth_, width, height);
    if (!image_)
        return false;
    if (width == size_.cx && height == size_.cy) {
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
    int width = image_->width(), height = image_->height();
    PixelBox bars[] = {{0, 0, width, view_.top},
                       {0, view_.bottom, width, height},
                       {0, view_.top, view_.left, view_.bottom},
                       {view_.right, view_.top, width, view_.bottom}};
    std::vector<uint32_t> black(static_cast<std::size_t>(width), 0);
    for (const PixelBox& bar : bars) {
        if (bar.empty())
            continue;
        for (int y = bar.top; y < bar.bottom; ++y)
            image_->WriteRow(bar.left, y, black.data(), bar.right - bar.left);
        image_->Put(window_, gc_, bar);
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
    for (int y = box.top; y < box.bottom; ++y)
        image_->WriteRow(view_.left + box.left, view_.top + y,
                         rows + static_cast<std::ptrdiff_t>(y) * stride + box.left,
                         box.right - box.left);
    image_->Put(window_, gc_,
                PixelBox{view_.left + box.left, view_.top + box.top, view_.left + box.right,
                         view_.top + box.bottom});
}

void X11HostDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (lost_ || !image_ || dirty.empty())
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
    // The shared image may be written again only once the server has read it.
    if (image_->shared())
        XSync(display_.get(), False);
    else
        XFlush(display_.get());
}

// Looks at the host's window: gone ends the run, a new size gets a new image, and all of
// it is repainted.
void X11HostDriver::Poll() {
    ::Display* display = display_.get();
    // Nothing was asked for, but whatever the server sends anyway must not pile up.
    while (XPending(display)) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
    XWindowAttributes attributes{};
    XErrorTrap trap(display);
    if (!XGetWindowAttributes(display, window_, &attributes) || trap.Failed()) {
        std::fprintf(stderr, "w16: %s is gone; the run ends\n", WindowName(host_).c_str());
        lost_ = true;
        Driver::RequestTerminate();
        return;
    }
    int width = std::min(attributes.width, 32767), height = std::min(attributes.height, 32767);
    if ((width != image_->width() || height != image_->height()) && !Fit(width, height)) {
        std::fprintf(stderr, "w16: cannot follow %s to %d x %d; the run ends\n",
                     WindowName(host_).c_str(), width, height);
        lost_ = true;
        Driver::RequestTerminate();
        return;
    }
    if (screen_) {
        barsDue_ = scale_.has_value();
        RECT all{0, 0, size_.cx, size_.cy};
        Present(*screen_, std::span<const RECT>(&all, 1));
    }
}

std::optional<InputEvent> X11HostDriver::Wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        uint64_t now = clock_.Millis();
        if (now >= nextPoll_) {
            Poll();
            nextPoll_ = now + kPollMs;
            continue;
        }
        if (deadline && *deadline <= now)
            return std::nullopt;
        uint64_t until = deadline ? std::min(*deadline, nextPoll_) : nextPoll_;
        pollfd wake{.fd = wake_, .events = POLLIN, .revents = 0};
        if (::poll(&wake, 1, static_cast<int>(until - now)) > 0) {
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
    CatchX11Errors();
    return std::make_unique<X11HostDriver>(std::move(display), *settings.host, clock);
}

}  // namespace w16::display
