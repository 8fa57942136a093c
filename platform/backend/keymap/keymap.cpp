// The letter and digit keys of a keyboard, from its keysyms (see keymap.h).
#include "keymap.h"

namespace layer::keymap {
namespace {

// The place in the table of the letter or digit a keysym gives, or -1. The
// keysyms of the capitals A to Z are those of the small letters less 0x20, as
// their Latin-1 codes are.
int PlaceOf(std::uint32_t keysym) {
    const std::uint32_t small = keysym >= 0x41 && keysym <= 0x5A ? keysym + 0x20 : keysym;
    for (std::size_t i = 0; i < keys::kKeys.size(); ++i) {
        if (Mapped(keys::kKeys[i]) && keys::kKeys[i].keysym == small) return static_cast<int>(i);
    }
    return -1;
}

void Add(KeySet& keys, int code) {
    keys[static_cast<std::size_t>(code / 8)] |= static_cast<std::uint8_t>(1u << (code % 8));
}

}  // namespace

bool Mapped(const keys::Key& key) {
    return (key.virtualKey >= 'A' && key.virtualKey <= 'Z') || (key.virtualKey >= '0' && key.virtualKey <= '9');
}

Letters Map(const Keyboard& keyboard) {
    Letters letters{};
    std::array<bool, keys::kKeys.size()> given{};
    std::array<bool, kKeycodes> givesOne{};
    for (int code = 0; code < kKeycodes; ++code) {
        const auto& groups = keyboard.keys[static_cast<std::size_t>(code)];
        if (groups.empty()) continue;
        const int count = static_cast<int>(groups.size());
        const int group = ((keyboard.group % count) + count) % count;
        for (const std::uint32_t keysym : groups[static_cast<std::size_t>(group)]) {
            const int place = PlaceOf(keysym);
            if (place < 0) continue;
            Add(letters[static_cast<std::size_t>(place)], code);
            given[static_cast<std::size_t>(place)] = true;
            givesOne[static_cast<std::size_t>(code)] = true;
        }
    }
    for (std::size_t place = 0; place < keys::kKeys.size(); ++place) {
        const int code = keyboard.usKeycodes[place];
        if (!Mapped(keys::kKeys[place]) || given[place] || code == 0 || givesOne[static_cast<std::size_t>(code)]) {
            continue;
        }
        Add(letters[place], code);
    }
    return letters;
}

const KeySet& KeysOf(const Letters& letters, const keys::Key& key) {
    return letters[static_cast<std::size_t>(&key - keys::kKeys.data())];
}

bool AnyDown(const KeySet& keys, const KeySet& down) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] & down[i]) return true;
    }
    return false;
}

}  // namespace layer::keymap
