// The fade component: a closed library whose one class the game holds an
// instance of for the whole run and otherwise leaves alone.
//
// The library offers two plain C functions, the constructor and the destructor
// of IFADE, and nothing else; on Windows fade_bc.dll exports them by ordinal
// alone (49 and 50). Both follow the C calling convention: on 32-bit x86 the
// arguments go on the stack right to left and the caller removes them, on
// x86-64 the first two go in RCX and RDX.
#pragma once

#if defined(_WIN32)
#define FADE_BC_CALL __cdecl
#if defined(FADE_BC_BUILD)
// fade_bc.def exports the two functions by ordinal; an export declared here
// would name them too.
#define FADE_BC_API
#else
#define FADE_BC_API __declspec(dllimport)
#endif
#else
#define FADE_BC_CALL
#define FADE_BC_API __attribute__((visibility("default")))
#endif

// C functions throw nothing: saying so keeps the C++ runtime's handling of an
// exception out of the destructor that calls one.
extern "C" {
// Ordinal 49: makes the component in the IFADE at self. Called by IFADE's
// constructor; its result is not used.
FADE_BC_API void FADE_BC_CALL IfadeConstruct(void* self) noexcept;
// Ordinal 50: ends the component in the IFADE at self, as flags say. Called by
// IFADE's destructor; its result is not used.
FADE_BC_API void FADE_BC_CALL IfadeDestruct(void* self, int flags) noexcept;
}

// IfadeDestruct's flags for an object ended in place, with its base, whose
// storage its holder keeps.
constexpr int kIfadeInPlace = 2;

// The storage of a component: its holder keeps it, the library fills it.
class FADEBASECOMPONENT {
protected:
    FADEBASECOMPONENT() = default;
    ~FADEBASECOMPONENT() = default;

    FADEBASECOMPONENT(const FADEBASECOMPONENT&) = delete;
    FADEBASECOMPONENT& operator=(const FADEBASECOMPONENT&) = delete;

    alignas(void*) unsigned char state_[16];
};

// A fade component; the library's constructor and destructor are its whole
// interface.
class IFADE : public FADEBASECOMPONENT {
public:
    IFADE() { IfadeConstruct(this); }
    ~IFADE() { IfadeDestruct(this, kIfadeInPlace); }
};
