// SPDX-License-Identifier: MIT
// A few Xlib calls the real-window tests need: finding the intro's window by
// its title, watching the root window for new windows, and sending the close
// request a window manager sends.
#pragma once

#include <chrono>
#include <string>

// Kept free of Xlib's headers, whose macros (None, Status, Bool) clash with
// the test framework's names.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

// Connects to display, retrying for a moment while a fresh server comes up.
Display* connect_display(const std::string& display);
void disconnect_display(Display* d);
// The top-level window whose WM_NAME is title, or 0.
Window find_window(Display* d, const std::string& title);
// Waits up to timeout for that window; 0 when it never appeared.
Window wait_for_window(Display* d, const std::string& title, std::chrono::milliseconds timeout);
// Starts reporting windows created as children of the root window.
void watch_new_windows(Display* d);
// How many windows were created since watch_new_windows, after a round trip.
int new_windows_seen(Display* d);
// True when the window asks for WM_DELETE_WINDOW in its WM_PROTOCOLS.
bool accepts_close_request(Display* d, Window w);
// The ClientMessage a window manager sends when its close control is used.
void send_close_request(Display* d, Window w);
