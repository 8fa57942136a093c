// The scenario runner itself: a failed assertion in the child fails the
// scenario however the child ends, and a child without one reports its status.
#include "headless.h"
#include "layer_hooks.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

struct Ending {
    const char* name;
    void (*body)();
    int status;
};

constexpr const char kMeant[] = "a failure the scenario self-test makes on purpose";

// Closes the game at its third tick, after an assertion failed in the second.
void FailInATickThenClose() {
    layer::testing::OnTick([](int tick) {
        if (tick == 2) ADD_FAILURE() << kMeant;
        if (tick == 3) layer::testing::RequestClose();
    });
    ASSERT_EQ(chdir(KESTRAVON_ASSETS_DIR), 0);
    layer::testing::RunProgram();
}

constexpr Ending kEndings[] = {
    {"fails, then returns", [] { ADD_FAILURE() << kMeant; }, 101},
    {"fails in a tick, then WinMain returns 0", FailInATickThenClose, 101},
    {"fails, then calls _exit(0)", [] { ADD_FAILURE() << kMeant; _exit(0); }, 101},
    {"fails, then is killed", [] { ADD_FAILURE() << kMeant; kill(getpid(), SIGKILL); }, 101},
    {"passes and returns", [] {}, 0},
    {"passes, then calls _exit(3)", [] { _exit(3); }, 3},
    {"passes, then is killed", [] { kill(getpid(), SIGKILL); }, 137},
};

TEST(Scenario, AFailureInTheChildFailsItHoweverTheChildEnds) {
    for (const Ending& ending : kEndings) {
        EXPECT_EQ(kestravon_test::RunScenario(ending.body), ending.status) << ending.name;
    }
}

}  // namespace
