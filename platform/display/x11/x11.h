// What the SDL driver does with X11 directly: the copy of the desktop that a saver
// starts from, the properties of its windows that SDL does not set as they must be, and
// surviving what the window system does to its windows from outside.
// Holding a running saver's screen is in x11_lock.h and x11_covers.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/driver.h"

namespace w16::display {

// The part of the root window at (x, y) of the given size, as the screen's pixels; nullopt
// where the X server gives none, and under XWayland, whose root is not the desktop.
std::optional<Picture> CopyX11Desktop(int x, int y, int width, int height);

// Xft.dpi of the root window's resources on the X display `display` (how desktops tell
// programs their scale, 96 x the scale); none where it is not set or no display opens.
std::optional<float> ReadX11ResourceDpi(const std::string& display);

// The value of Xft.dpi in the text of an X resource database (RESOURCE_MANAGER): none
// when it is missing or not a positive number.
std::optional<float> XftDpiIn(std::string_view resources);

// Sets the window's WM_CLASS (instance and class name both `name`); `display` is an X11
// Display*.
void SetX11WindowClass(void* display, unsigned long window, const char* name);

// Titles the window with a caption in Windows-1252: _NET_WM_NAME in UTF-8 and WM_NAME in
// Latin-1 (its C1 range, where Windows-1252 has typographic characters, as '?'). SDL's own
// title needs a UTF-8 locale, and leaks the converted text of a title the locale cannot
// hold.
void SetX11WindowTitle(void* display, unsigned long window, const std::string& ansi);

// Marks the window, before it maps, as a dialog of the window it is transient for (the
// window-manager hints' _NET_WM_WINDOW_TYPE_DIALOG), as an owned window of the platform is.
void SetX11DialogType(void* display, unsigned long window);
// Asks the window manager, before the window maps, not to give it the focus then
// (_NET_WM_USER_TIME 0): a window the program shows without activating it.
void SetX11ShownWithoutFocus(void* display, unsigned long window);

// Where the pointer is on the X screen now, asked of the server (SDL's global position may
// lag behind its own motion events); false when the server does not say.
bool QueryX11Pointer(void* display, int* x, int* y);

// Lets SDL tear down a window that the window system already destroyed: call before and
// after SDL_DestroyWindow. SDL waits for the window's UnmapNotify when it hides it, which
// a destroyed window never sends again; Before queues one on SDL's own connection
// (`display`, an X11 Display*) so that the wait ends (queued needlessly it is an event for
// an unknown window, which SDL ignores). After collects the errors the teardown caused
// while our handler is still in place: SDL puts its own back when it quits.
void BeforeDestroyingLostX11Window(void* display, unsigned long window);
void AfterDestroyingLostX11Window(void* display);

}  // namespace w16::display
