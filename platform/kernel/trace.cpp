// The event trace.
#include "kernel/trace.h"

#include "kernel/clock.h"

namespace w16::kernel {

// Appends events to a file that stays open as long as the Trace; the clock is held by reference
// and must outlive it.
Trace::Trace(const std::string& path, const Clock& clock) : clock_(clock) {
    if (!path.empty())
        file_.reset(std::fopen(path.c_str(), "a"));
}

void Trace::Line(std::string_view event) {
    if (!file_)
        return;
    std::fprintf(file_.get(), "%llu %.*s\n", static_cast<unsigned long long>(clock_.Millis()),
                 static_cast<int>(event.size()), event.data());
    // Flushed at once, so lines already written survive a crash.
    std::fflush(file_.get());
}

}  // namespace w16::kernel
