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
//   - A file that cannot be loaded is named on standard error once, with the
//     folder it was looked for in and why.
#include "bmp_decode.h"
#include "objects.h"
#include "faults.h"
#include "notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The largest uncompressed bitmap the layer makes, with room for its headers,
// colour table and an embedded colour profile.
constexpr std::size_t kMaxFileBytes = layer::kMaxBitmapBytes + (std::size_t{1} << 20);

struct State {
    std::set<std::string> told;  // the files the player has heard about, by folder and name
};

State s;

// The file's bytes, or false with why not in reason.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<std::size_t>(info.st_size) <= kMaxFileBytes;
    if (!ok) reason = S_ISREG(info.st_mode) ? "too large to be a picture" : "not a regular file";
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            if (got > 0) {
                done += static_cast<std::size_t>(got);
            } else if (got == 0 || errno != EINTR) {
                reason = got == 0 ? "shorter than it said" : std::strerror(errno);
                ok = false;
            }
        }
    }
    close(fd);
    return ok;
}

// The folder a name is looked for in: its own folder, taken from the working
// directory when the name is relative.
std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == 0) return "/";
    const std::string own = slash == std::string::npos ? "" : name.substr(0, slash);
    if (!own.empty() && own[0] == '/') return own;
    char* cwd = getcwd(nullptr, 0);
    std::string folder = cwd ? cwd : "the working directory";
    std::free(cwd);
    return own.empty() ? folder : folder + "/" + own;
}

// Once a file: why it shows nothing.
void TellUnloaded(const char* name, const std::string& reason) {
    const std::string file(name);
    const std::size_t slash = file.rfind('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::string folder = FolderOf(file);
    if (!s.told.insert(folder + "/" + base).second) return;
    std::string what = "cannot load the picture \"" + base + "\" from the folder " + folder + ": " + reason;
    if (file[0] != '/') {
        what += std::string("; ") + program_invocation_short_name + " reads its pictures from its working directory";
    }
    layer::TellPlayer(what);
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
    std::string reason;
    if (!ReadWholeFile(name, file, reason)) {
        TellUnloaded(name, reason);
        return nullptr;
    }
    if (!layer::DecodeBmp(file.data(), file.size(), image)) {
        TellUnloaded(name, "not a bitmap file that can be read");
        return nullptr;
    }
    return layer::AddBitmap(std::move(image));
}
