# SPDX-License-Identifier: MIT
"""Firefox and WebKitGTK for the page's tests, through W3C WebDriver.

Both speak the same WebDriver commands; only the way there differs:
  Firefox   its own Marionette server (firefox-esr --marionette), messages
            "LENGTH:JSON" over a TCP socket on 127.0.0.1, commands
            [0, id, "WebDriver:Name", params], replies [1, id, error, result]
  WebKitGTK WebKitWebDriver (webkit2gtk-driver) over HTTP on 127.0.0.1,
            running MiniBrowser in automation mode on an Xvfb screen of our own
So this is a small client of our own, with nothing beyond Python's standard
library. Each browser's profile and home go in a fresh folder under the
build folder (TAVOLIN_BUILD_DIR), never $HOME, and are removed on closing.

Index
  Session      the WebDriver commands the tests use, over either transport
  Firefox      Marionette: profile, start, the socket
  WebKit       Xvfb, WebKitWebDriver, MiniBrowser, HTTP"""
import base64
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import browser

# The keys the tests press, as WebDriver's key actions name them.
KEYS = {"Escape": "\ue00c", "Enter": "\ue007", "ArrowLeft": "\ue012", "Tab": "\ue004",
        "Shift": "\ue008"}


def home_env(folder, **more):
    """The environment of a browser whose home and XDG folders are all in
    folder. Mesa's shader cache stays off (WebKit's processes would write it
    after the browser has gone), and PulseAudio starts no server of its own
    for a client that finds none."""
    client = folder + "/pulse-client.conf"
    with open(client, "w") as f:
        f.write("autospawn = no\n")
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder + "/config",
               XDG_CACHE_HOME=folder + "/cache", XDG_DATA_HOME=folder + "/data",
               XDG_RUNTIME_DIR=folder + "/run", MESA_SHADER_CACHE_DISABLE="true",
               PULSE_CLIENTCONFIG=client, **more)
    os.makedirs(folder + "/run", mode=0o700, exist_ok=True)
    return env


def stop(process, group=False):
    """Ends a process we started, and with group the process group it leads
    (a driver's browser and the browser's own helpers)."""
    if process is None:
        return
    if group:
        try:
            os.killpg(process.pid, 15)
        except OSError:
            pass
    if process.poll() is None:
        process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if group:
        # The helpers leave after their leader; the group is gone when
        # signalling it fails.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(process.pid, 0)
            except OSError:
                return
            time.sleep(0.05)
        try:
            os.killpg(process.pid, 9)
        except OSError:
            pass


