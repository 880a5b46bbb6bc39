// Making and tearing down the kernel's state.
#include "kernel/kernel_state.h"

namespace w16::kernel {
namespace {

// The headless driver runs on virtual time; every other run on real time.
Clock MakeClock(const Settings& settings) {
    return settings.driver == "headless" ? Clock::Virtual(settings.clockStart) : Clock::Real();
}

}  // namespace

Kernel::Kernel(const Settings& settings)
    : settings_(settings),
      debug_(settings.debug),
      clock_(MakeClock(settings)),
      trace_(settings.trace, clock_),
      memory_(settings, debug_),
      modules_(debug_),
      files_(debug_),
      profiles_(settings, debug_, trace_) {}

Kernel::~Kernel() = default;

void Kernel::ReportLive(std::vector<std::string>& lines) const {
    memory_.ReportLive(lines);
    modules_.ReportLive(lines);
    files_.ReportLive(lines);
}

}  // namespace w16::kernel
