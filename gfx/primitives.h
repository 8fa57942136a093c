// Drawing primitives: boxes, texts and fonts, drawn into the back buffer.
#pragma once

#include "win32.h"

// The font of every PutText since the latest MakeFont; null until the first.
// Deleted when a newer font replaces it and by WinMain at exit.
extern HFONT g_font;

// Draws a width by height box at (left, top): filled with colour when filled is
// non-zero, else a one-pixel outline in colour. Leaves the stock white pen and
// brush selected and no object of its own behind. Always true.
bool DrawBox(int left, int top, int width, int height, COLORREF colour, int filled);

// Draws one line of code page 932 text with its cell's top-left corner at (x, y)
// in the current font, without a background. Always true.
bool PutText(int x, int y, LPCSTR text, COLORREF colour);

// Makes the bold Shift-JIS font of the given face and cell height the current
// font; when it cannot be made the current one stays. Always true.
bool MakeFont(LPCSTR face, int height);
