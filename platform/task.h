// Task start-up: running a program's WINMAIN on a fresh platform.
//
// RunTask reads the host options, --help and --version off the arguments after the
// program name (start_options.h) and joins what stays into the command line, opens
// the display driver (the host's window for a hosted run), builds the module's instance
// from its image, finds out whether another copy of the same module runs for this user on
// the same display and target (a lock in the user's runtime directory) for hPrevInstance,
// calls WINMAIN and returns its result as the exit code. A run that the driver ends from
// outside (a used-up headless script, a host's window gone) ends with the driver's status,
// one that SIGTERM, SIGINT or SIGHUP ended with 128 + the signal, after the display is
// given back; one that cannot start (a malformed window id, no display) ends with 2 and a
// line on stderr. A process ended by a signal then dies by it (DieBy), so that its parent
// sees the signal, as from any program that does not mean to survive it.
#pragma once

#include <string>
#include <vector>

#include "kernel/module_image.h"
#include "kernel/settings.h"

namespace w16 {

using WinMainProc = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// `program` names the program in what --help and --version print; empty: the module name.
// `endingSignal`, where given, receives the signal that ended the run (left alone when
// none did).
int RunTask(const Settings& settings, const kernel::ModuleImage& image, WinMainProc winMain,
            const std::vector<std::string>& arguments, const std::string& program = "",
            int* endingSignal = nullptr);

// Ends the process by `signal` with its default action, stdio flushed. Returns only where
// the signal does not end a process.
void DieBy(int signal);

}  // namespace w16
