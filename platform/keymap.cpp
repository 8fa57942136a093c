// The letter and digit keys of a keyboard, from its keysyms (see keymap.h).
#include "keymap.h"

namespace layer::keymap {
namespace {

// The character a keysym gives, as its virtual key, or 0. The keysyms of
// Latin-1's letters and digits are their character codes.
int CharacterOf(std::uint32_t keysym) {
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return static_cast<int>(keysym);
    return 0;
}

void Add(KeySet& keys, int code) { keys[static_cast<std::size_t>(code / 8)] |= static_cast<std::uint8_t>(1u << (code % 8)); }

}  // namespace

int CharacterIndex(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A';
    if (virtualKey >= '0' && virtualKey <= '9') return 26 + virtualKey - '0';
    return -1;
}

Letters Map(const Keyboard& keyboard) {
    Letters letters{};
    std::array<bool, kCharacters> given{};
    std::array<bool, kKeycodes> givesOne{};
    for (int code = 0; code < kKeycodes; ++code) {
        const auto& groups = keyboard.keys[static_cast<std::size_t>(code)];
        if (groups.empty()) continue;
        const int count = static_cast<int>(groups.size());
        const int group = ((keyboard.group % count) + count) % count;
        for (const std::uint32_t keysym : groups[static_cast<std::size_t>(group)]) {
            const int index = CharacterIndex(CharacterOf(keysym));
            if (index < 0) continue;
            Add(letters[static_cast<std::size_t>(index)], code);
            given[static_cast<std::size_t>(index)] = true;
            givesOne[static_cast<std::size_t>(code)] = true;
        }
    }
    for (int index = 0; index < kCharacters; ++index) {
        const int code = keyboard.usKeycodes[static_cast<std::size_t>(index)];
        if (given[static_cast<std::size_t>(index)] || code == 0 || givesOne[static_cast<std::size_t>(code)]) continue;
        Add(letters[static_cast<std::size_t>(index)], code);
    }
    return letters;
}

bool AnyDown(const KeySet& keys, const KeySet& down) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] & down[i]) return true;
    }
    return false;
}

}  // namespace layer::keymap
