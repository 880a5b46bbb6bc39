// The process entry point of a program written on the platform: task start-up owns main.
#include <cstdio>

#include "kernel/task.h"
#include "windows.h"

int main(int argc, char** argv) {
    std::string warnings;
    w16::Settings settings = w16::Settings::FromEnvironment(&warnings);
    if (!warnings.empty())
        std::fputs(warnings.c_str(), stderr);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return w16::kernel::RunTask(settings, w16ApplicationModule, WINMAIN, arguments);
}