def null_sink(folder, log):
    """A PulseAudio server of our own playing into a null sink, for a browser
    on a machine without a sound device (a headless CI, a container): Firefox
    plays only through PulseAudio, and without a server keeps every
    AudioContext suspended at time 0, gesture or none. The sink's clock runs
    at real time, as a sound card's would. Returns the process and the
    server's address for PULSE_SERVER, or (None, None) without pulseaudio."""
    path = shutil.which("pulseaudio")
    if not path:
        return None, None
    # A socket's path holds at most 107 bytes: under a deep build folder the
    # socket goes in a folder of the profile's linked from the system's
    # temporary folder, which close() removes with the profile.
    socket_path = folder + "/pulse.socket"
    if len(socket_path.encode()) > 100:
        link = tempfile.mkdtemp(prefix="tavolin2-pulse.")
        os.rmdir(link)
        os.symlink(folder, link)
        with open(folder + "/pulse-link", "w") as f:
            f.write(link)
        socket_path = link + "/pulse.socket"
    process = subprocess.Popen(
        [path, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--system=no", "--disable-shm=yes", "--log-target=stderr",
         "--load=module-null-sink sink_name=silent",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_path],
        env=home_env(folder), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    deadline = time.monotonic() + 20
    while not os.path.exists(socket_path):
        if process.poll() is not None or time.monotonic() > deadline:
            stop(process)
            return None, None
        time.sleep(0.05)
    return process, "unix:" + socket_path


# ---------------------------------------------------------------------------
# Session

class Session(browser.Driver):
    """The driver interface over WebDriver commands; a transport supplies
    command(name, params), named as Marionette names them."""

    def open(self, url):
        # Navigate returns once the document has loaded (page load strategy
        # "normal", the default).
        self.command("Navigate", {"url": url})

    # Evaluated as the page's own script would be, for its last value, which
    # WebDriver awaits when it is a promise. The page's eval, not the
    # script's: Marionette runs a script in a sandbox of its own, fresh each
    # time, whose globals fall through to the page's for reading only, so a
    # function set there would count into a name the page never sees. Objects other than plain ones
    # and arrays (an AudioContext, a typed array) come back as {}, as from
    # Chromium: WebDriver would refuse a cyclic one, or send an element's
    # reference.
    EVALUATE = """return Promise.resolve(window.eval(arguments[0])).then(function (v) {
      return v !== null && typeof v === 'object' && !Array.isArray(v) &&
             Object.getPrototypeOf(v) !== Object.prototype ? {} : v; });"""

    def evaluate(self, expression):
        return self.command("ExecuteScript", {"script": self.EVALUATE, "args": [expression]})

    def _pointer(self, x, y, clicks):
        x, y = int(round(x)), int(round(y))
        steps = [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport",
                  "duration": 0}]
        for _ in range(clicks):
            steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.command("PerformActions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": steps}]})
        self.command("ReleaseActions", {})

    def click(self, x=100, y=100):
        self._pointer(x, y, 1)

    def double_click(self, x, y):
        self._pointer(x, y, 2)

    def press(self, key, shift=False):
        value = KEYS.get(key, key)
        steps = [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        if shift:
            steps = [{"type": "keyDown", "value": KEYS["Shift"]}] + steps + \
                [{"type": "keyUp", "value": KEYS["Shift"]}]
        self.command("PerformActions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": steps}]})
        self.command("ReleaseActions", {})

    def screenshot(self):
        return base64.b64decode(self.command("TakeScreenshot", {}))

    def set_viewport(self, width, height):
        # WebDriver sizes the outer window: take the browser's own frame off
        # what it shows, then size it again.
        for _ in range(3):
            inner = self.evaluate("[innerWidth, innerHeight]")
            if inner == [width, height]:
                return
            rect = self.command("GetWindowRect", {})
            self.command("SetWindowRect", {"width": rect["width"] + width - inner[0],
                                           "height": rect["height"] + height - inner[1]})
            self.wait_for("innerWidth == %d && innerHeight == %d" % (width, height),
                          timeout=5, fail=False)


class CommandFailed(RuntimeError):
    pass


# ---------------------------------------------------------------------------
# Firefox

def find_firefox():
    for name in ("firefox-esr", "firefox"):
        path = shutil.which(name)
        if path:
            return path
    browser.skip("no firefox-esr on PATH (scripts/packages-web.txt)")


# Nothing from the network, no first-run pages; the rest of what automation
# wants Marionette sets itself (remote.prefs.recommended).
FIREFOX_PREFS = {
    "marionette.port": 0,                 # any free port, written to MarionetteActivePort
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
}


