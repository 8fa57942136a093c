// Fault switches: the platform calls that tests make fail on purpose.
#pragma once

namespace layer {

enum class Fault {
    RegisterClassExA,
    CreateWindowExA,
    SetTimer,
    GetDC,
    CreateCompatibleDC,
    CreateCompatibleBitmap,
    CreatePen,
    CreateBrushIndirect,
    CreateFontA,
    LoadImageA,
    Count
};

bool Injected(Fault call);
void SetFault(Fault call, bool fail);

}  // namespace layer
