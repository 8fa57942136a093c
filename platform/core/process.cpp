// Process start-up and exit around WinMain.
//
// Implements GetModuleHandleA, GetStartupInfoA and ExitProcess.
//
// Limits: GetModuleHandleA knows only the program's own module (a null name).
// The start-up record carries no show command, so WinMain gets SW_SHOWDEFAULT.
#include "process.h"

#include "handles.h"
#include "win32_layer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace layer {
namespace {

// The platform's command line: the arguments joined by blanks, those holding a
// blank or a tab quoted.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i) line += ' ';
        const bool quote = std::strpbrk(argv[i], " \t") != nullptr || !*argv[i];
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    return line;
}

// What follows the program's name (the first word, or the first quoted string)
// and the blanks and tabs after it.
std::size_t TailStart(const std::string& line) {
    std::size_t i = 0;
    if (i < line.size() && line[i] == '"') {
        i = line.find('"', 1);
        i = i == std::string::npos ? line.size() : i + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

// A standard descriptor that the parent left closed would be taken by the next
// file the process opens, such as the connection to the display, and the
// messages libraries write to standard error would then go into that file.
void OpenStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, which is fd.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened > STDERR_FILENO) close(opened);
    }
}

}  // namespace

void StartProcess(int argc, char** argv) {
    OpenStandardDescriptors();
    std::string line = CommandLine(argc, argv);
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, line.data() + TailStart(line), show);
    ExitProcess(static_cast<UINT>(result));
}

}  // namespace layer

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName) return nullptr;
    return layer::TaggedHandle<HMODULE>(0x4D, 0x400000);
}

void WINAPI GetStartupInfoA(STARTUPINFOA* info) {
    *info = STARTUPINFOA{};
    info->cb = sizeof(STARTUPINFOA);
}

void WINAPI ExitProcess(UINT exitCode) { std::exit(static_cast<int>(exitCode)); }
