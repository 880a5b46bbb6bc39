// The real `grallix` ended by a signal, as a host or a terminal ends it: it gives the display
// back and then dies by that signal, so that its parent sees the signal, a shell's $? is
// 128 + its number, and XScreenSaver, which ends its hacks with SIGTERM, logs nothing
// abnormal.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/saver_run.h"
#include "support/text_file.h"

namespace {

using namespace std::chrono_literals;
using w16test::Eventually;
constexpr auto ReadFile = w16test::ReadTextFile;

// The raw wait status of a child once it has ended within `limit`.
std::optional<int> WaitStatus(pid_t pid, std::chrono::milliseconds limit) {
    std::optional<int> status;
    Eventually(
        [&] {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                status = raw;
            return status.has_value();
        },
        limit);
    return status;
}

class EndedBySignal : public w16test::SaverOnXvfb {
  protected:
    EndedBySignal() : SaverOnXvfb(std::make_unique<w16test::Xvfb>("1024x768x24")) {}

    // The saver is up once its window shows.
    void StartSaverAndWait(const std::vector<std::string>& environment = {}) {
        Start({"/s"}, environment, windir_.File("stderr"));
        ASSERT_NE(x_->FindWindow(w16test::kSaverTitle, 10s), 0u)
            << ReadFile(windir_.File("stderr"));
    }
};

// Each signal a host or a terminal ends a program with: the run ends in order (its snapshot
// at exit written) and the parent sees the signal itself.
TEST_F(EndedBySignal, TheProcessDiesByTheSignalAfterGivingTheDisplayBack) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::string snapshot = windir_.File("exit.png");
        unlink(snapshot.c_str());
        StartSaverAndWait({"W16_SNAPSHOT=" + snapshot});
        kill(pid_, signal);
        std::optional<int> status = WaitStatus(pid_, 5s);
        ASSERT_TRUE(status) << "the saver ends";
        pid_ = -1;
        EXPECT_TRUE(WIFSIGNALED(*status)) << "exited with " << WEXITSTATUS(*status);
        EXPECT_EQ(WTERMSIG(*status), signal);
        EXPECT_EQ(access(snapshot.c_str(), R_OK), 0) << "the run ended in order first";
        EXPECT_TRUE(Eventually([&] { return x_->ShownTopLevels().empty(); }, 5s))
            << "no window of the saver's stays";
    }
}

// The documented status: a shell that ran it reports 143 after SIGTERM.
TEST_F(EndedBySignal, AShellSeesStatus143AfterSigterm) {
    std::string script = windir_.File("run.sh");
    std::ofstream(script) << "#!/bin/sh\n\"" << binary_ << "\" /s\necho $? > \""
                          << windir_.File("status") << "\"\n";
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    binary_ = script;
    Start({});
    ASSERT_NE(x_->FindWindow(w16test::kSaverTitle, 10s), 0u);
    // The saver is the shell's one child.
    std::string children =
        "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
    pid_t saver = std::atoi(ReadFile(children).c_str());
    ASSERT_GT(saver, 0);
    kill(saver, SIGTERM);
    ASSERT_TRUE(Exit(5s));
    EXPECT_EQ(ReadFile(windir_.File("status")), "143\n");
}

// XScreenSaver ends its hack with SIGTERM at every deactivation and logs a hack that exits
// with a status of its own as having exited abnormally.
TEST_F(EndedBySignal, XScreenSaverLogsNothingAbnormalAfterADeactivation) {
    std::ofstream(windir_.File("control.ini")) << "[Screen Saver.Grallix]\nClear=1\n";
    std::optional<uid_t> as = ConfigureXScreenSaver();
    ASSERT_FALSE(HasFailure());
    std::string log = windir_.File("xscreensaver.log");
    // Runs an XScreenSaver program as the daemon's user, with this test's home.
    auto run = [&](const std::vector<std::string>& argv) {
        return Spawn(argv, {{"HOME", windir_.path()}}, log, as);
    };
    // The daemon is ended with the test (SaverOnXvfb's TearDown).
    pid_ = run({"xscreensaver", "-no-splash", "-verbose"});
    ASSERT_GT(pid_, 0);
    auto command = [&](const char* what) {
        std::optional<int> status = WaitStatus(run({"xscreensaver-command", what}), 5s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    };
    ASSERT_TRUE(Eventually([&] { return command("-activate"); }, 10s)) << ReadFile(log);
    ASSERT_TRUE(Eventually([&] { return ReadFile(log).find("forked") != std::string::npos; }, 10s))
        << ReadFile(log);
    // A cycle ends the hack as a deactivation does, with SIGTERM, but the daemon's process
    // that ran it lives on to reap it and say how it ended.
    ASSERT_TRUE(command("-cycle"));
    auto reaped = [&] { return ReadFile(log).find("child pid") != std::string::npos; };
    ASSERT_TRUE(Eventually(reaped, 10s)) << ReadFile(log);
    std::string said = ReadFile(log);
    EXPECT_EQ(said.find("exited abnormally"), std::string::npos) << said;
    EXPECT_NE(said.find("with SIGTERM"), std::string::npos) << said;
    EXPECT_TRUE(command("-deactivate"));
}

}  // namespace
