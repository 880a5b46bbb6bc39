// MessageBeep: there is no sound; the trace records the beep.
#include "kernel/kernel_state.h"
#include "windows.h"

void WINAPI MessageBeep(UINT uAlert) {
    w16::kernel::TheKernel().trace().Line("message beep " + std::to_string(uAlert));
}
