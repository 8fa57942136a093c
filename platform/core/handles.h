// Handle tables: slots addressed by opaque handle values that are never pointers.
//
// A handle packs a table tag, the slot's generation and its index, so a handle
// from another table, a freed slot or a reused slot is refused on look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace layer {

template <class T>
class HandleTable {
public:
    constexpr explicit HandleTable(std::uint8_t tag) : tag_(tag) {}

    void* Add(T value) {
        std::uint32_t index;
        if (free_.empty()) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        ++live_;
        return Encode(index, slot.generation);
    }

    T* Find(const void* handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        if ((value >> 56) != tag_) return nullptr;
        const auto index = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
        const auto generation = static_cast<std::uint32_t>((value >> 32) & 0xFFFFFFu);
        if (index == 0 || index > slots_.size()) return nullptr;
        Slot& slot = slots_[index - 1];
        if (!slot.value || slot.generation != generation) return nullptr;
        return &*slot.value;
    }

    bool Remove(const void* handle) {
        if (!Find(handle)) return false;
        const auto index =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu) - 1;
        Slot& slot = slots_[index];
        slot.value.reset();
        slot.generation = (slot.generation + 1) & 0xFFFFFFu;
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
        const std::uintptr_t value = (std::uintptr_t{tag_} << 56) |
                                     (std::uintptr_t{generation} << 32) | (index + 1u);
        return reinterpret_cast<void*>(value);
    }

    static_assert(sizeof(std::uintptr_t) == 8, "handles pack 64 bits");

    std::uint8_t tag_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    int live_ = 0;
};

}  // namespace layer
