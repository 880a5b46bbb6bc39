// The process entry point of a program written on the platform: task start-up owns main.
#include <cstdio>
#include <cstring>

#include "task.h"
#include "windows.h"

int main(int argc, char** argv) {
    std::string warnings;
    w16::Settings settings = w16::Settings::FromEnvironment(&warnings);
    if (!warnings.empty())
        std::fputs(warnings.c_str(), stderr);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    std::string program = argc > 0 ? (slash ? slash + 1 : argv[0]) : "";
    int signal = 0;
    int status = w16::RunTask(settings, w16ApplicationModule, WINMAIN, arguments, program, &signal);
    // Ended by a signal, the process dies by it once the display is given back.
    if (signal)
        w16::DieBy(signal);
    return status;
}
