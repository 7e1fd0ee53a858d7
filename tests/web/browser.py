# SPDX-License-Identifier: MIT
"""The browsers for the page's tests, with nothing from the network.

serve(folder) serves a folder on 127.0.0.1. start(engine) opens one browser
behind one interface, Driver: Chromium (here: the DevTools protocol to one tab
over a pipe, --remote-debugging-pipe, JSON messages ended by NUL on fds 3 and
4, so no WebSocket library is needed), Firefox and WebKitGTK (webdriver.py).
A test whose browser is missing, or cannot start its sandbox (a chroot gives
a normal user no user namespaces), exits with 77, which CTest reports as
skipped.

Index
  Serving      the site on 127.0.0.1, optionally without a browser feature
  Driver       what every engine's driver does, and start(engine)
  Chromium     the DevTools protocol"""
import base64
import functools
import http.server
import io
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


# ---------------------------------------------------------------------------
# Serving

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder. An HTML page comes with the class's prelude as its
    first script, and asked for as PAGE?without=NAME,... with one that deletes
    window.NAME, as in a browser lacking that feature: the same in every
    engine, where a driver has no way of its own to run a script before the
    page's."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}
    prelude = ""

    def log_message(self, *args):
        pass

    def send_head(self):
        path, _, query = self.path.partition("?")
        if path.endswith("/"):
            path += "index.html"
        first = self.prelude
        if query.startswith("without="):
            first += "".join("delete window.%s;" % n
                             for n in query[len("without="):].split(",") if n.isidentifier())
        if not first or not path.endswith(".html"):
            return super().send_head()
        try:
            with open(os.path.join(self.directory, path.lstrip("/")), "rb") as f:
                page = f.read()
        except OSError:
            self.send_error(404, "Not Found")
            return None
        page = page.replace(b"<head>", b"<head><script>%s</script>" % first.encode(), 1)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        return io.BytesIO(page)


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


# ---------------------------------------------------------------------------
# Driver

def scratch(prefix):
    """A fresh folder for a browser's profile and home, in the build folder
    (the system's temporary folder for a test run by hand without one)."""
    parent = os.path.join(os.environ.get("TAVOLIN_BUILD_DIR", tempfile.gettempdir()),
                          "browser-profiles")
    os.makedirs(parent, exist_ok=True)
    return tempfile.mkdtemp(prefix=prefix, dir=parent)


ENGINES = ("chromium", "firefox", "webkit")


class Driver:
    """One browser with one page. Each engine gives open(url), evaluate(js)
    (the value of an expression, a promise awaited), click(x, y) and
    double_click(x, y) at a point of the page, press(key, shift=False),
    screenshot() (PNG, in device pixels), set_viewport(width, height) in CSS
    pixels and close();
    the rest is built on those. start()'s screen is the size fullscreen takes."""
    engine = ""

    def wait_for(self, expression, timeout=60, step=0.05, fail=True):
        """Polls until the expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                if not fail:
                    return value
                raise TimeoutError("still false after %d s: %s" % (timeout, expression))
            time.sleep(step)

    def centre(self, selector):
        return self.evaluate("(function () { var r = document.querySelector(%r)"
                             ".getBoundingClientRect(); return [r.left + r.width / 2,"
                             " r.top + r.height / 2]; })()" % selector)

    def click_element(self, selector):
        self.click(*self.centre(selector))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def start(engine="chromium", width=1280, height=960, screen=None, **options):
    """The engine's browser showing a width x height page; skips (exit 77)
    where the engine is not installed. options go to Firefox's and WebKit's
    drivers (webdriver.py)."""
    if engine == "chromium":
        flags = ("--screen-info={%dx%d}" % screen,) if screen else ()
        return Browser(width, height, extra_flags=flags)
    import webdriver
    return {"firefox": webdriver.Firefox, "webkit": webdriver.WebKit}[engine](
        width, height, screen, **options)


# ---------------------------------------------------------------------------
# Chromium

def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    skip("no chromium on PATH (scripts/packages-web.txt)")


class Browser(Driver):
    engine = "chromium"

    def __init__(self, width=1280, height=960, extra_flags=()):
        self.profile = scratch("chromium.")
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
        # PulseAudio, where it is installed, would start a server of its own
        # for Chromium's audio; Chromium plays without one. Without a runtime
        # folder its client makes one in the system's temporary folder and
        # leaves it there.
        client = self.profile + "/pulse-client.conf"
        with open(client, "w") as f:
            f.write("autospawn = no\n")
        os.makedirs(self.profile + "/run", mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=self.profile + "/config",
                   XDG_CACHE_HOME=self.profile + "/cache", XDG_RUNTIME_DIR=self.profile + "/run",
                   PULSE_CLIENTCONFIG=client)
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

    def double_click(self, x, y):
        for kind, count in (("mousePressed", 1), ("mouseReleased", 1), ("mousePressed", 2),
                            ("mouseReleased", 2)):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                      button="left", clickCount=count)

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", session=True)["data"])

    def set_viewport(self, width, height):
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width,
                  height=height, deviceScaleFactor=1, mobile=False)
        self.wait_for("innerWidth == %d && innerHeight == %d" % (width, height), timeout=10)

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

    KEYS = {"Escape": 27, "a": 65, " ": 32, "Enter": 13, "ArrowLeft": 37, "q": 81, "Tab": 9,
            "Shift": 16}

    def press(self, key, shift=False):
        """A key's press and release; with shift, Shift held around it."""
        code = {"Escape": "Escape", " ": "Space", "Enter": "Enter", "Tab": "Tab",
                "ArrowLeft": "ArrowLeft", "Shift": "ShiftLeft"}.get(key, "Key" + key.upper())
        # Enter types a carriage return, as a keyboard's does: a focused
        # button takes it as a click.
        text = key if len(key) == 1 else "\r" if key == "Enter" else ""
        if shift:
            self.call("Input.dispatchKeyEvent", session=True, type="rawKeyDown", key="Shift",
                      code="ShiftLeft", windowsVirtualKeyCode=16, modifiers=8)
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", session=True,
                      type=kind if text or kind == "keyUp" else "rawKeyDown", key=key,
                      code=code, text=text if kind == "keyDown" else "",
                      windowsVirtualKeyCode=self.KEYS[key], modifiers=8 if shift else 0)
        if shift:
            self.call("Input.dispatchKeyEvent", session=True, type="keyUp", key="Shift",
                      code="ShiftLeft", windowsVirtualKeyCode=16)
