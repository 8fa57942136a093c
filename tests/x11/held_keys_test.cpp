// The keys held down as kept from scripted reports of presses and releases on
// several keyboards, with reads of the whole state between them.
#include "held_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using layer::keymap::HeldKeys;
using layer::keymap::KeySet;

// The core master keyboard, as XInput 2 numbers it, and a second master.
constexpr int kCore = 3;
constexpr int kSecond = 9;

struct Step {
    enum class Kind { Press, Release, Remove, Read } kind;
    int master = kCore;
    int keyboard = 0;       // the device pressing or releasing, or removed
    std::vector<int> keys;  // the keycode pressed or released, or those a read finds down
};

Step Press(int keyboard, int keycode) { return {Step::Kind::Press, kCore, keyboard, {keycode}}; }
Step Release(int keyboard, int keycode) { return {Step::Kind::Release, kCore, keyboard, {keycode}}; }
Step PressOnSecond(int keyboard, int keycode) { return {Step::Kind::Press, kSecond, keyboard, {keycode}}; }
Step Remove(int device) { return {Step::Kind::Remove, kCore, device, {}}; }
// A read of the core master's keys.
Step Read(std::vector<int> down) { return {Step::Kind::Read, kCore, 0, std::move(down)}; }

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> down;  // the keycodes down at the end
    bool outOfStep;         // whether a read is due at the end
};

KeySet SetOf(const std::vector<int>& codes) {
    KeySet keys{};
    for (int code : codes) keys[static_cast<std::size_t>(code / 8)] |= static_cast<std::uint8_t>(1u << (code % 8));
    return keys;
}

std::vector<int> CodesOf(const KeySet& keys) {
    std::vector<int> codes;
    for (int code = 0; code < layer::keymap::kKeycodes; ++code) {
        if ((keys[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1) codes.push_back(code);
    }
    return codes;
}

// Keyboards 5 and 6 are keyboards of the core master (5 is XTEST's on Xvfb),
// 11 one of the second master; keycode 28 is T on the evdev model, 32 is O.
const Case kCases[] = {
    {"nothing read yet", {}, {}, true},
    {"a press", {Read({}), Press(5, 28)}, {28}, false},
    {"a press and its release", {Read({}), Press(5, 28), Release(5, 28)}, {}, false},
    // A tap between two polls: the poll after it sees the key up, as a read of the keymap did.
    {"a tap that starts and ends between two polls", {Read({}), Press(5, 28), Release(5, 28), Press(5, 32)}, {32},
     false},
    {"a repeated press of a held key, then one release", {Read({}), Press(5, 28), Press(5, 28), Release(5, 28)}, {},
     false},
    {"two keyboards hold one key, one releases", {Read({}), Press(5, 28), Press(6, 28), Release(5, 28)}, {28}, false},
    {"two keyboards hold one key, both release",
     {Read({}), Press(5, 28), Press(6, 28), Release(6, 28), Release(5, 28)}, {}, false},
    {"a keyboard removed while it holds a key", {Read({}), Press(5, 28), Press(6, 32), Remove(5)}, {32}, true},
    {"a removed keyboard's key read as still held by another", {Read({}), Press(5, 28), Remove(5), Read({28})}, {28},
     false},
    {"a key down at the read", {Read({28})}, {28}, false},
    // Another keyboard may hold it still: only a read can tell.
    {"a key down at the read, released", {Read({28}), Release(5, 28)}, {}, true},
    {"a key down at the read, pressed and released by a keyboard", {Read({28}), Press(6, 28), Release(6, 28)}, {},
     true},
    {"a release never pressed", {Read({}), Release(5, 28)}, {}, true},
    {"a read after missed reports", {Press(5, 28), Press(5, 32), Read({32})}, {32}, false},
    // The read keeps the keyboard of a key it finds still down, so its release asks for nothing.
    {"a held key read again, then released", {Read({}), Press(5, 28), Read({28}), Release(5, 28)}, {}, false},
    // XQueryKeymap answers for the core master alone.
    {"a read leaves the keys of another master's keyboard", {Read({}), PressOnSecond(11, 28), Read({})}, {28}, false},
    {"a master removed with its keyboard holding a key", {Read({}), PressOnSecond(11, 28), Press(5, 32), Remove(kSecond)},
     {32}, true},
    {"keycodes outside the keymap", {Read({}), Press(5, 0), Press(5, 256), Release(5, -1)}, {}, false},
};

class HeldKeysTest : public ::testing::TestWithParam<Case> {};

TEST_P(HeldKeysTest, KeepsTheKeysDown) {
    HeldKeys held;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
            case Step::Kind::Press: layer::keymap::Press(held, step.master, step.keyboard, step.keys[0]); break;
            case Step::Kind::Release: layer::keymap::Release(held, step.master, step.keyboard, step.keys[0]); break;
            case Step::Kind::Remove: layer::keymap::Remove(held, step.keyboard); break;
            case Step::Kind::Read: layer::keymap::Resync(held, step.master, SetOf(step.keys)); break;
        }
    }
    EXPECT_EQ(CodesOf(layer::keymap::Down(held)), GetParam().down);
    EXPECT_EQ(held.outOfStep, GetParam().outOfStep);
}

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Reports, HeldKeysTest, ::testing::ValuesIn(kCases), NameOf);

}  // namespace
