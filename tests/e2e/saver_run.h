// What the end-to-end tests share: an X server of their own (Xvfb), the real `grallix /s`
// started on it as the system starts a screen saver, its exit status, and screenshots.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <thread>

#include "display/display.h"
#include "e2e/animal.h"
#include "display/screen.h"
#include "shell/password.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "support/xvfb.h"

namespace w16test {

inline constexpr const char* kSaverTitle = "SCRNSAVE : Grallix";
// How long the animal may take to show, or to take its next steps: on a loaded machine a
// start can take seconds, and a generous deadline costs nothing when it shows at once.
inline constexpr std::chrono::seconds kAnimalShows{20};

// Polls `condition` until it holds or `limit` passes; whether it held.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Runs a command of the shell (xdotool, wmctrl), which must succeed.
inline void Shell(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The background of the terminals that the lock tests put behind the saver: a colour
// nowhere else on the screen.
inline constexpr uint32_t kTerminalColour = 0x13F7A5;

// The command of an xterm titled `title` in that colour, 80 x 24 characters at `at` (X
// geometry) on `display` (the current one when empty), whose every key, as typed, goes
// into the file `typed`.
inline std::vector<std::string> RecordingTerminal(const std::string& title,
                                                  const std::string& typed, const std::string& at,
                                                  const std::string& display = "") {
    std::vector<std::string> command{"xterm"};
    if (!display.empty())
        command.insert(command.end(), {"-display", display});
    command.insert(command.end(), {"-T", title, "-bg", "#13f7a5", "-geometry", "80x24" + at, "-e",
                                   "sh", "-c", "stty raw -echo; exec cat > '" + typed + "'"});
    return command;
}

// What a person might try on a locked saver, typed and clicked and rubbed out again, then
// `password` and Enter.
inline void TypeStraysThenThePassword(const std::string& password) {
    Shell("xdotool type --delay 20 leak");
    Shell("xdotool click 1");
    Shell("xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace");
    Shell("xdotool type --delay 20 " + password);
    Shell("xdotool key Return");
}

// The exit status of a child once it has ended within `limit` (128 + n for signal n).
inline std::optional<int> ExitStatus(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class SaverOnXvfb : public testing::Test {
  protected:
    explicit SaverOnXvfb(std::unique_ptr<XServer> server = std::make_unique<Xvfb>())
        : server_(std::move(server)) {}

    void SetUp() override {
        binary_ = std::string(GRALLIX_BINARY_DIR) + "/grallix";
        ASSERT_EQ(access(binary_.c_str(), X_OK), 0) << "no program at " << binary_;
        if (!server_->running() && XServer::MayBeMissing())
            GTEST_SKIP() << "the X server cannot start here";
        ASSERT_TRUE(server_->running())
            << "the X server cannot start (set GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        setenv("DISPLAY", server_->display().c_str(), 1);
        x_ = std::make_unique<XClient>();
        ASSERT_TRUE(x_->connected());
    }
    // XScreenSaver set up in this test's Windows directory, its HOME, to run only Grallix
    // (`.xscreensaver`). It starts no hack as root, so there its user is nobody, who is given
    // the directory and a copy of the program it may run. The user the daemon is to run as,
    // none where the test is not root; a failure is added where that cannot be arranged.
    std::optional<uid_t> ConfigureXScreenSaver() {
        constexpr uid_t kNobody = 65534;
        std::optional<uid_t> as;
        if (geteuid() == 0) {
            as = kNobody;
            if (chown(windir_.path().c_str(), kNobody, kNobody) != 0 ||
                chown(windir_.File("control.ini").c_str(), kNobody, kNobody) != 0) {
                ADD_FAILURE() << "cannot give " << windir_.path() << " to nobody";
                return as;
            }
            binary_ = ProgramFor(kNobody);
            if (binary_.empty())
                return as;
        }
        std::ofstream(windir_.File(".xscreensaver"))
            << "mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\n"
            << "splash: False\ntimeout: 0:30:00\n"
            << "programs: \"Grallix\" " << binary_ << " \\n\n";
        return as;
    }

    // The program as `user` may run it: a copy in this test's Windows directory, which is
    // that user's, with the help files beside it (the Windows directory is the first place
    // WinHelp looks), for the checkout may sit where another user cannot enter (a home of
    // mode 0700, a directory of mktemp -d). Empty, with a failure that says why, when
    // `user` cannot run even the copy.
    std::string ProgramFor(uid_t user) {
        namespace fs = std::filesystem;
        std::string copy = windir_.File("grallix");
        std::error_code error;
        fs::copy_file(binary_, copy, error);
        for (const fs::directory_entry& help :
             fs::directory_iterator(std::string(GRALLIX_SOURCE_DIR) + "/res/help", error)) {
            if (!error)
                fs::copy_file(help.path(), windir_.File(help.path().filename()), error);
        }
        if (error) {
            ADD_FAILURE() << "cannot copy the program into " << windir_.path() << ": "
                          << error.message();
            return "";
        }
        if (std::string closed = ClosedTo(user, copy); !closed.empty()) {
            ADD_FAILURE() << "user " << user << " cannot run " << copy << ": it may not enter "
                          << closed << " (set TMPDIR to a directory every user may enter)";
            return "";
        }
        return copy;
    }

    // The first directory on the way to `program` that `user` may not enter, or `program`
    // itself where it may not run it; empty when it may.
    static std::string ClosedTo(uid_t user, const std::string& program) {
        std::vector<std::string> path;
        for (std::size_t slash = program.find('/', 1); slash != std::string::npos;
             slash = program.find('/', slash + 1))
            path.push_back(program.substr(0, slash));
        path.push_back(program);
        pid_t child = fork();
        if (child == 0) {
            if (setgid(user) != 0 || setuid(user) != 0)
                _exit(126);
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (access(path[i].c_str(), X_OK) != 0)
                    _exit(static_cast<int>(i + 1));
            }
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return program;
        int closed = WEXITSTATUS(status);
        return closed == 0 ? "" : closed <= int(path.size()) ? path[closed - 1] : program;
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void WriteControlIni(const std::string& text) {
        std::ofstream(windir_.File("control.ini")) << text;
    }

    // The settings of a saver protected by `password`, stored scrambled as the program
    // stores it, that clears the screen first.
    void WriteProtectedControlIni(const std::string& password) {
        char stored[64] = {};
        password.copy(stored, sizeof stored - 1);
        ConvertString(stored);
        WriteControlIni(std::string("[Screen Saver.Grallix]\nPWProtected=1\nClear=1\n") +
                        "[ScreenSaver]\nPassword=" + stored + "\n");
    }

    // Starts `grallix` with `arguments` on this server, with the variables of `environment`
    // (NAME=VALUE) set; its stderr goes to `errors`, emptied first, where one is named.
    void Start(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const std::string& errors = "") {
        std::vector<std::string> argv{binary_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::pair<std::string, std::string>> variables;
        for (const std::string& variable : environment) {
            std::size_t equals = variable.find('=');
            variables.emplace_back(variable.substr(0, equals),
                                   equals == std::string::npos ? "" : variable.substr(equals + 1));
        }
        if (!errors.empty())
            std::ofstream(errors, std::ios::trunc);
        pid_ = Spawn(argv, variables, errors);
        ASSERT_GT(pid_, 0);
    }

    // Starts a program with the platform's files in this test's directory (none of the
    // test's own W16_DRIVER, W16_DEBUG or XSCREENSAVER_WINDOW), the variables of
    // `environment` set and its stderr appended to `errors` where one is named, which
    // several programs may share; as `as`, another user, when given. It dies with the test.
    pid_t Spawn(const std::vector<std::string>& argv,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::string& errors, std::optional<uid_t> as = std::nullopt) {
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("WINDIR", windir_.path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", windir_.path().c_str(), 1);
            unsetenv("W16_DRIVER");
            unsetenv("W16_DEBUG");
            unsetenv("XSCREENSAVER_WINDOW");
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            if (!errors.empty())
                dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666), 2);
            if (as && (setgid(*as) != 0 || setuid(*as) != 0))
                _exit(126);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    // Starts `grallix /s` as the system starts a screen saver.
    void StartSaver(const std::string& errors = "") { Start({"/s"}, {}, errors); }

    // The exit status once the saver has ended within `limit`.
    std::optional<int> Exit(std::chrono::milliseconds limit) {
        std::optional<int> status = ExitStatus(pid_, limit);
        if (status)
            pid_ = -1;
        return status;
    }

    // What the monitor shows; also written into the build directory for people to see.
    w16::display::Picture Screenshot(const std::string& name) {
        return Keep(x_->Screenshot(), name);
    }
    // A picture of the monitor written as a screenshot is.
    static w16::display::Picture Keep(w16::display::Picture shot, const std::string& name) {
        w16::display::Screen screen(shot.width, shot.height, 0);
        std::copy(shot.pixels.begin(), shot.pixels.end(), screen.Pixels().begin());
        w16::display::WritePng(screen, w16test::PicturePath(name));
        return shot;
    }

    // The animal in `area` of the screen (all of it when empty), once it shows there; each
    // last look is written as `shot`. Nullopt when it never shows within 20 s.
    std::optional<AnimalSeen> WaitForTheAnimal(const std::string& shot, Box area = {}) {
        std::optional<AnimalSeen> animal;
        w16::display::Picture last;
        Eventually([&] { return (animal = FindAnimal(last = x_->Screenshot(), area)).has_value(); },
                   kAnimalShows);
        Keep(std::move(last), shot);
        return animal;
    }

    // Whether the animal, once seen as `seen`, walks on: it shows twice more, each time in
    // another place or pose (so the program has run its loop again in between), within
    // 20 s. `seen` becomes the last sight.
    bool WaitForTheWalkToGoOn(const std::string& shot, AnimalSeen& seen, Box area = {}) {
        w16::display::Picture last;
        bool walked = true;
        for (int step = 0; step < 2 && walked; ++step) {
            walked = Eventually(
                [&] {
                    auto animal = FindAnimal(last = x_->Screenshot(), area);
                    if (!animal || (animal->box == seen.box && animal->cell == seen.cell))
                        return false;
                    seen = *animal;
                    return true;
                },
                kAnimalShows);
        }
        Keep(std::move(last), shot);
        return walked;
    }

    std::unique_ptr<XServer> server_;
    TempDir windir_;
    std::string binary_;
    std::unique_ptr<XClient> x_;
    pid_t pid_ = -1;
};

}  // namespace w16test
