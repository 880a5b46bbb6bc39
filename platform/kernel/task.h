// Task start-up: running a program's WINMAIN on a fresh platform.
//
// RunTask opens the display driver, builds the module's instance from its image, joins
// the arguments after the program name with single blanks into the command line, finds
// out whether another copy of the same module runs for this user (a lock in the user's
// runtime directory) for hPrevInstance, calls WINMAIN and returns its result as the exit
// code. A run that the driver ends from outside (a used-up headless script, SIGTERM) ends
// with the driver's status.
#pragma once

#include <string>
#include <vector>

#include "kernel/module_image.h"
#include "kernel/settings.h"

namespace w16::kernel {

using WinMainProc = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

int RunTask(const Settings& settings, const ModuleImage& image, WinMainProc winMain,
            const std::vector<std::string>& arguments);

// Thrown by the platform's waits when the run has been ended from outside; RunTask
// catches it. The program never sees it.
struct TaskEnded {
    int status;
};

}  // namespace w16::kernel
