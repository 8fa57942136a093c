// Image surfaces: the pictures read at start-up and held ready for blitting.
#pragma once

#include "win32.h"

// One image held for the whole run: its bitmap stays selected into its own
// memory device context, the source of every blit from it.
struct ImageSurface {
    HDC dc;
    HBITMAP bitmap;
};

// A tank and its damaged form; loaded and held, drawn by no screen.
extern ImageSurface g_tankSurface;
extern ImageSurface g_tankDefSurface;
// The pointer left of the title screen's input box.
extern ImageSurface g_triSurface;
// The title screen's full-screen picture.
extern ImageSurface g_backgroundSurface;

// Called once by WinMain before the message loop: reads the four files from the
// working directory. A file that does not load leaves its surface with the
// device context's initial 1 by 1 bitmap.
void LoadSurfaces();
// Called once by WinMain at teardown, after the back buffer is gone.
void ReleaseSurfaces();
