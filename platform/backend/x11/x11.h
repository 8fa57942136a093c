// The X11 parts of the SDL backend: what SDL's own calls do not give when its
// video driver is X11. The backend calls them; no Xlib type crosses this header
// but the opaque Display, and that only between the X11 files.
//
// x11_display.cpp: the error handlers, the reports of a window that another
// client has destroyed, the rectangles of uncovered parts, and the wait for the
// server's next report. x11_keyboard.cpp:
// the key state kept from the X server's reports of the keys, with the letters
// where the active layout has them. x11_window.cpp: the window's icon name,
// class and icon. x11_deep.cpp: the deep-colour window's own image (10 bits a channel),
// in shared memory where the server can attach it. x11_scale.cpp: what the
// desktop says about its density, monitors and work area.
#pragma once

#include "icon.h"
#include "pixels.h"
#include "scale.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;
struct _XDisplay;  // Xlib's Display

namespace layer::keys {
struct Key;
}

namespace layer::x11 {

// Installs the error handlers; called before SDL starts, since SDL's own
// handler passes errors on to the one it found and puts it back before closing
// its connections, whose last errors may still be about a destroyed window.
void Start();
// Takes the X connection and window under an SDL window, when SDL runs on X11,
// and has SDL pass on the X events; Attached() says whether it did.
void Attach(SDL_Window* window);
bool Attached();
// Called just before SDL takes the X events.
void NoteEventsTaken();
// Whether SDL must take the events before a wait on the socket can see the
// next: Xlib holds one, or a request was sent since SDL last took them, whose
// reply may have come with events that Xlib keeps where the socket shows none.
bool EventsMayWait();
// Waits until the X server has sent something, a signal comes or timeoutMs
// (-1: no limit) has passed; false when the time ran out.
bool WaitForInput(int timeoutMs);
// Puts the previous error handlers back and forgets the connection.
void Stop();

// The name of the X display the process was told to use, quoted, as the
// messages that say what was tried show it: DISPLAY="..." or DISPLAY unset.
std::string DisplayName();

// Whether an X event is the report of the window's destruction by another
// client; requests about it fail quietly from then on.
bool Destroyed(const SDL_SysWMmsg* msg);
// The rectangle of an X Expose event for the window; SDL's own exposure event
// says only that one came.
bool Uncovered(const SDL_SysWMmsg* msg, Box& area);
// SDL waits for the X server to report the window mapped when it shows it, and
// unmapped when it destroys it; called just before.
void QueueMapReport();
void QueueUnmapReport();

// What the desktop shows for the window, set before it is shown: the title,
// given in UTF-8, as its icon name (WM_ICON_NAME and _NET_WM_ICON_NAME) and
// the class part of its WM_CLASS; its icon at every size given (_NET_WM_ICON).
void NameAfterTitle(const std::string& title);
void SetIcon(const std::vector<IconImage>& icon);

// Notes an X event about the keyboard: a change of its layout or active group,
// after which the key state reads the keyboard again before its next answer,
// and, where the keys come from the window's own key events, a key pressed or
// released in the window or the focus leaving it.
void NoteKeyboardEvent(const SDL_SysWMmsg* msg);
// The physical state of a key of the table, whatever window has the focus; on
// a server that hides the keyboard's state, as from an untrusted client, while
// the window has the focus.
bool KeyDown(const keys::Key& key);

// Whether the window's visual shows 10 bits a channel, which is then presented
// through the image below; says what the visual is when it shows no faithful
// picture.
bool TakeDeepVisual(std::string& visualText);
// Makes the image for a client area of that size; false when none could be made.
bool TakeDeepImage(int width, int height);
// Converts that part of the client area's XRGB8888 pixels into the image.
void ConvertDeep(const PixelView& from, const Box& box);
// Puts that part of the image on the screen.
void PresentDeep(const Box& box);
// Drops the image and its graphics context.
void StopDeep();

// Read live from the display as the window opens: Xft.dpi from the root
// window's RESOURCE_MANAGER property (Xlib's own copy is the one it found when
// the connection was made), Gdk/WindowScalingFactor and Xft/DPI from the
// XSETTINGS of the default screen, the monitors from RandR (1.5 and later),
// else Xinerama, else the screen as the one monitor, and the work area of the
// current desktop from _NET_WORKAREA.
scale::Desktop ReadDesktop();
// The value of Xft.dpi in a text of X resources, as written; empty when none
// applies to it.
std::string XftDpiOf(const char* resources);
// The current desktop's work area from the items of a _NET_WORKAREA property,
// x, y, width and height for each desktop in turn, as Xlib hands them out
// (longs), and the desktop's number from _NET_CURRENT_DESKTOP: the first
// desktop's where the number names none, and empty where the items hold no
// whole area of the screen.
scale::Area WorkAreaOf(const long* items, std::size_t count, unsigned long current);
// Takes Gdk/WindowScalingFactor and Xft/DPI from the bytes of an XSETTINGS
// property; a property that does not hold whole settings gives neither.
void TakeSettings(const unsigned char* bytes, std::size_t count, scale::Desktop& desktop);

// Between the X11 files: the connection and the window while attached, and
// whether an X error is the failed attach of the image's shared memory, which
// is then taken as no sharing.
_XDisplay* Connection();
unsigned long WindowId();
bool TakeShmAttachError(int requestCode, int minorCode);
// The keyboard's reports asked for on a connection just taken, and forgotten
// with it.
void WatchKeyboard();
void ForgetKeyboard();

}  // namespace layer::x11
