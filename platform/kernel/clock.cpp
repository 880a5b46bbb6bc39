// The platform clock and the tick count read from it.
#include "kernel/clock.h"

#include <time.h>

#include "kernel/kernel.h"
#include "kernel/kernel_state.h"

namespace w16::kernel {
namespace {

uint64_t MonotonicMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace

// Real ticks count from the machine's boot, as they did on the real system.
Clock Clock::Real() {
    return Clock(false, 0);
}

Clock Clock::Virtual(DWORD start) {
    return Clock(true, start);
}

uint64_t Clock::Millis() const {
    return virtual_ ? now_ : MonotonicMillis() - now_;
}

}  // namespace w16::kernel

// The tick count: the clock's milliseconds, wrapping at 32 bits.
DWORD WINAPI GetTickCount(void) {
    return w16::kernel::TheKernel().clock().Ticks();
}

DWORD WINAPI GetCurrentTime(void) {
    return GetTickCount();
}
