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

HeldKeys::Keyboard* Find(HeldKeys& held, int device) {
    for (auto& keyboard : held.keyboards) {
        if (keyboard.device == device) return &keyboard;
    }
    return nullptr;
}

}  // namespace

void Press(HeldKeys& held, int master, int device, int keycode) {
    if (!Valid(keycode)) return;
    HeldKeys::Keyboard* keyboard = Find(held, device);
    if (!keyboard) keyboard = &held.keyboards.emplace_back(HeldKeys::Keyboard{master, device, {}});
    keyboard->master = master;
    Set(keyboard->keys, keycode, true);
}

void Release(HeldKeys& held, int master, int device, int keycode) {
    if (!Valid(keycode)) return;
    HeldKeys::Keyboard* keyboard = Find(held, device);
    const bool known = keyboard && Has(keyboard->keys, keycode);
    if (known) Set(keyboard->keys, keycode, false);
    if (keyboard) keyboard->master = master;
    if (Has(held.unplaced, keycode)) {
        Set(held.unplaced, keycode, false);
        held.outOfStep = true;
    } else if (!known) {
        held.outOfStep = true;
    }
}

void Remove(HeldKeys& held, int device) {
    std::erase_if(held.keyboards, [device](const HeldKeys::Keyboard& keyboard) {
        return keyboard.device == device || keyboard.master == device;
    });
    held.outOfStep = true;
}

void Resync(HeldKeys& held, int master, const KeySet& down) {
    KeySet placed{};
    for (auto& keyboard : held.keyboards) {
        if (keyboard.master != master) continue;
        for (std::size_t i = 0; i < down.size(); ++i) {
            keyboard.keys[i] &= down[i];
            placed[i] |= keyboard.keys[i];
        }
    }
    for (std::size_t i = 0; i < down.size(); ++i) held.unplaced[i] = static_cast<std::uint8_t>(down[i] & ~placed[i]);
    held.outOfStep = false;
}

KeySet Down(const HeldKeys& held) {
    KeySet down = held.unplaced;
    for (const auto& keyboard : held.keyboards) {
        for (std::size_t i = 0; i < down.size(); ++i) down[i] |= keyboard.keys[i];
    }
    return down;
}

}  // namespace layer::keymap
