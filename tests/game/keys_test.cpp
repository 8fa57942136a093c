// Key press polling: the arming table, driven through the headless key state.
#include "headless.h"
#include "input/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using layer::testing::OnKeyPoll;
using layer::testing::PressKey;
using layer::testing::ReleaseKey;

constexpr int kKey = 'T';

class CheckKeyTest : public ::testing::Test {
protected:
    // Every key starts unarmed, as at program start.
    void SetUp() override { std::memset(g_keyReleased, 0, sizeof g_keyReleased); }
    void TearDown() override {
        OnKeyPoll(nullptr);
        layer::testing::ReleaseAllKeys();
    }
};

TEST_F(CheckKeyTest, StateTable) {
    struct Case {
        bool down;
        std::uint8_t held;
        std::uint8_t before;
        bool result;
        std::uint8_t after;
    };
    const Case cases[] = {
        {false, 0, 0, false, 1},    {false, 0, 1, false, 1},   {false, 1, 0, false, 1},
        {false, 0xFF, 1, false, 1}, {true, 1, 0, true, 0},     {true, 1, 1, true, 1},
        {true, 0x80, 0, true, 0},   {true, 0, 0, false, 0},    {true, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.down ? "down" : "up") << ", held " << int{c.held}
                                          << ", entry " << int{c.before});
        c.down ? PressKey(kKey) : ReleaseKey(kKey);
        g_keyReleased[kKey] = c.before;
        EXPECT_EQ(CheckKey(kKey, c.held), c.result);
        EXPECT_EQ(g_keyReleased[kKey], c.after);
    }
}

// A script of key changes and polls, with the answer each poll must give.
struct Step {
    enum Kind { Press, Release, Edge, Held } kind;
    int key = kKey;
    bool want = false;
};
constexpr Step Down(int key = kKey) { return {Step::Press, key}; }
constexpr Step Up(int key = kKey) { return {Step::Release, key}; }
constexpr Step Edge(bool want, int key = kKey) { return {Step::Edge, key, want}; }
constexpr Step Held(bool want, int key = kKey) { return {Step::Held, key, want}; }

TEST_F(CheckKeyTest, Sequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"down at its first poll counts only after a poll sees it up",
         {Down(), Edge(false), Edge(false), Up(), Edge(false), Down(), Edge(true)}},
        {"a press counts once however long it is held",
         {Up(), Edge(false), Down(), Edge(true), Edge(false), Edge(false), Up(), Edge(false), Down(),
          Edge(true)}},
        {"a release and a new press between two polls go unseen",
         {Up(), Edge(false), Down(), Edge(true), Up(), Down(), Edge(false)}},
        {"a tap between two polls goes unseen", {Up(), Edge(false), Down(), Up(), Edge(false)}},
        {"seen up, then pressed many times unpolled: the next poll counts",
         {Up(), Edge(false), Down(), Up(), Down(), Up(), Down(), Edge(true)}},
        {"held mode arms and never disarms",
         {Up(), Held(false), Down(), Held(true), Held(true), Edge(true), Edge(false), Held(true)}},
        {"held mode does not arm a key that is down", {Down(), Held(true), Edge(false)}},
        {"each key has its own entry",
         {Up('A'), Edge(false, 'A'), Down('A'), Down('B'), Edge(false, 'B'), Edge(true, 'A')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(g_keyReleased, 0, sizeof g_keyReleased);
        layer::testing::ReleaseAllKeys();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.kind) {
                case Step::Press: PressKey(step.key); break;
                case Step::Release: ReleaseKey(step.key); break;
                case Step::Edge: EXPECT_EQ(CheckKey(step.key, 0), step.want) << "step " << i; break;
                case Step::Held: EXPECT_EQ(CheckKey(step.key, 1), step.want) << "step " << i; break;
            }
        }
    }
}

TEST_F(CheckKeyTest, EachPollReadsTheKeyStateOnceAtTheMomentOfTheCall) {
    std::vector<int> reads;
    OnKeyPoll([&](int key) { reads.push_back(key); });
    ReleaseKey(VK_SPACE);
    CheckKey(VK_SPACE, 0);
    PressKey(VK_SPACE);
    CheckKey(VK_SPACE, 1);
    CheckKey(VK_SPACE, 0);
    EXPECT_EQ(reads, (std::vector<int>{VK_SPACE, VK_SPACE, VK_SPACE}));

    // Two polls in one tick: the key goes down between them, and the second sees it.
    std::memset(g_keyReleased, 0, sizeof g_keyReleased);
    ReleaseKey(VK_SPACE);
    int poll = 0;
    OnKeyPoll([&](int key) {
        if (++poll == 2) PressKey(key);
    });
    EXPECT_FALSE(CheckKey(VK_SPACE, 0));
    EXPECT_TRUE(CheckKey(VK_SPACE, 0));
    EXPECT_FALSE(CheckKey(VK_SPACE, 0)) << "a third poll in the same tick";
}

TEST_F(CheckKeyTest, CodesOutsideTheTableReadAsNotPressedAndTouchNothing) {
    for (int key = 0; key < 256; ++key) PressKey(key);
    std::array<std::uint8_t, 256> before;
    for (int key = 0; key < 256; ++key) before[key] = static_cast<std::uint8_t>(key & 1);
    std::copy(before.begin(), before.end(), g_keyReleased);
    for (int key : {-1, 256, 'T' + 256, 0x10000, -256}) {
        for (std::uint8_t held : {0, 1}) {
            EXPECT_FALSE(CheckKey(key, held)) << key << " held " << int{held};
        }
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_keyReleased));
}

}  // namespace
