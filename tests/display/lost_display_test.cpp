// A lost X display (the server killed under a running program) ends the run with one line
// of the platform's own and 143, as SIGTERM does, on the SDL driver and on a host's
// window alike; never with Xlib's own message and status 1. Each run is a child, on an
// Xvfb server of its own that the test then ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "display/display.h"
#include "kernel/kernel_state.h"
#include "kernel/services.h"
#include "support/test_system.h"
#include "support/xvfb.h"
#include "system.h"
#include "task.h"

namespace {

using Clock = std::chrono::steady_clock;

int readyPipe = -1;  // the child says on it that its program runs

// A program that says it runs, then waits as USER's message loop does, until ended.
int WaitingWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char ready = 1;
    (void)!write(readyPipe, &ready, 1);
    auto* driver = w16::System::Current().display().driver();
    for (;;) {
        driver->Wait(w16::System::Current().kernel().clock().Millis() + 55);
        if (driver->Ended())
            throw w16::kernel::TaskEnded{driver->EndStatus()};
    }
}

TEST(LostDisplay, EndsTheRunWithOneLineAnd143) {
    struct Case {
        const char* name;
        const char* driver;
        const char* argument;
    };
    const Case cases[] = {
        {"a saver on the SDL driver", "sdl", "/s"},
        {"a configure dialog on the SDL driver", "sdl", "/c"},
        {"a run on the host's window", "", "-root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = std::make_unique<w16test::Xvfb>("640x480x24");
        if (!server->running() && w16test::Xvfb::MayBeMissing())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(server->running());
        w16test::TempDir dir;
        std::string saidPath = dir.File("said.txt");
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            readyPipe = pipes[1];
            std::freopen(saidPath.c_str(), "w", stderr);
            setenv("DISPLAY", server->display().c_str(), 1);
            w16::Settings settings = w16test::TestSettings(dir.path());
            settings.driver = c.driver;
            settings.xDisplay = server->display();
            const w16::kernel::ModuleImage module{.name = "LOST", .description = "SCRNSAVE : Test"};
            int status = w16::RunTask(settings, module, WaitingWinMain, {c.argument});
            std::fflush(stderr);
            _exit(status);
        }
        close(pipes[1]);
        char ready = 0;
        bool running = read(pipes[0], &ready, 1) == 1;
        close(pipes[0]);
        server.reset();  // the X server ends under the running program
        int status = 0;
        bool ended = false;
        for (auto until = Clock::now() + std::chrono::seconds(60);
             !ended && Clock::now() < until;) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        std::ifstream in(saidPath);
        std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(running) << said;
        ASSERT_TRUE(ended) << "the run went on without its display: " << said;
        ASSERT_TRUE(WIFEXITED(status)) << status << " " << said;
        EXPECT_EQ(WEXITSTATUS(status), 143) << said;
        EXPECT_NE(said.find("w16: the connection to the X display ':"), std::string::npos) << said;
        EXPECT_EQ(said.find("X connection to"), std::string::npos) << "Xlib's own: " << said;
        std::size_t first = said.find("w16: ");
        EXPECT_EQ(said.find("w16: ", first + 1), std::string::npos) << "one line: " << said;
    }
}

}  // namespace
