// The event trace (W16_TRACE): one line per event that a person debugging a program from
// outside wants to see, prefixed with the platform clock's milliseconds.
//
// Callers decide what an event says; it must never hold a password or anything typed
// into a password field.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace w16::kernel {

class Clock;

class Trace {
  public:
    // An empty path disables the trace. A file that cannot be opened disables it too.
    Trace(const std::string& path, const Clock& clock);

    bool enabled() const { return file_ != nullptr; }
    void Line(std::string_view event);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    const Clock& clock_;
};

}  // namespace w16::kernel
