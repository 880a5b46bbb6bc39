// Starting, ending and reaping the hosted runs that walk on the other monitors.
#include "display/x11/monitor_walks.h"

#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace w16::display {
namespace {

// How long an ended run may take to go before it is killed: a hosted run ends at once on
// SIGTERM, so this is only for one that hangs.
constexpr auto kEndLimit = std::chrono::seconds(2);

// The saver's environment for a walk, less the saver's own output files: a walk writes no
// event trace and no snapshot, which would write over the saver's.
std::vector<std::string> WalkEnvironment() {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "W16_TRACE=", 10) != 0 &&
            std::strncmp(*variable, "W16_SNAPSHOT=", 13) != 0)
            environment.emplace_back(*variable);
    }
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec only async-signal-safe calls are made: the saver's
// other threads (SDL's) may hold any lock.
[[noreturn]] void RunWalk(pid_t saver, char** argv, char** envp) {
    // The walk ends when the saver dies, however it dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != saver)
        _exit(0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nothing of the saver's (its X connection, its instance lock) goes with the walk.
    close_range(3, ~0U, 0);
    execve("/proc/self/exe", argv, envp);
    _exit(127);
}

}  // namespace

MonitorWalks::~MonitorWalks() {
    EndAll();
}

void MonitorWalks::EndAll() {
    Reap(std::move(walks_));
    walks_.clear();
}

void MonitorWalks::Start(unsigned long window, bool black) {
    if (std::any_of(walks_.begin(), walks_.end(),
                    [&](const Walk& walk) { return walk.window == window; }))
        return;
    char id[24];
    std::snprintf(id, sizeof id, "%#lx", window);
    std::vector<std::string> arguments{program_invocation_name, "-window-id", id,
                                       black ? "-clear" : "-no-clear"};
    std::vector<std::string> environment = WalkEnvironment();
    std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
    pid_t saver = getpid();
    pid_t pid = fork();
    if (pid == 0)
        RunWalk(saver, argv.data(), envp.data());
    if (pid < 0) {
        std::fprintf(stderr, "w16: cannot start the walk on another monitor: %s\n",
                     std::strerror(errno));
        return;
    }
    walks_.push_back(Walk{window, pid});
}

void MonitorWalks::End(unsigned long window) {
    auto ending = std::partition(walks_.begin(), walks_.end(),
                                 [&](const Walk& walk) { return walk.window != window; });
    Reap(std::vector<Walk>(ending, walks_.end()));
    walks_.erase(ending, walks_.end());
}

void MonitorWalks::ReapEnded() {
    std::erase_if(walks_,
                  [](const Walk& walk) { return waitpid(walk.pid, nullptr, WNOHANG) != 0; });
}

// Ends every run of `ending` together and waits for each; one still there at the limit
// is killed.
void MonitorWalks::Reap(std::vector<Walk> ending) {
    for (const Walk& walk : ending) kill(walk.pid, SIGTERM);
    auto limit = std::chrono::steady_clock::now() + kEndLimit;
    for (const Walk& walk : ending) {
        while (waitpid(walk.pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= limit) {
                kill(walk.pid, SIGKILL);
                waitpid(walk.pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

}  // namespace w16::display
