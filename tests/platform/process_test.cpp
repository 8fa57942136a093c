// The process around WinMain: its result becomes the exit code, after static
// destructors have run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(Process, WinMainsResultIsTheExitCode) {
    for (const char* code : {"0", "3", "255"}) {
        const std::string command = std::string("'") + KESTRAVON_EXIT_PROGRAM + "' " + code;
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        char said[64] = {};
        const std::size_t length = std::fread(said, 1, sizeof said - 1, out);
        const int status = pclose(out);
        ASSERT_TRUE(WIFEXITED(status)) << code;
        EXPECT_EQ(WEXITSTATUS(status), std::stoi(code));
        EXPECT_EQ(std::string(said, length), "destroyed\n") << code;
    }
}

// A library beside the layer that still uses fontconfig's configuration and
// caches at exit, as SDL's Wayland decorations do, keeps them: the exit is
// WinMain's 0, never an abort.
TEST(Process, TheExitLeavesFontconfigToOthersThatStillUseIt) {
    const std::string command = std::string("'") + KESTRAVON_FONTCONFIG_USER_PROGRAM + "' 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char said[512] = {};
    const std::size_t length = std::fread(said, 1, sizeof said - 1, out);
    const int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << std::string(said, length);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::string(said, length), "");
}

}  // namespace
