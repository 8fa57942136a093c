// Drawing primitives: the boxes, texts and fonts every screen is built from.
#include "primitives.h"

#include "app/main_window.h"

#include <cstring>

HFONT g_font;

bool DrawBox(int left, int top, int width, int height, COLORREF colour, int filled) {
    LOGBRUSH brush{};
    brush.lbStyle = filled ? BS_SOLID : BS_NULL;
    brush.lbColor = colour;
    brush.lbHatch = 0;
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    SelectObject(g_backDc, pen);
    HBRUSH fill = CreateBrushIndirect(&brush);
    SelectObject(g_backDc, fill);
    Rectangle(g_backDc, left, top, left + width, top + height);
    SelectObject(g_backDc, GetStockObject(WHITE_BRUSH));
    SelectObject(g_backDc, GetStockObject(WHITE_PEN));
    // Deleted by handle rather than by what the selections gave back, so that a
    // pen or brush that never got into the back buffer is released too.
    DeleteObject(fill);
    DeleteObject(pen);
    return true;
}

bool PutText(int x, int y, LPCSTR text, COLORREF colour) {
    SetBkMode(g_backDc, TRANSPARENT);
    SetTextColor(g_backDc, colour);
    SelectObject(g_backDc, g_font);
    TextOutA(g_backDc, x, y, text, static_cast<int>(std::strlen(text)));
    return true;
}

bool MakeFont(LPCSTR face, int height) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, face);
    if (!font) return true;
    SelectObject(g_backDc, font);
    if (g_font) DeleteObject(g_font);
    g_font = font;
    return true;
}
