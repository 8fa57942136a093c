// A stand-in fade_bc.dll for the run under Wine: it exports two plain C
// functions under ordinals 49 and 50 and nothing else, and writes down each
// call it gets, with what the program had made by then, in fade_calls.txt
// beside itself.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether address lies in the program's own image (its static data), not on
// a stack or in a heap.
const char* Owner(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(address, &info, sizeof info)) return "unmapped";
    return info.AllocationBase == GetModuleHandleA(nullptr) ? "program" : "elsewhere";
}

// The program's window class and window, which WinMain makes.
const char* ClassState() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    return GetClassInfoExA(GetModuleHandleA(nullptr), "The Window", &windowClass) ? "registered" : "none";
}
const char* WindowState() { return FindWindowA("The Window", nullptr) ? "open" : "none"; }

void Record(const char* line) {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Record), &self);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char* name = std::strrchr(path, '\\');
    static constexpr char kRecord[] = "fade_calls.txt";
    if (!name || static_cast<std::size_t>(name + 1 - path) + sizeof kRecord > MAX_PATH) return;
    std::memcpy(name + 1, kRecord, sizeof kRecord);
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" void __cdecl FadeStandInConstruct(void* self) {
    char line[160];
    std::snprintf(line, sizeof line, "49 self=%p in=%s class=%s window=%s\n", self, Owner(self), ClassState(),
                  WindowState());
    Record(line);
}

extern "C" void __cdecl FadeStandInDestruct(void* self, int flags) {
    char line[160];
    std::snprintf(line, sizeof line, "50 self=%p flags=%d in=%s class=%s window=%s\n", self, flags, Owner(self),
                  ClassState(), WindowState());
    Record(line);
}
