// The platform clock: real time on a screen, virtual time on the headless driver.
//
// Virtual time only moves when the driver advances it (to the next timer or scripted
// input), so waiting costs nothing and a run is the same every time. Millis() is a 64-bit
// count that never wraps; GetTickCount gives its low 32 bits.
#pragma once

#include <cstdint>

#include "wintypes.h"

namespace w16::kernel {

class Clock {
  public:
    static Clock Real();
    static Clock Virtual(DWORD start);

    uint64_t Millis() const;
    DWORD Ticks() const { return static_cast<DWORD>(Millis()); }
    bool IsVirtual() const { return virtual_; }

    // Virtual time moves forward to `when` (never backwards); real time ignores this.
    void AdvanceTo(uint64_t when) {
        if (virtual_ && when > now_)
            now_ = when;
    }

  private:
    Clock(bool isVirtual, uint64_t start) : virtual_(isVirtual), now_(start) {}
    bool virtual_;
    uint64_t now_;  // virtual: the current time; real: the monotonic offset of tick 0
};

}  // namespace w16::kernel
