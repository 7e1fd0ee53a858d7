# SPDX-License-Identifier: MIT
"""Headless Chromium for the page's tests, with nothing from the network.

serve(folder) serves a folder on 127.0.0.1; Browser starts Chromium with a
fresh profile and speaks the DevTools protocol to one tab over a pipe
(--remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4), so no
WebSocket library is needed. A test whose browser is missing, or cannot start
its sandbox (a chroot gives a normal user no user namespaces), exits with 77,
which CTest reports as skipped."""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import struct
import time
import zlib

SKIP = 77


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def skip_unless_reachable(server):
    """Skips the test when nothing can connect to server, a started server of
    127.0.0.1: a network namespace of its own (a bare unshare -n) has its
    loopback down, where the port binds but no connection reaches it."""
    try:
        socket.create_connection(server.server_address, timeout=10).close()
    except OSError as e:
        server.shutdown()
        skip("cannot reach a server on 127.0.0.1 (%s): the loopback interface is down, "
             "as in a bare unshare -n; 'ip link set lo up' there gives one" % e.strerror)


def serve(folder):
    """Serves folder on a free port of 127.0.0.1; returns the base address."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    skip_unless_reachable(server)
    return "http://127.0.0.1:%d/" % server.server_address[1]


def png_rgb(data):
    """A PNG's width, height and rows of RGB bytes: the 8-bit truecolour
    ones (with or without alpha, not interlaced) that screenshots come as."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, packed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("a PNG of depth %d, colour type %d" % (depth, colour))
        elif kind == b"IDAT":
            packed += chunk
        at += 12 + length
    step = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(packed), width * step
    rows, above = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = above[i], above[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                      up if pb <= pc else corner)) & 255
        above = line
        rows.append(bytes(line) if step == 3 else
                    bytes(b for k, b in enumerate(line) if k % 4 != 3))
    return width, height, rows


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    skip("no chromium on PATH (scripts/packages-web.txt)")


class Browser:
    def __init__(self, width=1280, height=960, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="tavolin2-chromium.")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + self.profile,
                 "--remote-debugging-pipe", "--window-size=%d,%d" % (width, height),
                 *extra_flags]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        # The pipe ends are close-on-exec; the copies dup2 makes on 3 and 4
        # are not, so exactly those two reach the browser. The ends may be 3
        # or 4 themselves (with no other descriptor open), where dup2 would
        # leave them close-on-exec or overwrite one: copies above them first.
        def child_fds():
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        # Chromium keeps its crash reports' settings under the XDG configuration
        # folder and GTK its dconf cache under the XDG cache folder, whatever the
        # profile: both go in the profile too, so the home folder stays as it was.
        env = dict(os.environ, XDG_CONFIG_HOME=self.profile + "/config",
                   XDG_CACHE_HOME=self.profile + "/cache")
        self.stderr = None if os.environ.get("WEB_TEST_VERBOSE") else tempfile.TemporaryFile()
        self.process = subprocess.Popen([find_chromium(), *flags, "about:blank"], env=env,
                                        close_fds=False, preexec_fn=child_fds,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.pending = b""
        self.next_id = 0
        self.events = []
        try:
            target = self.call("Target.createTarget", url="about:blank")["targetId"]
        except OSError:
            self._start_failed()
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)

    def _start_failed(self):
        """Skips when Chromium said it has no sandbox; any other failure stays one."""
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        said = ""
        if self.stderr:
            self.stderr.seek(0)
            said = self.stderr.read().decode(errors="replace")
        shutil.rmtree(self.profile, ignore_errors=True)
        for line in said.splitlines():
            if "No usable sandbox" in line:
                skip("chromium says it has no usable sandbox: it needs user namespaces, "
                     "which this system (a chroot, say) does not give a normal user")
        raise OSError("chromium closed its DevTools pipe on starting (status %s):\n%s"
                      % (self.process.returncode, said[-2000:]))

    def close(self):
        try:
            self.call("Browser.close")
        except OSError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        if self.stderr:
            self.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read_message(self):
        while b"\0" not in self.pending:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise OSError("chromium closed its DevTools pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        """Sends one command, to the tab when session is set; returns its result."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page; promises are awaited."""
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page threw: %s" % json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, step=0.05):
        """Polls until the expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("still false after %d s: %s" % (timeout, expression))
            time.sleep(step)

    def open(self, url):
        """Navigates and returns once the new document's load event has fired."""
        self.events = [e for e in self.events if e["method"] != "Page.loadEventFired"]
        self.call("Page.navigate", session=True, url=url)
        deadline = time.monotonic() + 60
        while not any(e["method"] == "Page.loadEventFired" for e in self.events):
            if time.monotonic() > deadline:
                raise TimeoutError("no load event from " + url)
            message = self._read_message()
            if "method" in message:
                self.events.append(message)

    def screenshot(self):
        """The page as a PNG, in device pixels."""
        return base64.b64decode(self.call("Page.captureScreenshot", session=True,
                                          format="png")["data"])

    def click(self, x=100, y=100):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                      button="left", clickCount=1)

    def tap(self, x, y):
        """A finger's tap; needs emulate(touch=True) first (Chromium only)."""
        self.call("Input.dispatchTouchEvent", session=True, type="touchStart",
                  touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", session=True, type="touchEnd", touchPoints=[])

    def emulate(self, width, height, ratio, touch=False):
        """A screen of width x height CSS pixels at a device-pixel ratio, a
        phone's (touch, a mobile viewport) or not (Chromium only)."""
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width,
                  height=height, deviceScaleFactor=ratio, mobile=touch)
        self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=touch,
                  maxTouchPoints=5 if touch else 1)

    def hide(self, hidden=True):
        """Puts another tab in front of the page, hiding it, or closes that
        tab again, showing the page (Chromium only)."""
        if hidden:
            self.cover = self.call("Target.createTarget", url="about:blank")["targetId"]
            self.call("Target.activateTarget", targetId=self.cover)
        else:
            self.call("Target.closeTarget", targetId=self.cover)

    KEYS = {"Escape": 27, "a": 65, " ": 32, "Enter": 13, "ArrowLeft": 37, "q": 81}

    def press(self, key):
        code = {"Escape": "Escape", " ": "Space", "Enter": "Enter",
                "ArrowLeft": "ArrowLeft"}.get(key, "Key" + key.upper())
        text = key if len(key) == 1 else ""
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", session=True,
                      type=kind if text or kind == "keyUp" else "rawKeyDown", key=key,
                      code=code, text=text if kind == "keyDown" else "",
                      windowsVirtualKeyCode=self.KEYS[key])
