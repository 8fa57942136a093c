# Cross-compiles for 32-bit (i386) Windows with Debian's MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRAVON_MINGW_TRIPLET i686-w64-mingw32)
# Doubles in SSE2 registers, as on x86-64: the x87 unit would carry 80-bit
# intermediates and move the rotated blit's truncated pixel positions.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
