// Running a piece of a test in a forked child process.
//
// The program's static variables are set once per process load, so every case that runs
// the shell or the saver window runs in a child of its own. GoogleTest failures inside
// the child are printed there as they happen and make the child exit with 1; the parent
// gets the child's exit status (128 + the signal number when it was killed).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace w16test {

inline int RunInChild(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace w16test
