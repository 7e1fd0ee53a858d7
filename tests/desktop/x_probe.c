// SPDX-License-Identifier: MIT
/* X-side probes for the window tests, the parts xdotool and xprop cannot do:
 *   x_probe cursor         prints "blank" or "visible": the cursor image the
 *                          server shows now (XFixes), wherever the pointer is
 *   x_probe close WINDOW   sends WINDOW the window manager's close request
 *                          (WM_PROTOCOLS / WM_DELETE_WINDOW), as a close button does
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int probe_cursor(Display* display)
{
    int event_base, error_base;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "x_probe: no XFixes on this display\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == NULL) {
        fprintf(stderr, "x_probe: no cursor image\n");
        return 2;
    }
    /* Blank means no pixel with any coverage; the pixels are ARGB in longs. */
    int lit = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        lit += (image->pixels[i] >> 24 & 0xff) != 0;
    printf("%s %dx%d lit=%d\n", lit == 0 ? "blank" : "visible", image->width, image->height, lit);
    XFree(image);
    return 0;
}

static int send_close(Display* display, Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) {
        fprintf(stderr, "x_probe: cannot send the close request\n");
        return 2;
    }
    XSync(display, False);
    return 0;
}

int main(int argc, char* argv[])
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x_probe: cannot open display\n");
        return 2;
    }
    int status = 2;
    if (argc == 2 && strcmp(argv[1], "cursor") == 0)
        status = probe_cursor(display);
    else if (argc == 3 && strcmp(argv[1], "close") == 0)
        status = send_close(display, (Window)strtoul(argv[2], NULL, 0));
    else
        fprintf(stderr, "usage: x_probe cursor | x_probe close WINDOW\n");
    XCloseDisplay(display);
    return status;
}
