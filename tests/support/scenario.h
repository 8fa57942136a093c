// Runs one whole-program scenario in a child process of its own, since the
// game's globals exist once a process. The child's test failures are printed by
// the child and counted, as they happen, where the parent reads them.
#pragma once

#include "layer_hooks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kestravon_test {

// The status of a child in which a test assertion failed.
constexpr int kChildFailed = 101;

// Counts the failed assertions of the child into memory it shares with the parent.
class FailureCounter : public ::testing::EmptyTestEventListener {
public:
    explicit FailureCounter(int* failures) : failures_(failures) {}
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed()) ++*failures_;
    }

private:
    int* failures_;
};

// Runs body in a fresh process and returns how that process ended:
// kChildFailed when an assertion failed in it, whether it then returned,
// exited through std::exit or _exit or was killed; otherwise its exit code, or
// 128 plus the signal that ended it. body normally ends with
// layer::testing::RunProgram(), whose exit code is WinMain's result.
inline int RunScenario(const std::function<void()>& body) {
    void* shared = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return -1;
    int* failures = static_cast<int*>(shared);
    *failures = 0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailureCounter(failures));
        body();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    const int failed = *failures;
    munmap(shared, sizeof(int));
    if (!waited) return -1;
    if (failed) return kChildFailed;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Registers a check to run once WinMain has returned, before static destructors.
inline void AfterWinMain(void (*check)()) { std::atexit(check); }

}  // namespace kestravon_test
