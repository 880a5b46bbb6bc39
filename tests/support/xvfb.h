// An Xvfb server of its own for a test: a real X display to run the SDL driver on.
#pragma once

#include <sys/types.h>

#include <string>

namespace w16test {

// Starts `Xvfb -screen 0 <screen>` on the first free display number and goes with the
// object (or with the test process, however it ends). running() is false when no server
// could start; tests then skip.
class Xvfb {
  public:
    explicit Xvfb(const std::string& screen = "1920x1080x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return !display_.empty(); }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace w16test
