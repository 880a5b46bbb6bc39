// One window of the SDL driver on the window system: the full-screen window of a running
// saver, or the native window of one of the platform's top-level windows. Each shows a
// rectangle of the platform's screen, every platform pixel as scale x scale of its own.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/screen.h"
#include "display/sdl/monitor_scale.h"
#include "display/x11/x11_framebuffer.h"

namespace w16::display {

class NativeWindow {
  public:
    // Takes `window`, made hidden, which shows the screen's `rect`.
    NativeWindow(SDL_Window* window, RECT rect);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    Uint32 sdlId() const { return SDL_GetWindowID(window_); }
    // The X11 window and SDL's X11 connection (an X11 Display*); 0 and null elsewhere.
    unsigned long xid() const { return xid_; }
    void* xDisplay() const { return xDisplay_; }
    const RECT& rect() const { return rect_; }

    // Mapped at the first presentation, not before, so that nothing flashes of a task that
    // ends at once.
    bool shown() const { return shown_; }
    void Show();
    void Hide();
    // Moves and resizes it to show `rect` of the screen; the window system's report of the
    // move that follows is no move of the user's (EchoOfPlace).
    void Place(const RECT& rect, const Monitor& monitor);
    // Whether a move the window system reports, to (x, y) on its screen, is one of our own
    // placements arriving.
    bool EchoOfPlace(int x, int y);

    // The window system destroyed it from outside: nothing is drawn into it any more.
    void Lose() { lost_ = true; }
    bool lost() const { return lost_; }

    // All of it is presented next time (it was mapped, exposed or resized).
    void PresentAllNext() { presentAll_ = true; }
    // Takes the rectangles to present into it: all of it when that is due, else the given
    // ones; each cut to the window and to `screen`, in screen coordinates.
    std::vector<RECT> TakeDirty(std::span<const RECT> dirty, const RECT& screen);
    // Presents the rectangles through SDL's window surface (where the driver has no
    // framebuffer of its own).
    void PresentThroughSurface(const Screen& screen, std::span<const RECT> rects, int scale);
    // On X11, a shared image of the window's own size, each pixel scale x scale, for a
    // scaled screen: one the monitor's size would take whole pages for every row of it.
    // Null where the server gives none.
    X11Framebuffer* ImageOfItsSize(int scale);

  private:
    SDL_Window* window_;
    RECT rect_;
    unsigned long xid_ = 0;
    void* xDisplay_ = nullptr;
    bool shown_ = false;
    bool lost_ = false;
    bool presentAll_ = true;
    SDL_Surface* surface_ = nullptr;         // while known to be valid
    std::unique_ptr<X11Framebuffer> image_;  // of its size, once asked for
    std::deque<SDL_Point> placed_;  // positions asked for that the window system may report
};

// Copies the screen's rectangle `r` into `pixels` (rows `pitch` bytes apart, SDL pixel
// `format`), which show the screen from `origin` on, each pixel as scale x scale.
void CopyScaled(const Screen& screen, const RECT& r, int scale, POINT origin, void* pixels,
                int pitch, Uint32 format);

// Where the screen's `r` lies in a window showing the screen from `origin` on.
SDL_Rect ScaledRect(const RECT& r, POINT origin, int scale);

}  // namespace w16::display
