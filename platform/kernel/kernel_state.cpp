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
      modules_(debug_) {}

Kernel::~Kernel() = default;

void Kernel::ReportLive(std::vector<std::string>& lines) const {
    modules_.ReportLive(lines);
}

}  // namespace w16::kernel
