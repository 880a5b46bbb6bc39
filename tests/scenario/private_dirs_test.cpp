// The fallbacks in /tmp that another user can prepare: with HOME and XDG_RUNTIME_DIR
// unset, a saver takes its settings from the home the password database gives, and does
// not take a lock file in a /tmp/w16-<uid> that another user made. Needs root, to make
// the two users it runs as (and removes them).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "kernel/settings.h"
#include "task.h"
#include "scenario/password_scenario.h"

using namespace w16test;

namespace {

// A user made for the test with useradd and removed with it; unique to this process.
class TestUser {
  public:
    TestUser(const std::string& tag, const std::string& home) {
        name_ = "w16t" + std::to_string(getpid()) + tag;
        // useradd refuses while another process has the account files locked: try again.
        std::string add =
            "useradd -M -N -s /usr/sbin/nologin -d " + home + " " + name_ + " >/dev/null 2>&1";
        for (int i = 0; i < 50 && std::system(add.c_str()) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (passwd* pw = getpwnam(name_.c_str())) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
    }
    ~TestUser() {
        if (!made())
            return;
        std::string del = "userdel " + name_ + " >/dev/null 2>&1";
        for (int i = 0; i < 50 && std::system(del.c_str()) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool made() const { return uid_ != 0; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

  private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// A directory owned by `owner`, open to everyone: what another user leaves in /tmp for us.
void MakeOpenDirectory(const std::string& path, const TestUser& owner) {
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << path;
    ASSERT_EQ(chown(path.c_str(), owner.uid(), owner.gid()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
}

void WriteOwned(const std::string& path, const std::string& text, const TestUser& owner) {
    WriteFile(path, text);
    ASSERT_EQ(chown(path.c_str(), owner.uid(), owner.gid()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
}

TEST(PrivateDirectoriesTest, HostileFallbacksInTmpAreNeitherUsedNorObeyed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making the test's users (useradd) needs root";
    TempDir base;
    ASSERT_EQ(chmod(base.path().c_str(), 0711), 0);
    const std::string home = base.File("home");
    TestUser user("u", home), other("o", base.File("other"));
    ASSERT_TRUE(user.made() && other.made()) << "useradd failed";

    // The user's own settings: protected, with a password.
    std::filesystem::create_directories(home + "/.config/w16");
    WriteFile(home + "/.config/w16/control.ini", ProtectedIni("Walk9"));
    ASSERT_EQ(std::system(("chown -R " + std::to_string(user.uid()) + " " + home).c_str()), 0);

    // The other user's runtime directory for this user, with the lock file held.
    const std::string runtime = "/tmp/w16-" + std::to_string(user.uid());
    std::filesystem::remove_all(runtime);
    MakeOpenDirectory(runtime, other);
    WriteOwned(runtime + "/GRLX.lock", "", other);
    int held = open((runtime + "/GRLX.lock").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // Settings in /tmp/.config/w16 that switch the lock off, unless something is there
    // already (then it is left alone: it is not this user's either).
    std::string madeConfig;  // what to remove afterwards
    if (!std::filesystem::exists("/tmp/.config/w16")) {
        madeConfig = "/tmp/.config/w16";
        if (!std::filesystem::exists("/tmp/.config")) {
            madeConfig = "/tmp/.config";
            MakeOpenDirectory("/tmp/.config", other);
        }
        MakeOpenDirectory("/tmp/.config/w16", other);
        WriteOwned("/tmp/.config/w16/control.ini", "[Screen Saver.Grallix]\nPWProtected=0\n",
                   other);
    }

    const std::string trace = base.File("trace.txt"), errors = base.File("errors.txt");
    int status = RunInChild([&] {
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, STDERR_FILENO);
        close(fd);
        int traceFd = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        fchown(traceFd, user.uid(), user.gid());
        close(traceFd);
        if (setgroups(0, nullptr) != 0 || setgid(user.gid()) != 0 || setuid(user.uid()) != 0)
            _exit(90);
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "WINDIR"})
            unsetenv(name);
        setenv("W16_DRIVER", "headless", 1);
        setenv("W16_TRACE", trace.c_str(), 1);
        // A key opens the prompt of a protected saver; the password ends it.
        setenv("W16_INPUT", "wait 300; key Space; wait 100; type Walk9; key Enter; wait 300", 1);
        std::string warnings;
        w16::Settings settings = w16::Settings::FromEnvironment(&warnings);
        std::fputs(warnings.c_str(), stderr);
        _exit(w16::RunTask(settings, w16ApplicationModule, WINMAIN, {"/s"}));
    });
    close(held);
    std::string said = ReadFile(errors), traced = ReadFile(trace);
    std::filesystem::remove_all(runtime);
    if (!madeConfig.empty())
        std::filesystem::remove_all(madeConfig);

    EXPECT_EQ(status, 0) << said << traced;
    EXPECT_EQ(CountLines(traced, "dialog created \"<name of screensaver>\""), 1)
        << "the prompt of the user's own protected settings\n"
        << traced;
    EXPECT_NE(said.find("running without the instance lock"), std::string::npos) << said;
}

}  // namespace
