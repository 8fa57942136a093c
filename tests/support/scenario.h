// Runs one whole-program scenario in a child process of its own, since the
// game's globals exist once a process. The child's test failures are printed by
// the child and turn into its exit status.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kestravon_test {

// Exit statuses of a child that found a fault itself.
constexpr int kChildFailed = 101;

// Runs body in a fresh process and returns how that process ended: its exit code,
// or 128 plus the signal that ended it. body normally ends with
// layer::testing::RunProgram(), whose exit code is WinMain's result.
inline int RunScenario(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::atexit([] {
            if (::testing::Test::HasFailure()) _exit(kChildFailed);
        });
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? kChildFailed : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Registers a check to run once WinMain has returned, before static destructors.
inline void AfterWinMain(void (*check)()) { std::atexit(check); }

}  // namespace kestravon_test
