// X protocol errors, kept from ending the process: one handler for the whole process, and
// traps that catch the errors of the requests a function makes while it holds one.
#pragma once

namespace w16::display {

// Installs the process's handler: Xlib's own exits on any error, and a window the window
// system destroyed from outside makes every later drawing request fail. An error while a
// trap of the thread is open is the trap's; of the others, errors about windows and
// drawables are expected and stay silent, and the first of any other kind is reported
// once on stderr. Install it again after SDL starts its video: SDL sets its own.
void IgnoreX11Errors();

// Catches the errors of the requests made on `display` (an X11 Display*) while it is open,
// on its thread (a connection is used by one thread, whose round trips bring its errors).
// Opening one installs the process's handler, so that a thread may trap before SDL starts.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(void* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether an error came since the trap was opened or last asked (waits for the server).
    bool Failed();

  private:
    friend struct X11ErrorHandler;

    void* display_;
    int error_ = 0;  // the last error's code; 0 for none
    X11ErrorTrap* outer_;
};

}  // namespace w16::display
