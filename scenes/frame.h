// The frame tick and the scene sequence: start, title, end.
#pragma once

constexpr int SceneStart = 0;
constexpr int SceneTitle = 1;
constexpr int SceneEnd = 2;

// The current scene; read once at the start of every tick.
extern int g_scene;
// The access-code letters accepted so far, 0 to 6; reset by the start scene.
extern int g_accessStep;

// Called by WndProc for every WM_TIMER: runs the current scene's body, then
// presents the whole back buffer to the window.
void RunFrame();