class Firefox(Session):
    """ratio, when given, is the device-pixel ratio the browser runs at, as
    on a screen of that display scaling; sound=False gives it no sound
    server, as on a machine without one."""
    engine = "firefox"

    def __init__(self, width=1280, height=960, screen=None, ratio=None, sound=True):
        path = find_firefox()
        self.profile = browser.scratch("firefox.")
        prefs = dict(FIREFOX_PREFS)
        if ratio:
            prefs["layout.css.devPixelsPerPx"] = str(ratio)
        with open(self.profile + "/user.js", "w") as f:
            for name, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        # A headless Firefox's screen is MOZ_HEADLESS_WIDTH x MOZ_HEADLESS_HEIGHT.
        screen = screen or (1920, 1080)
        env = home_env(self.profile, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1",
                       MOZ_HEADLESS_WIDTH=str(screen[0]), MOZ_HEADLESS_HEIGHT=str(screen[1]))
        self.log = None if os.environ.get("WEB_TEST_VERBOSE") else tempfile.TemporaryFile()
        self.sound, server = null_sink(self.profile, self.log) if sound else (None, None)
        if server:
            env["PULSE_SERVER"] = server
        self.process = subprocess.Popen(
            [path, "--headless", "--marionette", "--no-remote", "--profile", self.profile,
             "about:blank"], env=env, stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=self.log, start_new_session=True)
        self.socket = None
        self.pending = b""
        self.next_id = 0
        try:
            self._connect()
            self.command("NewSession", {"capabilities": {"alwaysMatch": {}}})
            self.set_viewport(width, height)
        except BaseException:
            self.close()
            raise

    def _connect(self):
        port_file = self.profile + "/MarionetteActivePort"
        deadline = time.monotonic() + 60
        while True:
            if self.process.poll() is not None:
                raise OSError("firefox ended on starting (status %d):\n%s"
                              % (self.process.returncode, self._said()))
            try:
                with open(port_file) as f:
                    port = int(f.read().strip())
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=300)
                break
            except (OSError, ValueError):
                if time.monotonic() > deadline:
                    raise OSError("firefox's Marionette did not answer in 60 s:\n"
                                  + self._said())
                time.sleep(0.1)
        self._read()   # the greeting: {"applicationType": "gecko", ...}

    def _said(self):
        if not self.log:
            return ""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-2000:]

    def _read(self):
        while True:
            if b":" in self.pending:
                length, rest = self.pending.split(b":", 1)
                if len(rest) >= int(length):
                    self.pending = rest[int(length):]
                    return json.loads(rest[:int(length)])
            chunk = self.socket.recv(1 << 20)
            if not chunk:
                raise OSError("firefox closed its Marionette connection")
            self.pending += chunk

    def command(self, name, params):
        self.next_id += 1
        body = json.dumps([0, self.next_id, "WebDriver:" + name, params]).encode()
        self.socket.sendall(b"%d:%s" % (len(body), body))
        while True:
            reply = self._read()
            if reply[0] == 1 and reply[1] == self.next_id:
                break
        if reply[2]:
            raise CommandFailed("%s: %s" % (name, reply[2].get("message", reply[2])))
        result = reply[3]
        return result.get("value") if isinstance(result, dict) and "value" in result \
            else result

    def close(self):
        if self.socket:
            try:
                self.command("DeleteSession", {})
                self.next_id += 1
                body = json.dumps([0, self.next_id, "Marionette:Quit", {}]).encode()
                self.socket.sendall(b"%d:%s" % (len(body), body))
                self.process.wait(10)
            except (OSError, CommandFailed, subprocess.TimeoutExpired):
                pass
            self.socket.close()
            self.socket = None
        stop(self.process, group=True)
        stop(self.sound)
        try:
            with open(self.profile + "/pulse-link") as f:
                os.unlink(f.read())
        except OSError:
            pass
        if self.log:
            self.log.close()
            self.log = None
        shutil.rmtree(self.profile, ignore_errors=True)


# ---------------------------------------------------------------------------
# WebKit

# WebDriver's commands over HTTP, by the names Marionette gives them.
ROUTES = {
    "Navigate": ("POST", "url"), "ExecuteScript": ("POST", "execute/sync"),
    "PerformActions": ("POST", "actions"), "ReleaseActions": ("DELETE", "actions"),
    "TakeScreenshot": ("GET", "screenshot"), "GetWindowRect": ("GET", "window/rect"),
    "SetWindowRect": ("POST", "window/rect"), "DeleteSession": ("DELETE", ""),
}


