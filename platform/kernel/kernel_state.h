// The kernel's state: everything KERNEL keeps for the running task.
//
// One Kernel lives in the System. Each service keeps its part here and nowhere else; the
// API functions reach it with TheKernel().
#pragma once

#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/settings.h"
#include "kernel/trace.h"
#include "system.h"

namespace w16::kernel {

class Kernel {
public:
    explicit Kernel(const Settings& settings);
    ~Kernel();

    Debug& debug() { return debug_; }
    Clock& clock() { return clock_; }
    Trace& trace() { return trace_; }

    // Lines for what is still alive: blocks, procedure instances.
    void ReportLive(std::vector<std::string>& lines) const;

private:
    Debug debug_;
    Clock clock_;
    Trace trace_;
};

inline Kernel& TheKernel() { return System::Current().kernel(); }

}  // namespace w16::kernel
