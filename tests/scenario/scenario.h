// A whole run of the program on the headless driver, in a child process of its own.
//
// A scenario is a command line, a Windows directory of its own (with a control.ini when
// one is given), a clock start value and an input script, with the debug kernel on. Its
// outcome is the exit code, what the run wrote on stderr, the trace and control.ini as
// the run left them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "task.h"
#include "scenario/child.h"
#include "support/test_system.h"
#include "windows.h"

namespace w16test {

struct Scenario {
    std::vector<std::string> args{"/s"};
    std::string input;  // the headless input script
    DWORD clock = 0;    // virtual clock start
    SIZE screen{640, 480};
    std::string controlIni;  // written as control.ini before the run, unless empty
    std::string desktop;     // PNG the screen starts as
    std::string snapshot;    // PNG that receives the screen at exit
    w16::WinMainProc winMain = WINMAIN;
};

// How a scenario run ends: the saver closed, the configure dialog closed, or the script
// used up with the program still running.
inline constexpr int kSaverClosed = 0;
inline constexpr int kConfigureClosed = 1;
inline constexpr int kStillRunning = 124;

struct Outcome {
    int exitCode = -1;
    std::string errors;      // stderr of the run
    std::string trace;       // the W16_TRACE file
    std::string controlIni;  // control.ini after the run, empty when there is none
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the scenario with `windir` as its Windows directory.
inline Outcome RunScenario(const Scenario& scenario, const TempDir& windir) {
    const std::string errorsPath = windir.File("stderr.txt");
    const std::string tracePath = windir.File("trace.txt");
    if (!scenario.controlIni.empty())
        WriteFile(windir.File("control.ini"), scenario.controlIni);

    Outcome outcome;
    outcome.exitCode = RunInChild([&] {
        int fd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
        w16::Settings settings = TestSettings(windir.path());
        settings.input = scenario.input;
        settings.clockStart = scenario.clock;
        settings.screen = scenario.screen;
        settings.desktop = scenario.desktop;
        settings.snapshot = scenario.snapshot;
        settings.trace = tracePath;
        int code = w16::RunTask(settings, w16ApplicationModule, scenario.winMain, scenario.args);
        std::fflush(nullptr);
        _exit(code);
    });
    outcome.errors = ReadFile(errorsPath);
    outcome.trace = ReadFile(tracePath);
    outcome.controlIni = ReadFile(windir.File("control.ini"));
    return outcome;
}

// Lines of the trace that contain `text`.
inline int CountLines(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(what) != std::string::npos)
            count++;
    }
    return count;
}

}  // namespace w16test