def find_minibrowser():
    for pattern in ("/usr/lib/*/webkit2gtk-4.1/MiniBrowser", "/usr/lib/*/webkitgtk-6.0/MiniBrowser",
                    "/usr/libexec/webkit2gtk-4.1/MiniBrowser"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    browser.skip("no WebKitGTK MiniBrowser (webkit2gtk-driver, scripts/packages-web.txt)")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(Session):
    """ratio, when given, is GDK's window scale (whole numbers on X11), the
    device-pixel ratio the page gets. display and x_screen_size name the
    Xvfb screen it is shown on."""
    engine = "webkit"

    def __init__(self, width=1280, height=960, screen=None, ratio=None):
        self.ratio = ratio
        driver = shutil.which("WebKitWebDriver")
        if not driver:
            browser.skip("no WebKitWebDriver on PATH (webkit2gtk-driver, "
                         "scripts/packages-web.txt)")
        minibrowser = find_minibrowser()
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            browser.skip("no Xvfb for WebKitGTK's window (xvfb, scripts/packages-web.txt)")
        self.profile = browser.scratch("webkit.")
        self.log = None if os.environ.get("WEB_TEST_VERBOSE") else tempfile.TemporaryFile()
        self.xvfb = self.driver = None
        self.session = None
        try:
            self.x_screen_size = screen or (1920, 1080)
            self._start(xvfb, driver, minibrowser, self.x_screen_size)
            self.set_viewport(width, height)
        except BaseException:
            self.close()
            raise

    def _start(self, xvfb, driver, minibrowser, screen):
        # Xvfb picks a free display and writes its number to the pipe.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
            env=home_env(self.profile), stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=self.log)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = f.readline().strip()
        if not display:
            raise OSError("Xvfb gave no display:\n" + self._said())
        port = free_port()
        # Drawn without its GL compositor (llvmpipe on Xvfb), WebKit's web
        # process no longer crashed now and then under a loaded machine while
        # the frames ran flat out.
        self.display = ":" + display
        scale = {"GDK_SCALE": str(self.ratio)} if self.ratio else {}
        env = home_env(self.profile, DISPLAY=":" + display, GDK_BACKEND="x11",
                       WEBKIT_DISABLE_COMPOSITING_MODE="1", **scale)
        self.driver = subprocess.Popen([driver, "--port=%d" % port], env=env,
                                       stdin=subprocess.DEVNULL, stdout=self.log,
                                       stderr=self.log, start_new_session=True)
        self.base = "http://127.0.0.1:%d" % port
        deadline = time.monotonic() + 30
        while True:
            try:
                self._http("GET", "/status")
                break
            except OSError:
                if self.driver.poll() is not None or time.monotonic() > deadline:
                    raise OSError("WebKitWebDriver did not answer:\n" + self._said())
                time.sleep(0.1)
        options = {"binary": minibrowser, "args": ["--automation"]}
        reply = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": options}}})
        self.session = reply["sessionId"]

    def _said(self):
        if not self.log:
            return ""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-2000:]

    def _http(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=300) as response:
                reply = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as e:
            reply = json.loads(e.read() or b"{}")
            value = reply.get("value", {})
            raise CommandFailed("%s %s: %s %s" % (method, path, value.get("error"),
                                                  value.get("message"))) from None
        return reply.get("value")

    def command(self, name, params):
        method, route = ROUTES[name]
        path = "/session/%s/%s" % (self.session, route) if route else \
            "/session/%s" % self.session
        return self._http(method, path.rstrip("/"), params if method == "POST" else None)

    def close(self):
        if self.session:
            try:
                self.command("DeleteSession", {})
            except (OSError, CommandFailed):
                pass
            self.session = None
        stop(self.driver, group=True)
        stop(self.xvfb)
        if self.log:
            self.log.close()
            self.log = None
        shutil.rmtree(self.profile, ignore_errors=True)
