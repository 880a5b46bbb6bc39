// The kernel's state: everything KERNEL keeps for the running task.
//
// One Kernel lives in the System, which makes it first; while it lives it is current. Each
// service keeps its part in a class of its own (memory, modules, files, initialization
// files) and nowhere else; the API functions reach it with TheKernel().
#pragma once

#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/current.h"
#include "kernel/debug.h"
#include "kernel/file.h"
#include "kernel/memory.h"
#include "kernel/module.h"
#include "kernel/profile.h"
#include "kernel/settings.h"
#include "kernel/trace.h"

namespace w16::kernel {

class Kernel {
  public:
    explicit Kernel(const Settings& settings);
    ~Kernel();

    const Settings& settings() const { return settings_; }
    Debug& debug() { return debug_; }
    Clock& clock() { return clock_; }
    Trace& trace() { return trace_; }
    Memory& memory() { return memory_; }
    Modules& modules() { return modules_; }
    Files& files() { return files_; }
    Profiles& profiles() { return profiles_; }

    // Lines for what is still alive: blocks, procedure instances, open files.
    void ReportLive(std::vector<std::string>& lines) const;

  private:
    Current<Kernel> current_{this, "kernel"};
    const Settings& settings_;
    Debug debug_;
    Clock clock_;
    Trace trace_;
    Memory memory_;
    Modules modules_;
    Files files_;
    Profiles profiles_;
};

inline Kernel& TheKernel() {
    return Current<Kernel>::Get();
}

}  // namespace w16::kernel
