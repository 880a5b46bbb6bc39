// MessageBeep: there is no sound; the trace records the beep.
#include "kernel/services.h"
#include "windows.h"

void WINAPI MessageBeep(UINT uAlert) {
    w16::kernel::TraceLine("message beep " + std::to_string(uAlert));
}
