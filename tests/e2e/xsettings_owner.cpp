// Owns the X screen's settings (XSETTINGS) as a settings daemon does, with whole-number settings of its own.
//
//   xsettings_owner NAME=VALUE...
//
// Prints "ready" on standard output once it owns them, then keeps them until it
// is ended. Exits 2 when it cannot.
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Card(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The property's bytes, least significant byte first.
std::vector<unsigned char> Settings(int count, char** settings) {
    std::vector<unsigned char> bytes;
    Card(bytes, LSBFirst, 4);
    Card(bytes, 1, 4);  // serial
    Card(bytes, static_cast<std::uint32_t>(count), 4);
    for (int i = 0; i < count; ++i) {
        const std::string setting = settings[i];
        const std::size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        const long value = equals == std::string::npos ? 0 : std::atol(setting.c_str() + equals + 1);
        Card(bytes, 0, 2);  // an integer, and a byte unused
        Card(bytes, static_cast<std::uint32_t>(name.size()), 2);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        Card(bytes, 0, 4);  // the serial it last changed in
        Card(bytes, static_cast<std::uint32_t>(value), 4);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xsettings_owner: no X display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window owner = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const std::vector<unsigned char> bytes = Settings(argc - 1, argv + 1);
    XChangeProperty(display, owner, property, property, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    const Atom selection = XInternAtom(display, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    if (XGetSelectionOwner(display, selection) != owner) {
        std::fprintf(stderr, "xsettings_owner: another client owns the settings\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
}
