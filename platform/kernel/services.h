// What the kernel offers the other subsystems (USER, GDI): the debug kernel's reports, the
// trace, the clock, the modules' images and moving the unlocked blocks. It is their one
// door to the kernel besides the public API.
#pragma once

#include <string>
#include <string_view>

#include "kernel/clock.h"
#include "kernel/module_image.h"
#include "wintypes.h"

namespace w16::kernel {

// A call was given a handle that is not a live object of the kind it needs.
void ReportInvalidHandle(const char* function, WORD handle);
// Any other misuse worth telling the developer about.
void ReportMisuse(std::string message);

// One line of the trace, when W16_TRACE names a file.
void TraceLine(std::string_view event);

// The platform clock: real time on a screen, virtual time on the headless driver.
Clock& PlatformClock();

// The image of a live module, or null.
const ModuleImage* ModuleImageOf(HMODULE module);
// The pen extension's module: 0 unless one was installed.
HMODULE PenModule();

// The debug kernel's test of stale pointers: every unlocked movable block moves.
void MoveUnlockedBlocks();

// Thrown by the platform's waits when the run has been ended from outside; task start-up
// catches it. The program never sees it.
struct TaskEnded {
    int status;
};

}  // namespace w16::kernel
