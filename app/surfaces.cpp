// Image surfaces: made in order at start-up, released at teardown.
#include "surfaces.h"

ImageSurface g_tankSurface;
ImageSurface g_tankDefSurface;
ImageSurface g_triSurface;
ImageSurface g_backgroundSurface;

static constexpr UINT kLoadFlags = LR_LOADFROMFILE | LR_CREATEDIBSECTION;

static void MakeSurface(ImageSurface& surface, LPCSTR fileName) {
    surface.dc = CreateCompatibleDC(nullptr);
    surface.bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, fileName, IMAGE_BITMAP, 0, 0, kLoadFlags));
    SelectObject(surface.dc, surface.bitmap);
}

static void FreeSurface(const ImageSurface& surface) {
    DeleteDC(surface.dc);
    DeleteObject(surface.bitmap);
}

void LoadSurfaces() {
    MakeSurface(g_tankSurface, "tank.mox");
    MakeSurface(g_tankDefSurface, "tankdef.mox");
    MakeSurface(g_triSurface, "tri.bmp");
    MakeSurface(g_backgroundSurface, "background.bmp");
}

void ReleaseSurfaces() {
    FreeSurface(g_tankSurface);
    FreeSurface(g_tankDefSurface);
    FreeSurface(g_triSurface);
    FreeSurface(g_backgroundSurface);
}
