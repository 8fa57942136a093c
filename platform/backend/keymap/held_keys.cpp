// The keys held down, from each keyboard's presses and releases (see held_keys.h).
#include "held_keys.h"


namespace layer::keymap {
namespace {

bool Has(const KeySet& keys, int code) {
    return (keys[static_cast<std::size_t>(code / 8)] >> (code % 8)) & 1;
}

void Set(KeySet& keys, int code, bool down) {
    auto& byte = keys[static_cast<std::size_t>(code / 8)];
    const auto bit = static_cast<std::uint8_t>(1u << (code % 8));
    byte = down ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

bool Valid(int code) { return code > 0 && code < kKeycodes; }

KeySet* Find(HeldKeys& held, int keyboard) {
    for (auto& [number, keys] : held.keyboards) {
        if (number == keyboard) return &keys;
    }
    return nullptr;
}

}  // namespace

void Press(HeldKeys& held, int keyboard, int keycode) {
    if (!Valid(keycode)) return;
    KeySet* keys = Find(held, keyboard);
    if (!keys) keys = &held.keyboards.emplace_back(keyboard, KeySet{}).second;
    Set(*keys, keycode, true);
}

void Release(HeldKeys& held, int keyboard, int keycode) {
    if (!Valid(keycode)) return;
    KeySet* keys = Find(held, keyboard);
    const bool known = keys && Has(*keys, keycode);
    if (known) Set(*keys, keycode, false);
    if (Has(held.unplaced, keycode)) {
        Set(held.unplaced, keycode, false);
        held.outOfStep = true;
    } else if (!known) {
        held.outOfStep = true;
    }
}

void Remove(HeldKeys& held, int keyboard) {
    std::erase_if(held.keyboards, [keyboard](const auto& entry) { return entry.first == keyboard; });
    held.outOfStep = true;
}

void Resync(HeldKeys& held, const KeySet& down) {
    KeySet placed{};
    for (auto& entry : held.keyboards) {
        for (std::size_t i = 0; i < down.size(); ++i) {
            entry.second[i] &= down[i];
            placed[i] |= entry.second[i];
        }
    }
    for (std::size_t i = 0; i < down.size(); ++i) held.unplaced[i] = static_cast<std::uint8_t>(down[i] & ~placed[i]);
    held.outOfStep = false;
}

KeySet Down(const HeldKeys& held) {
    KeySet down = held.unplaced;
    for (const auto& entry : held.keyboards) {
        for (std::size_t i = 0; i < down.size(); ++i) down[i] |= entry.second[i];
    }
    return down;
}

}  // namespace layer::keymap
