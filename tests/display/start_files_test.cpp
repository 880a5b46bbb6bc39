// What a start reads on the user's word (the input script, the desktop picture) is opened
// without blocking and taken only as a regular file: a FIFO, a directory or a device stops
// the start at once with 2 and a line naming the file and what stands there. SIGTERM ends a
// start that waits on anything else (a display that never answers) at once.
// Each start runs in a child, so that a start that hangs fails the test instead of it.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "support/test_system.h"
#include "task.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

int Return0(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

struct Ended {
    bool finished = false;  // false: still running at the deadline, then killed
    bool exited = false;    // false: ended by a signal
    int status = -1;        // the exit status, or minus the signal that ended it
    std::string said;       // its stderr
};

// Runs a start in a child, its stderr into a file; `meanwhile` runs in the parent with the
// child's pid. Waits for the child's end until the deadline.
Ended RunChild(const w16::Settings& settings, const std::string& saidPath,
               const std::function<void(pid_t)>& meanwhile = {}) {
    pid_t child = fork();
    if (child == 0) {
        std::freopen(saidPath.c_str(), "w", stderr);
        const w16::kernel::ModuleImage module{.name = "FILES", .description = "SCRNSAVE : Test"};
        int status = w16::RunTask(settings, module, Return0, {"/s"});
        std::fflush(stderr);
        _exit(status);
    }
    Ended ended;
    if (child < 0)
        return ended;
    if (meanwhile)
        meanwhile(child);
    int status = 0;
    for (auto until = Clock::now() + kDeadline; Clock::now() < until;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended.finished = true;
            ended.exited = WIFEXITED(status);
            ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended.finished) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::ifstream in(saidPath);
    ended.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ended;
}

TEST(StartFiles, WhatIsNoRegularFileStopsTheStartAtOnceNamingIt) {
    struct Stands {
        const char* name;
        std::function<std::string(const w16test::TempDir&)> make;  // the path
        const char* said;
    };
    const Stands stands[] = {
        {"a FIFO",
         [](const w16test::TempDir& dir) {
             mkfifo(dir.File("fifo").c_str(), 0600);
             return dir.File("fifo");
         },
         "a FIFO, not a regular file"},
        {"a directory", [](const w16test::TempDir& dir) { return dir.path(); },
         "a directory, not a regular file"},
        {"a device", [](const w16test::TempDir&) { return std::string("/dev/zero"); },
         "a device, not a regular file"},
    };
    struct Reader {
        const char* name;
        void (*use)(w16::Settings&, const std::string& path);
        bool saysWhy;  // the desktop's line says only that it is no readable picture
    };
    const Reader readers[] = {
        {"W16_INPUT=@FILE", [](w16::Settings& s, const std::string& path) { s.input = "@" + path; },
         true},
        {"W16_DESKTOP", [](w16::Settings& s, const std::string& path) { s.desktop = path; }, false},
    };
    for (const Reader& reader : readers) {
        for (const Stands& what : stands) {
            SCOPED_TRACE(std::string(reader.name) + " naming " + what.name);
            w16test::TempDir dir;
            w16::Settings settings = w16test::TestSettings(dir.path());
            std::string path = what.make(dir);
            reader.use(settings, path);
            Ended ended = RunChild(settings, dir.File("said.txt"));
            ASSERT_TRUE(ended.exited) << "the start hung or was killed: " << ended.status;
            EXPECT_EQ(ended.status, 2);
            EXPECT_NE(ended.said.find("'" + path + "'"), std::string::npos) << ended.said;
            if (reader.saysWhy) {
                EXPECT_NE(ended.said.find(what.said), std::string::npos) << ended.said;
            }
        }
    }
}

// An X server that takes the connection and never answers: the start waits in the
// display's opening, where only SIGTERM can end it.
class SilentXServer {
  public:
    SilentXServer() {
        for (number_ = 700; number_ < 800; ++number_) {
            fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Xlib tries the abstract name first on Linux.
            int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                       "/tmp/.X11-unix/X%d", number_);
            socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 8) == 0)
                return;
            close(fd_);
            fd_ = -1;
        }
    }
    ~SilentXServer() {
        if (fd_ >= 0)
            close(fd_);
    }
    SilentXServer(const SilentXServer&) = delete;
    SilentXServer& operator=(const SilentXServer&) = delete;

    bool listening() const { return fd_ >= 0; }
    std::string display() const { return ":" + std::to_string(number_); }
    // Waits until a client has connected.
    bool Accept() {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0)
            return false;
        clients_.push_back(client);
        return true;
    }

  private:
    int number_ = 0;
    int fd_ = -1;
    std::vector<int> clients_;  // held open, never answered; closed with the test process
};

TEST(StartFiles, SigtermEndsAStartThatWaitsOnTheDisplayWith143) {
    SilentXServer server;
    ASSERT_TRUE(server.listening());
    w16test::TempDir dir;
    w16::Settings settings = w16test::TestSettings(dir.path());
    settings.driver = "sdl";
    settings.xDisplay = server.display();
    const char* before = std::getenv("DISPLAY");
    std::string saved = before ? before : "";
    setenv("DISPLAY", settings.xDisplay.c_str(), 1);
    Ended ended = RunChild(settings, dir.File("said.txt"), [&](pid_t child) {
        ASSERT_TRUE(server.Accept());
        kill(child, SIGTERM);
    });
    if (before)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_TRUE(ended.finished) << "the start did not end: " << ended.said;
    // It dies by the signal, as a run that SIGTERM ends does.
    EXPECT_FALSE(ended.exited);
    EXPECT_EQ(ended.status, -SIGTERM) << ended.said;
}

}  // namespace
