// The whole program, driven by an input script: the saver started with "/s", protected by
// the password "secret", on the headless driver, with the script as its input. Each run
// is a child process of its own, as every run of the program is: the program's static
// variables are set once per process load. The script is checked first: none that writes
// files (snapshot) or lets more than 10 s of virtual time pass is run.
// Properties: the run ends with 0 only when the letters of "secret" were typed, in order;
// otherwise it is still running when the script is used up (124); it never dies.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "display/headless/input_script.h"
#include "fuzz/fuzz_target.h"
#include "task.h"
#include "shell/password.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

using w16::display::InputKind;
using w16::display::StepKind;

constexpr char kPassword[] = "secret";
constexpr uint64_t kMaxWait = 10000;
constexpr std::size_t kMaxEvents = 2000;

std::string Scrambled(const char* typed) {
    char buffer[64] = {};
    std::string_view(typed).copy(buffer, sizeof buffer - 1);
    ConvertString(buffer);
    return buffer;
}

// Whether `letters` (the virtual keys pressed, in order) can have typed `word`, whatever
// else came between.
bool CanHaveTyped(const std::string& letters, std::string_view word) {
    std::size_t next = 0;
    for (char c : letters) {
        if (next < word.size() && c == word[next] - 'a' + 'A')
            ++next;
    }
    return next == word.size();
}

int RunSaver(const std::string& script, const w16test::TempDir& windir) {
    std::ofstream(windir.File("control.ini"), std::ios::binary)
        << "[Screen Saver.Grallix]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword="
        << Scrambled(kPassword) << "\r\n";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        w16::Settings settings = w16test::TestSettings(windir.path());
        settings.input = script;
        settings.screen = SIZE{320, 240};
        int status = w16::RunTask(settings, w16ApplicationModule, WINMAIN, {"/s"});
        std::fflush(nullptr);
        _exit(status);
    }
    FUZZ_CHECK(child > 0);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    FUZZ_CHECK(waited == child);
    FUZZ_CHECK(!WIFSIGNALED(status));
    return WEXITSTATUS(status);
}

void FuzzSaver(const uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto steps = w16::display::ParseInputScript(script, error);
    if (!steps)
        return;
    uint64_t waited = 0;
    std::size_t events = 0;
    std::string letters;
    for (const auto& step : *steps) {
        if (step.kind == StepKind::Snapshot)
            return;
        waited += step.millis;
        events += step.events.size();
        for (const auto& event : step.events) {
            if (event.kind == InputKind::KeyDown)
                letters += static_cast<char>(event.virtualKey);
        }
    }
    if (waited > kMaxWait || events > kMaxEvents)
        return;
    w16test::TempDir windir;
    int status = RunSaver(script, windir);
    FUZZ_CHECK(status == 0 || status == 124);
    FUZZ_CHECK(status != 0 || CanHaveTyped(letters, kPassword));
}

}  // namespace

GRALLIX_FUZZ_TARGET(saver, FuzzSaver)
