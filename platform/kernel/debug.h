// The debug kernel's reports: invalid handles and other misuse, and what is left alive.
//
// With W16_DEBUG=1 every report is also written to stderr as it happens. Reports are kept
// (the most recent 1000) either way, so that tests can look at them.
#pragma once

#include <cstdio>
#include <deque>
#include <string>

#include "wintypes.h"

namespace w16::kernel {

class Debug {
  public:
    explicit Debug(bool enabled, std::FILE* sink = stderr) : enabled_(enabled), sink_(sink) {}

    bool enabled() const { return enabled_; }

    // A call was given a handle that is not a live object of the kind it needs.
    void InvalidHandle(const char* function, WORD handle);
    // Any other misuse worth telling the developer about.
    void Report(std::string message);

    const std::deque<std::string>& reports() const { return reports_; }

  private:
    static constexpr std::size_t kKept = 1000;
    bool enabled_;
    std::FILE* sink_;
    std::deque<std::string> reports_;
};

}  // namespace w16::kernel
