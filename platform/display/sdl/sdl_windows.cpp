// Where the SDL driver's windows stand and what they show: each visible top-level window of
// the platform as a native window of its own, or in saver mode the screen's full-screen
// window, holding the keyboard and the mouse; and the screen presented into them.
#include "display/sdl/sdl_driver_class.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/keys.h"
#include "display/screen.h"
#include "display/window_rules.h"
#include "display/x11/x11.h"

namespace w16::display {
namespace {

// Whether the screen was cleared before it was first shown: most of it black, since the
// animal may already be on it.
bool StartsBlack(const Screen& screen) {
    std::size_t black = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const uint32_t* row = screen.Row(y);
        black += std::count(row, row + screen.width(), 0u);
    }
    return black * 2 > static_cast<std::size_t>(screen.width()) * screen.height();
}

RECT WholeOf(const Screen& screen) {
    return RECT{0, 0, static_cast<int16_t>(screen.width()), static_cast<int16_t>(screen.height())};
}

}  // namespace

void SdlDriver::PlaceWindow(const TopLevelWindow& window) {
    auto known = placed_.find(window.id);
    std::optional<std::string> title;
    if (known == placed_.end() || known->second.title != window.title)
        title = window.title;
    // A new owner or band is a native window of another kind: it is made anew.
    if (known != placed_.end() &&
        (known->second.owner != window.owner || known->second.popup != window.popup ||
         known->second.topmost != window.topmost)) {
        natives_.erase(window.id);
    }
    placed_.insert_or_assign(window.id, window);
    switch (SaverModeChangeOf(window, size_, saver_)) {
        case SaverModeChange::Enter:
            EnterSaverMode(window.id);
            return;
        case SaverModeChange::Leave:
            LeaveSaverMode();
            break;
        case SaverModeChange::None:
            break;
    }
    // A running saver shows every other window inside its own, on the screen.
    if (saver_)
        return;
    auto native = natives_.find(window.id);
    if (native == natives_.end()) {
        ShowNatively(window);
        return;
    }
    native->second->Place(window.rect, monitor_);
    if (title)
        SetTitle(*native->second, *title);
}

// The caption, in the window system's character sets.
void SdlDriver::SetTitle(NativeWindow& window, const std::string& title) {
    if (window.xDisplay())
        SetX11WindowTitle(window.xDisplay(), window.xid(), title);
    else
        SDL_SetWindowTitle(window.sdl(), Utf8OfAnsi(title).c_str());
}

void SdlDriver::RemoveWindow(uint32_t id) {
    placed_.erase(id);
    natives_.erase(id);
    if (active_ == id)
        active_ = 0;
    if (id == saver_)
        LeaveSaverMode();
}

void SdlDriver::ActivateWindow(uint32_t id) {
    active_ = id;
    auto native = natives_.find(id);
    if (!saver_ && native != natives_.end() && native->second->shown())
        SDL_RaiseWindow(native->second->sdl());
}

// The saver's window covers the screen: the native windows go, the full-screen window shows
// at the next presentation with the other monitors covered, and holds the keyboard and the
// mouse for the saver.
void SdlDriver::EnterSaverMode(uint32_t id) {
    saver_ = id;
    natives_.clear();
    // The saver draws and shows all of the screen: its memory is made in one go.
    if (screen_)
        screen_->MakePages();
    if (framebuffer_)
        framebuffer_->MakePages();
    // The other monitors are copied while the saver's window is still unmapped.
    if (xDisplay_ && !covers_)
        covers_.emplace(xDisplay_, X11Rect{monitor_.x, monitor_.y, size_.cx * monitor_.scale,
                                           size_.cy * monitor_.scale});
    GrabInput(true);
}

// The saver's window went: the program's other windows become native ones at the next
// presentation (none comes when the saver is ending).
void SdlDriver::LeaveSaverMode() {
    saver_ = 0;
    GrabInput(false);
    covers_.reset();
    screenWindow_->Hide();
}

