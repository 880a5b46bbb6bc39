// The debug kernel's reports.
#include "kernel/debug.h"

namespace w16::kernel {

void Debug::InvalidHandle(const char* function, WORD handle) {
    char line[96];
    // A longer line is cut to fit the buffer, terminator included.
    std::snprintf(line, sizeof line, "%s: invalid handle 0x%04X", function, handle);
    Report(line);
}

void Debug::Report(std::string message) {
    if (enabled_ && sink_)
        std::fprintf(sink_, "w16 debug: %s\n", message.c_str());
    // The oldest report goes before the new one is added, so the count never passes kKept.
    if (reports_.size() == kKept)
        reports_.pop_front();
    reports_.push_back(std::move(message));
}

}  // namespace w16::kernel
