// Test hooks of the headless backend: script a run tick by tick, hold and tap
// keys, close, uncover and resize the window, read what was presented and
// follow each present, see the window's icon and the window's texts the layer
// gave the backend.
// Tests include this; game code never does.
#pragma once

#include "icon.h"
#include "pixels.h"
#include "win32_layer.h"

#include <functional>
#include <string>
#include <vector>

namespace layer::testing {

// Runs before the window's tick n (counted from 1) is handed out to the window; what it does
// (keys, closing the window) is seen by that tick. Time is virtual: a tick is due
// as soon as the queue is empty.
void OnTick(std::function<void(int tick)> script);
// Runs before every key-state read, so keys can change between two polls of a tick.
void OnKeyPoll(std::function<void(int virtualKey)> hook);

void PressKey(int virtualKey);
void ReleaseKey(int virtualKey);
void ReleaseAllKeys();

// Asks the window to close, as its close box does.
void RequestClose();
// Lets virtual time pass, as a slow frame would.
void Elapse(int milliseconds);
// A key event in the window's queue (keyboard messages), apart from the key state.
void KeyMessage(int virtualKey, bool down, bool alt);
// Mouse input, as the window would receive it.
void Click(int button, int x, int y, int clicks);
void MoveMouse(int x, int y);
// Part of the window uncovered by another one, as the window would be told.
void Uncover(const Box& area);
// The client area resized by its user; its new pixels are black. The new size
// holds from when the window is told, at its next look for events.
void Resize(int width, int height);

// The window's client area as last presented, and how often pixels reached it.
PixelView Screen();
int Presents();
// The parts of the window put on the screen again after they were uncovered.
const std::vector<Box>& UncoveredShown();
// The icon the window was given, every size of it.
const std::vector<IconImage>& WindowIcon();
// Runs at every present with the part that changed; the first present after the
// window opens shows all of it, whatever changed.
void OnPresent(std::function<void(const Box& changed)> hook);
// The number of the latest tick announced to the OnTick script: while a tick
// runs, its own number. A tick at which the script closes the window is
// announced but never runs.
int Ticks();

// The window's texts as the layer last gave them to the backend (UTF-8, in
// reading order), and how many times it gave them.
const std::vector<std::string>& ShownTexts();
int TextsShown();

}  // namespace layer::testing
