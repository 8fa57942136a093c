// The SDL backend's deep-colour window (10 bits a channel), whose pixel format
// SDL's window surface does not take.
//
// The client area lives in the backend's staging buffer and is converted at
// each flush into an X image of this file's own, in shared memory (MIT-SHM)
// where the X server can attach it, else sent with XPutImage.
#include "x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <vector>

namespace layer::x11 {
namespace {

// The minor opcode of MIT-SHM's Attach request.
constexpr int kShmAttachRequest = 1;

struct State {
    XImage* image = nullptr;
    std::vector<std::uint32_t> pixels;  // the image's data, when not shared
    XShmSegmentInfo segment{};          // the image's data, when shared
    bool shared = false;
    bool sharing = false;   // whether to try shared memory for the next image
    bool attachFailed = false;
    int shmOpcode = 0;      // the MIT-SHM extension's major opcode
    GC gc = nullptr;
    // Where the visual's 10-bit channels of red, green and blue start.
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
};

State s;

// A 10-bit channel of a visual: its mask's lowest bit, or -1 for another width.
int DeepShift(unsigned long mask) {
    return std::popcount(mask) == 10 && std::popcount(mask + (mask & -mask)) <= 1
               ? std::countr_zero(mask)
               : -1;
}

void DropImage() {
    if (!s.image) return;
    if (s.shared) {
        XShmDetach(Connection(), &s.segment);
        XSync(Connection(), False);
        shmdt(s.segment.shmaddr);
        s.segment = XShmSegmentInfo{};
        s.shared = false;
    }
    s.image->data = nullptr;  // owned by the vector or the segment
    XDestroyImage(s.image);
    s.image = nullptr;
}

// A shared image of that size, or none when the X server cannot attach the
// segment (another machine, or another IPC namespace).
XImage* SharedImage(const XWindowAttributes& attributes, int width, int height) {
    Display* display = Connection();
    XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                                    ZPixmap, nullptr, &s.segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (!image) return nullptr;
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    s.segment.shmid = image->bits_per_pixel == 32 ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    void* address = s.segment.shmid >= 0 ? shmat(s.segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address != reinterpret_cast<void*>(-1)) {
        s.segment.shmaddr = image->data = static_cast<char*>(address);
        s.segment.readOnly = False;
        s.attachFailed = false;
        XShmAttach(display, &s.segment);
        XSync(display, False);
    }
    if (s.segment.shmid >= 0) shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (address != reinterpret_cast<void*>(-1) && !s.attachFailed) return image;
    if (address != reinterpret_cast<void*>(-1)) shmdt(address);
    s.sharing = false;
    image->data = nullptr;
    XDestroyImage(image);
    s.segment = XShmSegmentInfo{};
    return nullptr;
}

// The low byte of value as a 10-bit channel: 255 becomes 1023.
constexpr std::uint32_t Wide(std::uint32_t value) {
    value &= 0xFF;
    return value << 2 | value >> 6;
}

}  // namespace

bool TakeDeepVisual(std::string& visualText) {
    Display* display = Connection();
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display, WindowId(), &attributes) || !attributes.visual) {
        visualText = "a visual SDL does not know";
        return false;
    }
    const Visual* visual = attributes.visual;
    const int r = DeepShift(visual->red_mask);
    const int g = DeepShift(visual->green_mask);
    const int b = DeepShift(visual->blue_mask);
    // SDL gives a DirectColor window a colour map of straight ramps, so it
    // shows pixel values as TrueColor does.
    const bool direct = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (!direct || r < 0 || g < 0 || b < 0) {
        visualText = std::to_string(attributes.depth) + "-bit colour" + (direct ? "" : " through a palette");
        return false;
    }
    s.redShift = r;
    s.greenShift = g;
    s.blueShift = b;
    s.gc = XCreateGC(display, WindowId(), 0, nullptr);
    int event = 0, error = 0;
    const char* name = DisplayString(display);
    const bool local = name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
    s.sharing = local && XShmQueryExtension(display) &&
                XQueryExtension(display, "MIT-SHM", &s.shmOpcode, &event, &error);
    return s.gc != nullptr;
}

bool TakeDeepImage(int width, int height) {
    DropImage();
    Display* display = Connection();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, WindowId(), &attributes)) return false;
    if (s.sharing) s.image = SharedImage(attributes, width, height);
    s.shared = s.image != nullptr;
    if (s.shared) {
        s.pixels.clear();
    } else {
        s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        s.image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(s.pixels.data()), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, width * 4);
    }
    if (s.image && s.image->bits_per_pixel != 32) DropImage();
    if (!s.image) return false;
    s.image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

void ConvertDeep(const PixelView& from, const Box& box) {
    if (!s.image) return;
    auto* data = reinterpret_cast<std::uint32_t*>(s.image->data);
    const int stride = s.image->bytes_per_line / 4;
    // Locals, which the stores into the image cannot change, so the loop runs
    // several pixels at a time.
    const int red = s.redShift, green = s.greenShift, blue = s.blueShift;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* in = from.Row(y);
        std::uint32_t* to = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = box.left; x < box.right; ++x) {
            to[x] = Wide(in[x] >> 16) << red | Wide(in[x] >> 8) << green | Wide(in[x]) << blue;
        }
    }
}

void PresentDeep(const Box& box) {
    if (!s.image) return;
    Display* display = Connection();
    const auto width = static_cast<unsigned>(box.right - box.left);
    const auto height = static_cast<unsigned>(box.bottom - box.top);
    if (s.shared) {
        XShmPutImage(display, WindowId(), s.gc, s.image, box.left, box.top, box.left, box.top, width, height,
                     False);
        // The next conversion writes into the segment the server reads from.
        XSync(display, False);
    } else {
        XPutImage(display, WindowId(), s.gc, s.image, box.left, box.top, box.left, box.top, width, height);
        XFlush(display);
    }
}

void StopDeep() {
    DropImage();
    if (s.gc) XFreeGC(Connection(), s.gc);
    s = State{};
}

bool TakeShmAttachError(int requestCode, int minorCode) {
    if (!s.shmOpcode || requestCode != s.shmOpcode || minorCode != kShmAttachRequest) return false;
    s.attachFailed = true;
    return true;
}

}  // namespace layer::x11
