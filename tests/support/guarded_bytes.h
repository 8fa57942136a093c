// Bytes placed at the very end of a readable page, followed by an unreadable
// one, so that reading one byte too far faults with or without a sanitizer.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestravon_test {

class GuardedBytes {
public:
    explicit GuardedBytes(std::string_view bytes) {
        const long page = sysconf(_SC_PAGESIZE);
        size_ = static_cast<std::size_t>(page) * 2;
        void* area = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(area, MAP_FAILED);
        area_ = static_cast<char*>(area);
        mprotect(area_ + page, static_cast<std::size_t>(page), PROT_NONE);
        data_ = area_ + page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(area_, size_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(data_); }
    std::string_view view(std::size_t count) const { return {data_, count}; }

private:
    char* area_ = nullptr;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kestravon_test
