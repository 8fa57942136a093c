// Image files: reads a bitmap file into a bitmap object.
//
// Implements LoadImageA for what the game asks of it: no instance, IMAGE_BITMAP,
// width and height 0 (the image's own size), LR_LOADFROMFILE | LR_CREATEDIBSECTION.
// Limits:
//   - Any other instance, type, size or flags gives a null handle.
//   - The name is a path; its extension plays no part, the contents decide
//     (bmp_decode.cpp says which files are read).
//   - Only a regular file of at most kMaxFileBytes is read, whole, in one go; a
//     directory, a device or a pipe gives a null handle without blocking.
//   - A file that does not decode gives a null handle and makes no object.
#include "bmp.h"
#include "faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace {

// The largest uncompressed bitmap the layer makes, with room for its headers,
// colour table and an embedded colour profile.
constexpr std::size_t kMaxFileBytes = layer::kMaxBitmapBytes + (std::size_t{1} << 20);

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<std::size_t>(info.st_size) <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got > 0) {
                done += static_cast<std::size_t>(got);
            } else if (got == 0 || errno != EINTR) {
                ok = false;
            }
        }
    }
    close(fd);
    return ok;
}

}  // namespace

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT flags) {
    if (layer::Injected(layer::Fault::LoadImageA) || instance != nullptr || name == nullptr ||
        type != IMAGE_BITMAP || width != 0 || height != 0 ||
        flags != (LR_LOADFROMFILE | LR_CREATEDIBSECTION)) {
        return nullptr;
    }
    std::vector<std::uint8_t> file;
    layer::BitmapData image;
    if (!ReadWholeFile(name, file) || !layer::DecodeBmp(file.data(), file.size(), image)) {
        return nullptr;
    }
    return layer::AddBitmap(std::move(image));
}