void SdlDriver::GrabInput(bool grab) {
    grab_ = grab;
    if (!screenWindow_ || screenWindow_->lost())
        return;
    // On X11 the lock takes the grabs and keeps them, made just before the window maps
    // (Map); elsewhere SDL's grab is what there is, on the window shown.
    if (xDisplay_) {
        if (!grab)
            lock_.reset();
        FollowKeysWithTextInput();
    } else if (screenWindow_->shown()) {
        SDL_SetWindowMouseGrab(screenWindow_->sdl(), grab ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowKeyboardGrab(screenWindow_->sdl(), grab ? SDL_TRUE : SDL_FALSE);
    }
}

// A native window for the platform's window: borderless (the platform draws the frame),
// where the window stands, transient for its owner's. It maps at the next presentation.
void SdlDriver::ShowNatively(const TopLevelWindow& window) {
    // An owner made native only now (after a saver's window went) comes first.
    auto placedOwner = placed_.find(window.owner);
    if (placedOwner != placed_.end() && !natives_.contains(window.owner))
        ShowNatively(placedOwner->second);
    const RECT& r = window.rect;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (window.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A top-most pop-up (the system menu's drop-down) is never activated: a menu of the
    // window system's, which no window manager places or focuses.
    if (window.popup && window.topmost)
        flags |= SDL_WINDOW_POPUP_MENU;
    SDL_Window* sdl = SDL_CreateWindow("", monitor_.x + r.left * monitor_.scale,
                                       monitor_.y + r.top * monitor_.scale,
                                       std::max(1, (r.right - r.left) * monitor_.scale),
                                       std::max(1, (r.bottom - r.top) * monitor_.scale), flags);
    if (!sdl)
        return;
    auto native = std::make_unique<NativeWindow>(sdl, r);
    SetTitle(*native, window.title);
    SetIcon(sdl);
    if (native->xDisplay())
        SetX11WindowClass(native->xDisplay(), native->xid(), kWindowClass);
    auto owner = natives_.find(window.owner);
    if (owner != natives_.end()) {
        SDL_SetWindowModalFor(sdl, owner->second->sdl());
        if (native->xDisplay())
            SetX11DialogType(native->xDisplay(), native->xid());
    }
    natives_.insert_or_assign(window.id, std::move(native));
}

std::vector<NativeWindow*> SdlDriver::Shown() {
    std::vector<NativeWindow*> windows;
    if (saver_) {
        windows.push_back(screenWindow_.get());
        return windows;
    }
    for (const auto& [id, window] : placed_) {
        if (!natives_.contains(id))
            ShowNatively(window);
    }
    for (auto& [id, native] : natives_) windows.push_back(native.get());
    return windows;
}

// The first presentation of a window maps it. The full-screen window raises itself, with
// the other monitors black where this one starts black ("Clear Screen First"), and takes
// the grab asked for; a native window takes the focus only when it is the active one.
void SdlDriver::Map(NativeWindow& window) {
    if (&window == screenWindow_.get()) {
        // What the saver has not drawn over by its first presentation shows the desktop.
        screen_->ReadLateStart();
        if (covers_)
            covers_->Show(StartsBlack(*screen_));
        // On X11 the lock holds the input before the window maps: no key typed meanwhile
        // reaches another window, and SDL never sees the window gain the focus.
        if (xDisplay_ && grab_ && !lock_) {
            lock_.emplace(xDisplay_, window.xid(), covers_ ? &*covers_ : nullptr, clock_.Millis());
            // Once the lock holds, every other monitor gets a walk of its own (W16_MONITORS).
            if (covers_ && everyMonitorWalks_)
                covers_->Walk();
        }
        window.Show();
        SDL_RaiseWindow(window.sdl());
        GrabInput(grab_);
        return;
    }
    auto activeWindow = natives_.find(active_);
    bool active = activeWindow != natives_.end() && activeWindow->second.get() == &window;
    if (!active && window.xDisplay())
        SetX11ShownWithoutFocus(window.xDisplay(), window.xid());
    window.Show();
    if (active)
        SDL_RaiseWindow(window.sdl());
}

// Text input, with the input method it brings, is on while keys come to one of our
// windows: one has the keyboard focus (SDL's state is already that of the last event it
// queued), or the lock holds the keyboard for the saver wherever the focus is.
void SdlDriver::FollowKeysWithTextInput() {
    bool keysComeHere = SDL_GetKeyboardFocus() != nullptr || lock_.has_value();
    if (keysComeHere && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!keysComeHere && SDL_IsTextInputActive())
        SDL_StopTextInput();
}

// The window system's icon of the window; SDL copies the pixels.
void SdlDriver::SetIcon(SDL_Window* window) {
    if (!icon_)
        return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon_->pixels.data(), icon_->width, icon_->height, 32,
                                           icon_->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void SdlDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (windowLost_ || dirty.empty())
        return;
    std::vector<NativeWindow*> windows = Shown();
    for (NativeWindow* window : windows) {
        if (!window->shown())
            Map(*window);
    }
    PresentTo(windows, screen, dirty);
}

// Each rectangle, cut to each window, goes into that window: from the framebuffer where
// there is one (scaled into it first where the scale is not 1), else through SDL's window
// surface.
void SdlDriver::PresentTo(std::span<NativeWindow* const> windows, const Screen& screen,
                          std::span<const RECT> dirty) {
    RECT whole = WholeOf(screen);
    int scale = monitor_.scale;
    for (NativeWindow* window : windows) {
        if (!window->shown() || window->lost())
            continue;
        std::vector<RECT> rects = window->TakeDirty(dirty, whole);
        POINT origin{window->rect().left, window->rect().top};
        if (!framebuffer_) {
            window->PresentThroughSurface(screen, rects, scale);
            continue;
        }
        // A scaled screen is copied into an image of the window's size where it is not the
        // saver's: a dialog then costs its own pixels, not pages of the monitor's image.
        X11Framebuffer* image = framebuffer_.get();
        POINT imageOrigin{0, 0};
        if (!screenInFramebuffer_ && window != screenWindow_.get()) {
            if (X11Framebuffer* own = window->ImageOfItsSize(scale)) {
                image = own;
                imageOrigin = origin;
            }
        }
        for (const RECT& r : rects) {
            if (!screenInFramebuffer_) {
                CopyScaled(screen, r, scale, imageOrigin, image->pixels(), image->width() * 4,
                           SDL_PIXELFORMAT_RGB888);
            }
            SDL_Rect from = ScaledRect(r, imageOrigin, scale);
            SDL_Rect to = ScaledRect(r, origin, scale);
            image->Put(window->xid(), from.x, from.y, from.w, from.h, to.x, to.y);
        }
    }
    // The requests are not flushed here: the wait that follows every presentation sends
    // them with its first look for events. Xlib's flush reads what the server sent as
    // well, and the wait would read again.
}

}  // namespace w16::display
