// Task start-up: a fresh platform, the module's instance, the command line, WINMAIN.
#include "kernel/task.h"

#include <cstdio>

#include "system.h"

namespace w16::kernel {
namespace {

// Runs a program's WINMAIN inside a System that lives for that one call, and turns a TaskEnded
// thrown from within it into the exit status.
std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

}  // namespace

int RunTask(const Settings& settings, const ModuleImage& image, WinMainProc winMain,
            const std::vector<std::string>& arguments) {
    // Declared outside the try block, so it still exists in the handler that calls SkipExitReport
    // on it.
    System system(settings);
    std::string commandLine = JoinArguments(arguments);
    try {
        return winMain(0, 0, commandLine.data(), 1);
    } catch (const TaskEnded& ended) {
        system.SkipExitReport();
        return ended.status;
    }
}

}  // namespace w16::kernel
