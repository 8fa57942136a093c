// The frame tick: one scene body, then one present, every tick.
#include "frame.h"

#include "app/main_window.h"
#include "gfx/primitives.h"
#include "title.h"

int g_scene;
int g_accessStep;

static constexpr COLORREF kEndBoxColour = 0x000000;
static constexpr COLORREF kEndTextColour = 0x0000FF;
// "とりあえずここまで"
static constexpr char kEndText[] =
    "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xb1\x82\xb1\x82\xdc\x82\xc5";

static void SceneStartBody() {
    g_accessStep = 0;
    g_scene = SceneTitle;
}

// Covers 1024 by 600 pixels, not the whole buffer: the right and bottom margins
// keep what the last title frame left there. The text uses the current font,
// which the title frame made last.
static void SceneEndBody() {
    DrawBox(0, 0, 1024, 600, kEndBoxColour, 1);
    PutText(0, 0, kEndText, kEndTextColour);
}

static void Present() {
    BitBlt(g_windowDc, 0, 0, kScreenWidth, kScreenHeight, g_backDc, 0, 0, SRCCOPY);
}

void RunFrame() {
    switch (g_scene) {
        case SceneStart: SceneStartBody(); break;
        case SceneTitle: SceneTitleFrame(); break;
        case SceneEnd: SceneEndBody(); break;
        default: break;
    }
    Present();
}
