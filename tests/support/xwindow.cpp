// SPDX-License-Identifier: MIT
// Xlib helpers for the real-window tests.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/xwindow.h"
#include <thread>

// Windows come and go while the tree is searched (SDL makes and drops some at
// start-up); a request on one that has just gone is no reason to end the test.
static int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

Display* connect_display(const std::string& display)
{
    XSetErrorHandler(ignore_x_error);
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (Display* d = XOpenDisplay(display.c_str()))
            return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
}

void disconnect_display(Display* d)
{
    XCloseDisplay(d);
}

// The intro's caption may sit on the top-level window or, with some SDLs, on
// a child of it, so the search goes two levels down.
static Window search(Display* d, Window w, const std::string& title, int depth)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        const bool match = title == name;
        XFree(name);
        if (match)
            return w;
    }
    if (depth == 0)
        return 0;
    Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root_return, &parent_return, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = search(d, children[i], title, depth - 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

Window find_window(Display* d, const std::string& title)
{
    return search(d, DefaultRootWindow(d), title, 2);
}

Window wait_for_window(Display* d, const std::string& title, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Window w = find_window(d, title))
            return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void watch_new_windows(Display* d)
{
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
}

int new_windows_seen(Display* d)
{
    XSync(d, False);
    int created = 0;
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        created += e.type == CreateNotify;
    }
    return created;
}

bool accepts_close_request(Display* d, Window w)
{
    const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(d, w, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found |= protocols[i] == delete_window;
        XFree(protocols);
    }
    return found;
}

void send_close_request(Display* d, Window w)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}
