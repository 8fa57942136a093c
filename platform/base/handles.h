// Handle tables: slots addressed by opaque handle values that are never pointers.
//
// A handle packs a table tag, the slot's generation and its index, so a handle
// from another table, a freed slot or a reused slot is refused on look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace layer {

// A handle value holds the table's tag in its top byte, then the slot's
// generation, then its index + 1: 8, 24 and 32 bits of a 64-bit pointer; 8, 8
// and 16 bits of a 32-bit one (the web build's), where a slot's generation
// comes round again after 256 reuses and a table holds 65535 slots at most.
inline constexpr int kHandleBits = sizeof(std::uintptr_t) * 8;
inline constexpr int kTagShift = kHandleBits - 8;
inline constexpr int kIndexBits = kHandleBits == 64 ? 32 : 16;
inline constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
inline constexpr std::uintptr_t kGenerationMask = (std::uintptr_t{1} << (kTagShift - kIndexBits)) - 1;

// The fixed value of a tag that is no slot of a table, as the stock icon's.
template <class H>
H TaggedHandle(std::uint8_t tag, std::uint32_t low) {
    return reinterpret_cast<H>(std::uintptr_t{tag} << kTagShift | low);
}

template <class T>
class HandleTable {
public:
    constexpr explicit HandleTable(std::uint8_t tag) : tag_(tag) {}

    // Makes the slot's value from args.
    template <class... Args>
    void* Add(Args&&... args) {
        std::uint32_t index;
        if (free_.empty()) {
            if (slots_.size() >= kIndexMask) return nullptr;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::forward<Args>(args)...);
        ++live_;
        return Encode(index, slot.generation);
    }

    T* Find(const void* handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        if ((value >> kTagShift) != tag_) return nullptr;
        const auto index = static_cast<std::uint32_t>(value & kIndexMask);
        const auto generation = static_cast<std::uint32_t>((value >> kIndexBits) & kGenerationMask);
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        if (!slot.value || slot.generation != generation) return nullptr;
        return &*slot.value;
    }

    bool Remove(const void* handle) {
        if (!Find(handle)) return false;
        const auto index =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) & kIndexMask) - 1;
        Slot& slot = slots_[index];
        slot.value.reset();
        slot.generation = (slot.generation + 1) & kGenerationMask;
        free_.push_back(index);
        --live_;
        return true;
    }

    // Calls f(handle, value) for every live slot.
    template <class F>
    void ForEach(F f) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].value) f(Encode(i, slots_[i].generation), *slots_[i].value);
        }
    }

    int Live() const { return live_; }

private:
    struct Slot {
        std::uint32_t generation = 1;
        std::optional<T> value;
    };

    void* Encode(std::uint32_t index, std::uint32_t generation) const {
        const std::uintptr_t value = (std::uintptr_t{tag_} << kTagShift) |
                                     (std::uintptr_t{generation} << kIndexBits) | (index + 1u);
        return reinterpret_cast<void*>(value);
    }

    std::uint8_t tag_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    int live_ = 0;
};

}  // namespace layer
