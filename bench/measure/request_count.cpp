// Counts the requests an X server receives from its clients over a while, as
// the server itself sees them (the RECORD extension), for scripts/measure.sh
// and the end-to-end tests: what a program at rest still asks of the server.
//
//   request_count SECONDS
//
// Prints "requests N": the core and extension requests of every client but
// its own over SECONDS. Exits 0, or 2 when the display has no RECORD.
#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct State {
    long requests = 0;
};

State s;

void Take(XPointer, XRecordInterceptData* data) {
    if (data->category == XRecordFromClient) ++s.requests;
    XRecordFreeData(data);
}

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc == 2 ? std::atof(argv[1]) : 0;
    if (seconds <= 0) {
        std::fputs("usage: request_count SECONDS\n", stderr);
        return 2;
    }
    // Recording takes a connection of its own, which the record leaves out.
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control || !data || !XRecordQueryVersion(control, &major, &minor)) {
        std::fputs("request_count: no display with RECORD\n", stderr);
        return 2;
    }
    XRecordRange* range = XRecordAllocRange();
    range->core_requests = {1, 127};
    range->ext_requests = {{128, 255}, {0, 0xFFFF}};
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XSync(control, False);
    if (!context || !XRecordEnableContextAsync(data, context, Take, nullptr)) {
        std::fputs("request_count: the record could not start\n", stderr);
        return 2;
    }
    const long long end = NowMs() + static_cast<long long>(seconds * 1000);
    for (long long now = NowMs(); now < end; now = NowMs()) {
        pollfd readable{ConnectionNumber(data), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(end - now));
        XRecordProcessReplies(data);
    }
    XRecordDisableContext(control, context);
    XSync(control, False);
    XRecordProcessReplies(data);
    std::printf("requests %ld\n", s.requests);
    XRecordFreeContext(control, context);
    XFree(range);
    XCloseDisplay(data);
    XCloseDisplay(control);
    return 0;
}
