# SPDX-License-Identifier: MIT
"""The site as a visitor and a host meet it, in a browser engine:
  site_test.py landing     before the start the title frame at the canvas's
                           size, the name, a play control and the message's
                           credits; after it the canvas alone
  site_test.py progress    served gzip-encoded from the .gz copies and slowed
                           down, the download's progress climbs to the whole
                           size and the intro starts; a missing file is named
                           with the server's answer
  site_test.py fullscreen  the page's control and a double-click give
                           fullscreen at the largest whole multiple; the first
                           ESC leaves it, the next ends the intro
  site_test.py standalone  the one-file page opened from file:// plays the
                           native frames and mix, fetching nothing; index.html
                           opened so points to it
  site_test.py pixels      at display scalings 1, 1.25, 1.5 and 2 the poster
                           and the playing canvas show every intro pixel as an
                           N x N block of device pixels, N the largest that
                           fits; moved to a denser screen and back they follow
  site_test.py screens     (Chromium only) on desktop windows and a phone's
                           screen both ways up every line of the landing shows
                           whole, off the title frame's logo, the poster whole
  site_test.py phone       (Chromium only) on a phone a tap on Play fullscreen
                           plays with sound, fullscreen, asks for landscape and
                           keeps the screen awake until the page is hidden or
                           the intro ends
  site_test.py ratios      at device-pixel ratios 1 to 4 on phones, tablets and
                           desktop windows (Chromium's emulation; Firefox's
                           ratio preference; WebKitGTK's GDK_SCALE) the poster
                           and a frame held still are N x N blocks, centred
  site_test.py keyboard    Tab and Shift+Tab go between the buttons with a
                           ring of focus and start nothing; Space and Enter
                           do what the focused button says
  site_test.py gestures    a double-click on Play starts it once, windowed; a
                           click while the site loads starts it once loaded
  site_test.py again       after ESC the landing comes back and the intro plays
                           again from its first frame and sample, twice
  site_test.py notice      the sound notice stands beside the picture
  site_test.py silent      (Firefox only) with no sound server the page says
                           once that it plays without music
  site_test.py axe         axe-core finds nothing while loading, on the
                           landing page and after the end
A second argument names the engine: chromium (the default), firefox or
webkit; standalone, pixels, screens and phone are Chromium's alone.
Reads the site from TAVOLIN_WEB_PAGE (tests/web/build_test.sh makes it).
Each case is a function of the browser; the Chromium-only ones emulate
screens through its DevTools protocol."""
import base64
import functools
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
import browser  # noqa: E402
import web_test  # noqa: E402
from web_test import check  # noqa: E402

SITE = web_test.PAGE
FETCHED = ("tavolin2.js", "tavolin2.wasm", "tavolin2.data")
READY = "Click or press a key to start."


def wait_ready(b, url):
    b.open(url)
    b.wait_for("document.getElementById('card').textContent == %r" % READY, timeout=120)
    b.evaluate(web_test.HELPERS)


def rect(b, element):
    return b.evaluate("(function () { var r = document.querySelector(%r)"
                      ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];"
                      " })()" % element)


def shown(b, element):
    return b.evaluate("(function () { var e = document.querySelector(%r);"
                      " return !!e && e.getClientRects().length > 0; })()" % element)


def count_flips(b):
    b.evaluate("window.flips = 0; Module.onFrame = function () { ++flips; };"
               "window.exits = []; var onExit = Module.onExit;"
               "Module.onExit = function (s) { exits.push(s); onExit(s); };")


def frames_go_on(b, more=10):
    """Whether the intro draws more frames without having ended."""
    before = b.evaluate("flips")
    b.wait_for("flips > %d || exits.length > 0" % (before + more), timeout=60)
    return b.evaluate("exits") == []


def canvas_pixels(b, element):
    """The RGBA pixels of an image or canvas drawn 1:1 into a 320 x 240 canvas."""
    return base64.b64decode(b.evaluate(
        "(function () { var c = document.createElement('canvas'); c.width = 320;"
        " c.height = 240; var g = c.getContext('2d');"
        " g.drawImage(document.querySelector(%r), 0, 0, 320, 240);"
        " return b64(new Uint8Array(g.getImageData(0, 0, 320, 240).data)); })()" % element))


# ---------------------------------------------------------------------------
# landing

# Whom the message credits, as scripts/credits.py reads them for the page, with
# the font's "$" as the s-cedilla it stands for.
def message_credits():
    sys.path.insert(0, os.path.join(os.environ["TAVOLIN_SOURCE_DIR"], "scripts"))
    import credits
    found = credits.read_credits()
    return [found[k].replace("$", "\u015f") for k in ("code", "graphics", "music", "font", "group")]


def test_landing(b, base):
    wait_ready(b, base)   # the folder's address: index.html is the page
    check(b.evaluate("document.querySelector('h1').textContent") == "Tavolin 2",
          "the page's heading is the name Tavolin 2")
    what = b.evaluate("document.querySelector('.what').textContent")
    check("intro" in what, "one line says what it is: %r" % what)
    check(shown(b, "#play") and not b.evaluate("document.getElementById('play').disabled"),
          "a play control is shown and enabled")
    credits = b.evaluate("document.querySelector('.credits').textContent")
    missing = [n for n in message_credits() if n not in credits]
    check(missing == [], "the credits name whom the message credits (%r lacks %s)"
          % (credits, missing))
    check("ESC" in b.evaluate("document.body.textContent"), "the page says what ESC does")
    version = b.evaluate("document.getElementById('version').textContent")
    check(version == os.environ["TAVOLIN_VERSION"],
          "the page shows the project's version (%r)" % version)

    check(shown(b, "#poster") and b.evaluate("document.getElementById('poster').complete"),
          "the poster is shown")
    check(rect(b, "#poster") == rect(b, "#screen") and rect(b, "#poster")[2] % 320 == 0,
          "the poster takes the canvas's place and size, a whole multiple (%s)"
          % rect(b, "#poster"))
    check(b.evaluate("getComputedStyle(document.getElementById('poster')).imageRendering")
          == "pixelated", "the poster is enlarged with pixelated rendering")
    native = web_test.native_frames((528,))[528]
    check(canvas_pixels(b, "#poster") == web_test.widened(native),
          "the poster is the intro's title frame, as the canvas would show it")

    count_flips(b)
    b.click(640, 800)
    b.wait_for("flips > 10", timeout=60)
    gone = [e for e in ("#landing", "#poster", "#card") if shown(b, e)]
    check(gone == [], "after the start the landing is gone (still shown: %s)" % gone)
    left, top, w, h = rect(b, "#screen")
    check(b.evaluate("document.elementFromPoint(%d, %d).id" % (left + w / 2, top + h / 2))
          == "screen", "the canvas is what the middle of the page shows")


# ---------------------------------------------------------------------------
# progress

class SiteHandler(browser.QuietHandler):
    """Serves a file's .gz copy gzip-encoded to a browser that accepts it, as
    a host set up for pre-compressed files does; answers 404 for `missing`;
    sends at most `rate` bytes a second when it is set."""
    missing = ()
    encoded = []
    rate = 0

    def send_head(self):
        name = self.path.lstrip("/").split("?")[0]
        if name in self.missing:
            self.send_error(404, "Not Found")
            return None
        gz = os.path.join(self.directory, name + ".gz")
        if name.endswith(".html") or name == "":
            return super().send_head()
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz):
            f = open(gz, "rb")
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(name))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            self.encoded.append(name)
            return f
        return super().send_head()

    def copyfile(self, source, outputfile):
        if not self.rate:
            return super().copyfile(source, outputfile)
        # A twentieth of a second's worth at a time.
        while True:
            chunk = source.read(max(1, self.rate // 20))
            if not chunk:
                return
            outputfile.write(chunk)
            outputfile.flush()
            time.sleep(0.05)


def serve_site(missing=(), prelude="", rate=0):
    handler = type("Handler", (SiteHandler,), {"missing": missing, "encoded": [],
                                               "prelude": prelude, "rate": rate})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=SITE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser.skip_unless_reachable(server)
    return "http://127.0.0.1:%d/" % server.server_address[1], handler


# Every change the page makes to its progress bar, from the document's start.
WATCH_PROGRESS = """
window.progressSeen = [];
new MutationObserver(function (changes) {
  changes.forEach(function (c) {
    if (c.target.id === 'progress' && c.attributeName === 'value')
      progressSeen.push([+c.target.getAttribute('value'), +c.target.getAttribute('max')]);
  });
}).observe(document, {subtree: true, attributes: true, attributeFilter: ['value']});
"""


def test_progress(b, base):
    total = sum(os.path.getsize(os.path.join(SITE, n)) for n in FETCHED)
    # A sixth of the whole size a second on each connection: the download
    # takes a second or more and comes in pieces.
    url, handler = serve_site(prelude=WATCH_PROGRESS, rate=total // 6)
    wait_ready(b, url)
    check(sorted(set(handler.encoded) & set(FETCHED)) == sorted(FETCHED),
          "the program's files came gzip-encoded from their .gz copies (%s)" % handler.encoded)
    seen = b.evaluate("progressSeen")
    values = [v for v, _ in seen]
    check(seen != [] and all(m == total for _, m in seen),
          "the progress counts to the files' whole size, %d bytes" % total)
    check(values == sorted(values) and values[-1:] == [total],
          "the progress only climbs, and reaches the total (last %s)" % values[-1:])
    check(any(0 < v < total for v in values), "the progress shows the download part way "
          "(%d steps)" % len(values))
    count_flips(b)
    b.press("Enter")
    check(frames_go_on(b), "the intro from the gzip-encoded files starts and runs")

    for name in FETCHED:
        url, _ = serve_site(missing=(name,))
        b.open(url)
        said = b.wait_for("document.getElementById('card').textContent.indexOf("
                          "'could not') >= 0 && document.getElementById('card').textContent",
                          timeout=60)
        check(name in said and "404" in said and not shown(b, "#play"),
              "without %s the page names it and the server's answer: %r" % (name, said))


# ---------------------------------------------------------------------------
# fullscreen

SCREEN = (1920, 1080)


def whole_multiple(b):
    """The canvas's scale and whether it is centred in the page's box."""
    left, top, w, h = rect(b, "#screen")
    inner = b.evaluate("[innerWidth, innerHeight]")
    scale = int(w // 320)
    fits = max(1, min(inner[0] // 320, inner[1] // 240))
    return scale, (w, h) == (320 * scale, 240 * scale) and scale == fits and \
        (left, top) == ((inner[0] - w) / 2, (inner[1] - h) / 2)


def test_fullscreen(b, base):
    wait_ready(b, base)
    count_flips(b)
    b.click_element("#fullscreen")
    b.wait_for("document.fullscreenElement && document.fullscreenElement.id == 'stage'",
               timeout=30)
    b.wait_for("flips > 10", timeout=60)
    b.wait_for("innerWidth == screen.width", timeout=10)
    scale, centred = whole_multiple(b)
    check(scale == 4 and centred, "the control gives fullscreen with the canvas 4 x, the "
          "largest whole multiple that fits %d x %d, centred (%s)"
          % (SCREEN + (rect(b, "#screen"),)))
    check(b.evaluate("getComputedStyle(document.getElementById('stage')).cursor") == "none"
          and b.evaluate("getComputedStyle(document.getElementById('stage'))"
                         ".backgroundColor") == "rgb(0, 0, 0)",
          "black around the canvas, and no pointer")

    b.press("Escape")
    b.wait_for("!document.fullscreenElement", timeout=30)
    check(frames_go_on(b), "the first ESC leaves fullscreen, the intro goes on")

    b.double_click(*b.centre("#screen"))
    b.wait_for("!!document.fullscreenElement", timeout=30)
    check(frames_go_on(b), "a double-click on the canvas gives fullscreen again")
    b.press("Escape")
    b.wait_for("!document.fullscreenElement", timeout=30)
    check(frames_go_on(b), "ESC leaves it again and the intro goes on")
    b.press("Escape")
    ended = b.wait_for("!document.getElementById('card').hidden && "
                       "document.getElementById('card').textContent", timeout=60)
    check("ended" in ended and b.evaluate("exits") == [0],
          "out of fullscreen ESC ends the intro: %r" % ended)


# ---------------------------------------------------------------------------
# standalone

def test_standalone(b, base):
    frames, buffers = (0, 600), 40
    native = web_test.native_frames(frames)
    with tempfile.TemporaryDirectory(prefix="tavolin2-standalone.") as out:
        # Alone in a folder of its own: nothing beside it to fetch.
        page = out + "/tavolin2-standalone.html"
        os.symlink(os.path.join(SITE, "tavolin2-standalone.html"), page)
        raw = out + "/mix"
        subprocess.run([os.environ["TAVOLIN_NATIVE_MIX"], os.environ["TAVOLIN_RES_DIR"]
                        + "/zozom.xm", raw, str(buffers * 1024)], check=True,
                       stderr=subprocess.DEVNULL)
        with open(raw, "rb") as f:
            native_mix = web_test.samples(f.read())
        b.call("Network.enable", session=True)
        wait_ready(b, "file://" + page)
        check(b.evaluate("document.getElementById('poster').src.indexOf('data:image/png') == 0"
                         " && document.getElementById('poster').naturalWidth == 320"),
              "the poster is inside the page")
        b.evaluate("""
          window.got = {}; window.flips = 0; window.kept = [];
          Module.delayOverride = 0;
          Module.onFrame = function (frame) {
            var k = flips++;
            if (k === 0 || k === 600) got[k] = new Uint8Array(frame);
          };
          Module.onAudio = function (s) { if (kept.length < %d) kept.push(new Int16Array(s)); };
          """ % buffers)
        b.click()
        b.wait_for("got[600] && kept.length == %d" % buffers, timeout=240, step=0.5)
        compat = web_test.not_classic()
        for f in frames:
            frame = web_test.bytes_of(b, "got[%d]" % f)
            if compat:
                check(web_test.within_one(frame, native[f]), "standalone frame %d is within "
                      "1 a channel of the native one (%s)" % (f, compat))
            else:
                check(frame == native[f], "standalone frame %d is the native frame" % f)
        mixed = base64.b64decode(b.evaluate("""(function () {
          var all = new Int16Array(kept.length * kept[0].length);
          kept.forEach(function (k, i) { all.set(k, i * k.length); });
          return b64(new Uint8Array(all.buffer)); })()"""))
        if compat:
            print("skipped: the standalone mix against native SDL_mixer's: %s" % compat)
        else:
            web = web_test.samples(mixed)
            n = min(len(web), len(native_mix))
            differ = sum(1 for i in range(n) if web[i] != native_mix[i])
            check(n > buffers * 2048 * 0.8 and differ == 0, "the standalone page's first %d "
                  "samples equal native SDL_mixer's mix (%d differ)" % (n, differ))
        asked = sorted({e["params"]["request"]["url"][:80] for e in b.events
                        if e["method"] == "Network.requestWillBeSent"
                        and not e["params"]["request"]["url"].startswith("data:")}
                       - {"file://" + page})
        check(asked == [], "the standalone page asks for nothing else (%s)" % asked)

    b.open("file://" + os.path.join(SITE, "index.html"))
    said = b.wait_for("document.getElementById('card').textContent.indexOf('could not') >= 0"
                      " && document.getElementById('card').textContent", timeout=60)
    check("tavolin2-standalone.html" in said, "index.html opened from disk points to the "
          "standalone page: %r" % said)


# ---------------------------------------------------------------------------
# pixels

# Display scalings as screens ship them: the device-pixel ratio and a window
# in CSS pixels, the browser's own rows above the page included. Where the
# multiple is counted in CSS pixels, it makes blocks of 3 and 4 device pixels
# at 1.25 (a 1920 x 1080 screen), of 4 and 5 at 1.5, and only 2 at 2 where 3
# fit; at 1 the window's halves fall between pixels.
SCALINGS = ((1, (1001, 701)), (1.25, (1536, 864)), (1.5, (1000, 810)), (2, (560, 487)))


def rgb(rgba):
    return bytes(c for i, c in enumerate(rgba) if i % 4 != 3)


def largest(b):
    """The largest whole multiple of 320 x 240 the page holds in device pixels."""
    w, h, ratio = b.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
    return max(1, int(min(w * ratio // 320, h * ratio // 240)))


def device_blocks(b, element, picture):
    """The multiple at which the element shows the 320 x 240 RGB picture,
    each pixel a whole block of device pixels on the device-pixel grid, read
    from a screenshot; with what is wrong, if anything."""
    ratio = b.evaluate("devicePixelRatio")
    left, top, w, h = (v * ratio for v in rect(b, element))
    width, height, shot = browser.png_rgb(b.screenshot())
    scale = round(w / 320)
    x0, y0 = round(left), round(top)
    wrong = []
    if max(abs(v - round(v)) for v in (left, top, w, h)) > 0.02:
        wrong.append("at (%.2f, %.2f) sized %.2f x %.2f, off whole device pixels"
                     % (left, top, w, h))
    if (round(w), round(h)) != (320 * scale, 240 * scale) or \
            x0 + w > width or y0 + h > height:
        wrong.append("%.2f x %.2f device pixels in a %d x %d screenshot"
                     % (w, h, width, height))
        return scale, wrong
    rows = 0
    for y in range(240):
        line = b"".join(picture[3 * (320 * y + x):3 * (320 * y + x) + 3] * scale
                        for x in range(320))
        rows += sum(1 for k in range(scale)
                    if shot[y0 + y * scale + k][3 * x0:3 * x0 + len(line)] != line)
    if rows:
        wrong.append("%d of %d device rows differ from the picture in blocks of %d"
                     % (rows, 240 * scale, scale))
    return scale, wrong


def wait_painted(b):
    b.evaluate("new Promise(function (done) { requestAnimationFrame(function () {"
               " requestAnimationFrame(done); }); })")


def poster_blocks(b):
    """The poster's blocks, read with the landing's lines out of the way."""
    b.evaluate("document.getElementById('landing').style.visibility = 'hidden'")
    wait_painted(b)
    found = device_blocks(b, "#poster", rgb(web_test.widened(
        web_test.native_frames((528,))[528])))
    b.evaluate("document.getElementById('landing').style.visibility = ''")
    return found


def held_frame(b):
    """Starts the intro, holds a frame still and returns it as RGB."""
    count_flips(b)
    b.click(5, 5)
    b.wait_for("flips > 50", timeout=60)
    # A delay of an hour holds the frame the intro draws next.
    b.evaluate("Module.delayOverride = 3600000; window.held = flips + 1")
    b.wait_for("flips >= held", timeout=10)
    wait_painted(b)
    frame = rgb(canvas_pixels(b, "#screen"))
    check(len(set(frame[i:i + 3] for i in range(0, len(frame), 3))) > 100,
          "the frame held has more than 100 colours")
    return frame


def test_pixels(b, base, ratio):
    """One display scaling: the poster, then a frame held still."""
    wait_ready(b, base)
    want = largest(b)
    scale, wrong = poster_blocks(b)
    check(scale == want and wrong == [], "at ratio %s the poster is the title frame %d x %d "
          "in device pixels, the largest that fits (%d x: %s)"
          % (ratio, want, want, scale, wrong))
    scale, wrong = device_blocks(b, "#screen", held_frame(b))
    check(scale == want and wrong == [], "at ratio %s the playing canvas shows the frame "
          "%d x %d in device pixels (%d x: %s)" % (ratio, want, want, scale, wrong))


# Two screens side by side, the second denser: the window is moved there.
SCREENS_APART = "--screen-info={0,0 1600x1000}{1600,0 1600x1000 devicePixelRatio=1.5}"


def test_moved(b, base):
    wait_ready(b, base)
    window = b.call("Browser.getWindowForTarget", session=True)["windowId"]
    b.call("Browser.setWindowBounds", windowId=window, bounds={"left": 1700, "top": 10})
    b.wait_for("devicePixelRatio == 1.5", timeout=10)
    wait_painted(b)
    want = largest(b)
    scale, wrong = poster_blocks(b)
    check(scale == want and wrong == [], "moved to a screen at ratio 1.5, without a reload "
          "the poster is %d x in device pixels (%d x: %s)" % (want, scale, wrong))
    frame = held_frame(b)
    b.call("Browser.setWindowBounds", windowId=window, bounds={"left": 10, "top": 10})
    b.wait_for("devicePixelRatio == 1", timeout=10)
    wait_painted(b)
    want = largest(b)
    scale, wrong = device_blocks(b, "#screen", frame)
    check(scale == want and wrong == [], "moved back while playing, the canvas is %d x "
          "(%d x: %s)" % (want, scale, wrong))


# ---------------------------------------------------------------------------
# screens

# The title frame's logo and its rule lie in rows 8 to 80, across the frame.
LOGO_ROWS = (8, 80)
LINES = ("h1", ".what", "#controls", "#card", ".keys", ".credits")
SCREENS = (((1920, 1080), 1, False), ((1280, 800), 1, False), ((1280, 960), 1.5, False),
           ((390, 844), 3, True), ((844, 390), 3, True))


def landing_reads(b):
    """What keeps the landing from being read: lines cut off or on the logo,
    the poster cut off; none where it reads."""
    wrong = []
    inner = b.evaluate("[innerWidth, innerHeight]")
    left, top, w, h = rect(b, "#poster")
    if left < 0 or top < 0 or left + w > inner[0] + 0.5 or top + h > inner[1] + 0.5:
        wrong.append("the poster at %s" % [left, top, w, h])
    logo = (top + h * LOGO_ROWS[0] / 240, top + h * LOGO_ROWS[1] / 240)
    for line in LINES:
        if not shown(b, line):
            continue
        x, y, lw, lh = rect(b, line + " ")
        if x < 0 or y < 0 or x + lw > inner[0] + 0.5 or y + lh > inner[1] + 0.5:
            wrong.append("%s cut off at %s" % (line, [x, y, lw, lh]))
        if y < logo[1] and y + lh > logo[0]:
            wrong.append("%s on the logo (rows %.0f to %.0f) at %s"
                         % (line, logo[0], logo[1], [x, y, lw, lh]))
    if b.evaluate("document.documentElement.scrollWidth") > inner[0]:
        wrong.append("wider than the screen")
    return wrong


def test_screens(b, base):
    for (width, height), ratio, touch in SCREENS:
        b.emulate(width, height, ratio, touch)
        b.open(base)
        b.wait_for("document.getElementById('card').textContent == %r"
                   % ("Tap to start." if touch else READY), timeout=120)
        wait_painted(b)
        check(landing_reads(b) == [], "a %d x %d %s screen at ratio %s shows the landing "
              "whole, off the logo (%s)" % (width, height, "touch" if touch else "desktop",
                                            ratio, landing_reads(b)))


# ---------------------------------------------------------------------------
# phone

# What the page asks of the screen from now on: each orientation lock and
# wake lock.
WATCH_SCREEN = """
window.orientationsAsked = []; window.wakeLocks = [];
if (navigator.wakeLock) {
  var request = navigator.wakeLock.request.bind(navigator.wakeLock);
  navigator.wakeLock.request = function (type) {
    var asked = request(type);
    asked.then(function (lock) { wakeLocks.push(lock); }, function () {});
    return asked;
  };
}
if (screen.orientation && screen.orientation.lock) {
  var lock = screen.orientation.lock.bind(screen.orientation);
  screen.orientation.lock = function (kind) { orientationsAsked.push(kind); return lock(kind); };
}
"""
HELD = "wakeLocks.map(function (l) { return !l.released; })"


def test_phone(b, base):
    b.emulate(390, 844, 3, touch=True)
    b.open(base)
    b.wait_for("document.getElementById('card').textContent == 'Tap to start.'", timeout=120)
    b.evaluate(web_test.HELPERS)
    b.evaluate(WATCH_SCREEN)
    count_flips(b)
    left, top, w, h = rect(b, "#fullscreen")
    b.tap(left + w / 2, top + h / 2)
    b.wait_for("flips > 10", timeout=60)
    check(b.evaluate("!!document.fullscreenElement"), "a tap on Play fullscreen plays "
          "fullscreen")
    check(b.evaluate("orientationsAsked") == ["landscape"], "and asks for landscape (%s)"
          % b.evaluate("orientationsAsked"))
    check(b.evaluate("Module.webAudio.context.state") == "running", "the tap starts the sound")
    b.wait_for("wakeLocks.length > 0", timeout=10)
    check(b.evaluate(HELD) == [True], "the screen is kept awake while it plays (%s)"
          % b.evaluate(HELD))
    b.hide()
    b.wait_for("document.hidden", timeout=10)
    check(b.evaluate(HELD) == [False], "hidden, the page lets the screen sleep")
    b.hide(False)
    b.wait_for("!document.hidden && wakeLocks.length == 2", timeout=10)
    check(b.evaluate(HELD) == [False, True], "shown again, it keeps it awake again")
    b.press("Escape")
    b.wait_for("!document.fullscreenElement", timeout=30)
    b.press("Escape")
    b.wait_for("exits.length > 0", timeout=60)
    check(b.evaluate(HELD) == [False, False], "at the end the screen may sleep again")


# ---------------------------------------------------------------------------
# ratios

# The device-pixel ratios screens ship with, and where each engine can take
# one: Chromium emulates any on phones, tablets and desktop windows; Firefox
# takes one from a preference at its start; WebKitGTK on X11 takes whole
# ones from GDK_SCALE.
RATIOS = (1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 3, 4)
# CSS pixels, and whether a touch screen: phones and tablets both ways up,
# desktop windows.
VIEWPORTS = (((390, 844), True), ((844, 390), True), ((820, 1180), True),
             ((1180, 820), True), ((1280, 800), False), ((1001, 701), False))
WEBKIT_SCALES = (1, 2, 3)
# Windows in device pixels for the engines whose screenshot is the whole page
# (their CSS size is this over the ratio): a screenshot of a few million
# pixels at every ratio, the picture 4 x and 3 x with room around it.
DEVICE_WINDOWS = ((1400, 1060), (1000, 1250))


def screen_rows(data):
    """A screenshot's rows as RGB, unpacked by ImageMagick (scripts/packages-test.txt):
    in C, where browser.png_rgb takes seconds for a screenshot of millions of
    pixels."""
    width = struct.unpack(">I", data[16:20])[0]
    if not shutil.which("convert"):
        return browser.png_rgb(data)[2]
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=data,
                         capture_output=True, check=True).stdout
    return [raw[k:k + 3 * width] for k in range(0, len(raw), 3 * width)]


# A mark in the page's top left corner, for finding the page on the X screen.
MARK = (1, 254, 3)
MARK_SHOWN = """(function () { var m = document.createElement('div'); m.id = 'mark';
  m.style.cssText = 'position: fixed; left: 0; top: 0; width: 6px; height: 6px;'
    + ' z-index: 9; background: rgb(%d, %d, %d)'; document.body.appendChild(m); })()""" % MARK


class Region:
    """Device pixels of the page, from its top left corner: Chromium's
    screenshot clipped there; WebKit's X screen (its WebDriver screenshot
    takes a minute on a loaded machine), found by a mark in the page's
    corner; Firefox's screenshot. fresh() drops the one last taken."""

    def __init__(self, b):
        self.b = b
        self.shot = None

    def fresh(self):
        self.shot = None

    def x_screen(self):
        """The X screen's rows from the page's top left corner on."""
        self.b.evaluate(MARK_SHOWN)
        wait_painted(self.b)
        width, height = self.b.x_screen_size
        raw = subprocess.run(["import", "-display", self.b.display, "-window", "root",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.b.evaluate("document.getElementById('mark').remove()")
        at = raw.find(bytes(MARK) * 6)
        while at >= 0 and at % 3:
            at = raw.find(bytes(MARK) * 6, at + 1)
        if at < 0:
            raise RuntimeError("no mark of the page's corner on the X screen")
        x, y = at // 3 % width, at // 3 // width
        return [raw[3 * (width * k + x):3 * (width * (k + 1))] for k in range(y, height)]

    def rows(self, x, y, w, h):
        ratio = self.b.evaluate("devicePixelRatio")
        if self.b.engine != "chromium":
            if self.shot is None:
                self.shot = self.x_screen() if self.b.engine == "webkit" else \
                    screen_rows(self.b.screenshot())
            shot, ox, oy = self.shot, 0, 0
        else:
            # A clip's corner at a multiple of 4 CSS pixels lies on a whole
            # device pixel at every ratio swept.
            inner = self.b.evaluate("[innerWidth, innerHeight]")
            cx, cy = (int(v / ratio // 4 * 4) for v in (x, y))
            clip = {"x": cx, "y": cy, "width": min(inner[0] - cx, (x + w) / ratio - cx + 1),
                    "height": min(inner[1] - cy, (y + h) / ratio - cy + 1), "scale": 1}
            shot = screen_rows(base64.b64decode(self.b.call(
                "Page.captureScreenshot", session=True, format="png", optimizeForSpeed=True,
                clip=clip)["data"]))
            ox, oy = round(cx * ratio), round(cy * ratio)
        return [line[3 * (x - ox):3 * (x - ox + w)] for line in shot[y - oy:y - oy + h]]


def busiest(picture, across):
    """The pair of rows (across) or columns with the most changes of colour
    along them: where a wrong block shows."""
    def at(x, y):
        return picture[3 * (320 * y + x):3 * (320 * y + x) + 3]
    if across:
        return max(range(239), key=lambda y: sum(at(x, y) != at(x - 1, y) for x in range(1, 320)))
    return max(range(319), key=lambda x: sum(at(x, y) != at(x, y - 1) for y in range(1, 240)))


def grid_faults(b, region, element, picture, bands):
    """What is wrong with the element as the picture in N x N device-pixel
    blocks on the device-pixel grid, N the largest that fits, centred on
    whole device pixels: read in a band of two rows and one of two columns
    across the whole picture."""
    ratio = b.evaluate("devicePixelRatio")
    want = largest(b)
    stage = rect(b, "#stage")
    left, top, w, h = (v * ratio for v in rect(b, element))
    wrong = []
    if max(abs(v - round(v)) for v in (left, top, w, h)) > 0.02:
        wrong.append("at (%.3f, %.3f) sized %.3f x %.3f device pixels" % (left, top, w, h))
    left, top = round(left), round(top)
    if (round(w), round(h)) != (320 * want, 240 * want):
        wrong.append("%.2f x %.2f device pixels, not %d x" % (w, h, want))
        return wrong
    room = (int(stage[2] * ratio + 0.01) - 320 * want, int(stage[3] * ratio + 0.01) - 240 * want)
    if abs(2 * left - room[0]) > 1 or abs(2 * top - room[1]) > 1:
        wrong.append("at (%d, %d), not centred in (%d, %d) to spare" % ((left, top) + room))
    n = want

    def pixel(x, y):
        return picture[3 * (320 * y + x):3 * (320 * y + x) + 3]
    row, column = bands
    got = region.rows(left, top + row * n, 320 * n, 2 * n)
    for k, line in enumerate(got):
        if line != b"".join(pixel(x, row + k // n) * n for x in range(320)):
            wrong.append("device row %d of intro row %d is not 320 blocks of %d"
                         % (k % n, row + k // n, n))
            break
    got = region.rows(left + column * n, top, 2 * n, 240 * n)
    for k, line in enumerate(got):
        if line != pixel(column, k // n) * n + pixel(column + 1, k // n) * n:
            wrong.append("intro columns %d and %d are not blocks of %d at device row %d"
                         % (column, column + 1, n, k))
            break
    if len(got) != 240 * n:
        wrong.append("the screenshot holds %d of the %d rows" % (len(got), 240 * n))
    return wrong


def sweep(b, cases, element, picture, settle):
    """Each case's faults (settle(case) sets the screen up), none where all
    is well."""
    region, bands = Region(b), (busiest(picture, True), busiest(picture, False))
    found = []
    for case in cases:
        settle(case)
        wait_painted(b)
        region.fresh()
        wrong = grid_faults(b, region, element, picture, bands)
        if wrong:
            found.append("%s: %s" % (case, "; ".join(wrong)))
    return found


def start_and_hold(b):
    """Starts the intro with a key, holds a frame still and returns it."""
    count_flips(b)
    b.press("Enter")
    b.wait_for("flips > 50", timeout=60)
    b.evaluate("Module.delayOverride = 3600000; window.held = flips + 1")
    b.wait_for("flips >= held", timeout=10)
    wait_painted(b)
    return rgb(canvas_pixels(b, "#screen"))


def poster_picture():
    return rgb(web_test.widened(web_test.native_frames((528,))[528]))


def test_ratios_chromium(b, base):
    """Every ratio on phones, tablets and desktop windows, in one browser:
    the poster across all of them, then a frame held still across all."""
    cases = [(ratio, size, touch) for ratio in RATIOS for size, touch in VIEWPORTS]

    def settle(case):
        ratio, (w, h), touch = case
        b.emulate(w, h, ratio, touch)
        b.wait_for("innerWidth == %d && innerHeight == %d && devicePixelRatio == %s"
                   % (w, h, ratio), timeout=10)

    b.open(base)
    b.wait_for("document.getElementById('card').textContent.indexOf('to start') > 0",
               timeout=120)
    b.evaluate(web_test.HELPERS)
    b.evaluate("document.getElementById('landing').style.visibility = 'hidden'")
    found = sweep(b, cases, "#poster", poster_picture(), settle)
    check(found == [], "the poster is whole blocks of device pixels at %d ratios and "
          "viewports (%s)" % (len(cases), found))
    b.evaluate("document.getElementById('landing').style.visibility = ''")
    settle((1, (1280, 800), False))
    frame = start_and_hold(b)
    found = sweep(b, cases, "#screen", frame, settle)
    check(found == [], "the playing canvas is whole blocks of device pixels at %d ratios "
          "and viewports (%s)" % (len(cases), found))


def test_ratios_window(b, base, ratio):
    """One ratio an engine was started with, in windows of a few sizes."""
    def settle(size):
        w, h = int(size[0] / ratio), int(size[1] / ratio)
        if ratio == int(ratio):
            b.set_viewport(w, h)
            return
        # A window's frame in whole device pixels cannot always leave a
        # page of whole CSS pixels: near is as good, as the sweep expects the
        # multiple the page's own size gives.
        inner = b.evaluate("[innerWidth, innerHeight]")
        if abs(inner[0] - w) <= 2 and abs(inner[1] - h) <= 2:
            return
        outer = b.command("GetWindowRect", {})
        b.command("SetWindowRect", {"width": outer["width"] + w - inner[0],
                                    "height": outer["height"] + h - inner[1]})
        b.wait_for("Math.abs(innerWidth - %d) <= 2 && Math.abs(innerHeight - %d) <= 2"
                   % (w, h), timeout=3, fail=False)

    wait_ready(b, base)
    # Firefox takes the nearest ratio of 60 / k (its units): 1.7647 for 1.75.
    got = b.evaluate("devicePixelRatio")
    check(abs(got - ratio) < 0.05, "the engine runs at ratio %s (%s)" % (ratio, got))
    b.evaluate("document.getElementById('landing').style.visibility = 'hidden'")
    found = sweep(b, DEVICE_WINDOWS, "#poster", poster_picture(), settle)
    check(found == [], "at ratio %s the poster is whole blocks of device pixels (%s)"
          % (ratio, found))
    b.evaluate("document.getElementById('landing').style.visibility = ''")
    frame = start_and_hold(b)
    found = sweep(b, DEVICE_WINDOWS, "#screen", frame, settle)
    check(found == [], "at ratio %s the playing canvas is whole blocks of device pixels (%s)"
          % (ratio, found))


# ---------------------------------------------------------------------------
# keyboard

def focus_ring(b):
    """The focused element's id, and whether it shows a ring of focus."""
    return b.evaluate("(function () { var e = document.activeElement,"
                      " s = getComputedStyle(e); return [e.id, e.matches(':focus-visible')"
                      " && s.outlineStyle != 'none' && parseFloat(s.outlineWidth) >= 2]; })()")


def test_keyboard(b, base):
    # WebKitWebDriver sends Shift+Tab as a key the page sees as "Unidentified"
    # (GTK's ISO_Left_Tab, which it does not name): there Tab alone is tried.
    shifts = (False, False) if b.engine == "webkit" else (False, False, True, False)
    if b.engine == "webkit":
        print("note: WebKitWebDriver cannot send Shift+Tab; Tab alone is tried")
    for button, key in (("play", " "), ("fullscreen", "Enter")):
        wait_ready(b, base)
        count_flips(b)
        path = []
        for shift in shifts:
            b.press("Tab", shift=shift)
            path.append(focus_ring(b))
        check(path == [["play", True], ["fullscreen", True], ["play", True],
                       ["fullscreen", True]][:len(shifts)], "Tab and Shift+Tab go between "
              "Play and Play fullscreen, each with a ring of focus (%s)" % path)
        check(b.evaluate("flips") == 0 and shown(b, "#landing"), "and start nothing")
        if button == "play" and b.engine == "webkit":
            b.evaluate("document.getElementById('play').focus()")
        elif button == "play":
            b.press("Tab", shift=True)
        b.press(key)
        b.wait_for("flips > 10", timeout=60)
        check(b.evaluate("!!document.fullscreenElement") == (button == "fullscreen")
              and not shown(b, "#landing"), "%r on %s starts it %s" % (
                  key, button, "fullscreen" if button == "fullscreen" else "windowed"))
    # Any other key starts it, as before, focus or none.
    wait_ready(b, base)
    count_flips(b)
    b.press("Tab")
    b.press("a")
    b.wait_for("flips > 10", timeout=60)
    check(not shown(b, "#landing"), "another key starts it with a button focused")


# ---------------------------------------------------------------------------
# gestures

def watch_mains(b):
    b.evaluate("window.mains = 0; var callMain = Module.callMain;"
               " Module.callMain = function (a) { ++mains; return callMain(a); };")


def test_gestures(b, base):
    wait_ready(b, base)
    count_flips(b)
    watch_mains(b)
    b.double_click(*b.centre("#play"))
    b.wait_for("flips > 10", timeout=60)
    check(b.evaluate("[mains, !!document.fullscreenElement]") == [1, False],
          "a double-click on Play starts it once, windowed ([starts, fullscreen]: %s)"
          % b.evaluate("[mains, !!document.fullscreenElement]"))
    check(frames_go_on(b), "and it plays on")

    # Slowed down to some seconds, the click lands while the files load.
    total = sum(os.path.getsize(os.path.join(SITE, n)) for n in FETCHED)
    url, _ = serve_site(rate=total // 16)
    b.open(url)
    said = b.evaluate("document.getElementById('card').textContent")
    check(said.startswith("Loading"), "the page is still loading: %r" % said)
    count_flips(b)
    b.click_element("#play")
    said = b.evaluate("document.getElementById('card').textContent")
    check("will start" in said and said.startswith("Loading"), "a click while it loads "
          "is taken: the page says it will start (%r)" % said)
    b.wait_for("flips > 10", timeout=120)
    check(not shown(b, "#landing") and frames_go_on(b), "it starts once loaded")
    context = b.wait_for("Module.webAudio && Module.webAudio.context.state == 'running' "
                         "&& Module.webAudio.context.state", timeout=20, fail=False)
    check(context == "running", "with the sound the early click allowed (%s)" % context)


# ---------------------------------------------------------------------------
# again

def first_sounds(b, buffers):
    b.evaluate("window.kept = []; window.first = null; window.flips = 0;"
               " Module.onFrame = function (f) { if (!first) first = new Uint8Array(f);"
               " ++flips; };"
               " Module.onAudio = function (s) { if (kept.length < %d)"
               " kept.push(new Int16Array(s)); };" % buffers)


def test_again(b, base):
    buffers = 8
    native = web_test.native_frames((0,))[0]
    with tempfile.TemporaryDirectory(prefix="tavolin2-mix.") as out:
        subprocess.run([os.environ["TAVOLIN_NATIVE_MIX"], os.environ["TAVOLIN_RES_DIR"]
                        + "/zozom.xm", out + "/mix", str(buffers * 1024)], check=True,
                       stderr=subprocess.DEVNULL)
        with open(out + "/mix", "rb") as f:
            native_mix = web_test.samples(f.read())
    compat = web_test.not_classic()
    wait_ready(b, base)
    footer = b.evaluate("document.querySelector('.keys').textContent")
    for viewing in (1, 2):
        first_sounds(b, buffers)
        b.click()
        b.wait_for("flips > 20 && kept.length == %d" % buffers, timeout=60)
        frame = web_test.bytes_of(b, "first")
        check(frame == native or compat and web_test.within_one(frame, native),
              "viewing %d starts at the intro's first frame" % viewing)
        context = b.wait_for("Module.webAudio.context.state == 'running' && 'running'",
                             timeout=20, fail=False)
        check(context == "running", "viewing %d plays its music" % viewing)
        mixed = web_test.samples(base64.b64decode(b.evaluate("""(function () {
          var all = new Int16Array(kept.length * kept[0].length);
          kept.forEach(function (k, i) { all.set(k, i * k.length); });
          return b64(new Uint8Array(all.buffer)); })()""")))
        n = min(len(mixed), len(native_mix))
        check(compat or n > buffers * 1024 and mixed[:n] == native_mix[:n],
              "viewing %d's music starts at the song's start" % viewing)
        b.press("Escape")
        said = b.wait_for("!document.getElementById('landing').hidden && document"
                          ".getElementById('card').textContent.indexOf('again') > 0 &&"
                          " document.getElementById('card').textContent", timeout=60)
        check(said == "The intro has ended. Click or press a key to play it again.",
              "after viewing %d the page offers another: %r" % (viewing, said))
        wait_painted(b)
        seen = [shown(b, e) for e in ("#poster", "#play", "#landing", "#sound")]
        check(seen == [True, True, True, False], "with the poster, Play and no sound "
              "notice (poster, Play, landing, notice shown: %s)" % seen)
        check(b.evaluate("document.querySelector('.keys').textContent") == footer
              and b.evaluate("location.href") == base, "without a reload, the footer as "
              "it was")


# ---------------------------------------------------------------------------
# silent

WATCH_NOTICE = """
window.noticesSaid = [];
new MutationObserver(function () {
  var n = document.getElementById('sound');
  var said = n.hidden ? '' : n.textContent;
  if (said && said !== noticesSaid[noticesSaid.length - 1]) noticesSaid.push(said);
}).observe(document.getElementById('sound'), {attributes: true, childList: true,
                                              characterData: true, subtree: true});
"""
NO_OUTPUT = "no sound output: playing without music"


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def test_silent(b, base):
    """Firefox with no sound server for it: no AudioContext ever runs."""
    wait_ready(b, base)
    b.evaluate(WATCH_NOTICE)
    count_flips(b)
    b.click()
    b.wait_for("flips > 10", timeout=60)
    said = b.wait_for("noticesSaid.length > 0 && noticesSaid", timeout=30, fail=False)
    check(said == [NO_OUTPUT], "with no sound output the page says so (%s)" % said)
    check(not overlap(rect(b, "#sound"), rect(b, "#screen")), "beside the picture (%s, %s)"
          % (rect(b, "#sound"), rect(b, "#screen")))
    b.click(5, 5)
    b.wait_for("document.getElementById('sound').hidden", timeout=30)
    check(frames_go_on(b) and b.evaluate("noticesSaid") == [NO_OUTPUT], "once, asking for "
          "no click, and plays on (%s)" % b.evaluate("noticesSaid"))


# ---------------------------------------------------------------------------
# notice

# Where the picture leaves room around it the sound notice goes there.
NOTICE_SCREENS = (((1280, 800), 1.5, False), ((1280, 800), 2, False), ((844, 390), 3, True),
                  ((390, 844), 3, True), ((1000, 700), 1, False))


def test_notice(b, base):
    wait_ready(b, base)
    count_flips(b)
    # Started by ESC, the sound is held back and the notice asks for a click.
    b.press("Escape")
    b.wait_for("flips > 10", timeout=60)
    b.wait_for("!document.getElementById('sound').hidden", timeout=10)
    cases = [(size, 1, False) for size in ((1000, 700), (1200, 960), (700, 1000))] \
        if b.engine != "chromium" else NOTICE_SCREENS
    covered = []
    for (w, h), ratio, touch in cases:
        if b.engine == "chromium":
            b.emulate(w, h, ratio, touch)
        else:
            b.set_viewport(w, h)
        b.wait_for("innerWidth == %d && innerHeight == %d" % (w, h), timeout=10)
        wait_painted(b)
        if overlap(rect(b, "#sound"), rect(b, "#screen")) or not shown(b, "#sound"):
            covered.append("%d x %d at %s: %s on %s" % (w, h, ratio, rect(b, "#sound"),
                                                       rect(b, "#screen")))
    check(covered == [], "the sound notice shows beside the picture, not on it (%s)" % covered)


# ---------------------------------------------------------------------------
# axe

def axe_source():
    """axe-core's script, from the cache make test's set-up fills
    (scripts/npm-deps.sh); skips where it is not there."""
    script = os.path.join(os.environ["TAVOLIN_SOURCE_DIR"], "scripts", "npm-deps.sh")
    if not os.path.isfile(script):
        browser.skip("no scripts/npm-deps.sh to find axe-core with")
    found = subprocess.run(["bash", script, "--cached", "axe-core"], capture_output=True,
                           text=True)
    if found.returncode != 0:
        browser.skip("axe-core is not installed (make test's set-up, scripts/npm-deps.sh "
                     "axe-core): %s" % found.stderr.strip())
    with open(os.path.join(found.stdout.strip(), "node_modules", "axe-core", "axe.min.js"),
              encoding="utf-8") as f:
        return f.read()


def violations(b, source):
    """axe-core's violations on the page as it is: [rule, [element, ...]] each."""
    b.evaluate(source + ";0")
    return b.evaluate("axe.run(document, {resultTypes: ['violations']}).then(function (r) {"
                      " return r.violations.map(function (v) { return [v.id,"
                      " v.nodes.map(function (n) { return n.target.join(' '); })]; }); })")


def test_axe(b, base):
    source = axe_source()
    total = sum(os.path.getsize(os.path.join(SITE, n)) for n in FETCHED)
    url, _ = serve_site(rate=total // 16)
    b.open(url)
    check(b.evaluate("document.getElementById('card').textContent").startswith("Loading"),
          "the page is loading")
    found = violations(b, source)
    check(found == [], "axe-core finds nothing while the page loads (%s)" % found)
    wait_ready(b, base)
    found = violations(b, source)
    check(found == [], "nor on the landing page (%s)" % found)
    count_flips(b)
    b.press("Enter")
    b.wait_for("flips > 10", timeout=60)
    b.press("Escape")
    b.wait_for("exits.length > 0 && !document.getElementById('landing').hidden", timeout=60)
    found = violations(b, source)
    check(found == [], "nor after the end (%s)" % found)


TESTS = {"landing": test_landing, "progress": test_progress, "fullscreen": test_fullscreen,
         "standalone": test_standalone, "pixels": test_pixels, "screens": test_screens,
         "phone": test_phone, "ratios": test_ratios_chromium, "keyboard": test_keyboard,
         "gestures": test_gestures, "again": test_again, "silent": test_silent,
         "notice": test_notice, "axe": test_axe}


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in TESTS or \
            sys.argv[2:] and sys.argv[2] not in browser.ENGINES:
        sys.exit("usage: site_test.py %s [%s]" % ("|".join(TESTS), "|".join(browser.ENGINES)))
    engine = (sys.argv[2:] or ["chromium"])[0]
    if sys.argv[1] == "standalone" and engine != "chromium":
        sys.exit("site_test.py: standalone counts requests through Chromium's DevTools")
    for name in ("index.html", "tavolin2-standalone.html", "poster.png") + FETCHED:
        if not os.path.isfile(os.path.join(SITE, name)):
            browser.skip("no site at %s (web.build made none)" % SITE)
    if sys.argv[1] == "pixels":
        base = browser.serve(SITE)
        # Chromium takes a display scaling, or two screens, from its
        # command line.
        for ratio, size in SCALINGS:
            with browser.Browser(*size, extra_flags=("--force-device-scale-factor=%s"
                                                     % ratio,)) as b:
                test_pixels(b, base, ratio)
        with browser.Browser(1500, 950, extra_flags=(SCREENS_APART,)) as b:
            test_moved(b, base)
    elif sys.argv[1] == "ratios" and engine != "chromium":
        # A ratio is the engine's from its start: one browser for each.
        base = browser.serve(SITE)
        for ratio in RATIOS if engine == "firefox" else WEBKIT_SCALES:
            # An X screen with room for the larger window and the frame
            # around it.
            with browser.start(engine, *(int(v / ratio) for v in DEVICE_WINDOWS[0]),
                               screen=(2560, 1600), ratio=ratio) as b:
                test_ratios_window(b, base, ratio)
    elif sys.argv[1] == "silent":
        if engine != "firefox":
            browser.skip("only Firefox can be kept from every sound output here: Chromium "
                         "and WebKitGTK run their audio clocks without a device")
        with browser.start(engine, 1200, 900, screen=SCREEN, sound=False) as b:
            test_silent(b, browser.serve(SITE))
    else:
        # Fullscreen fills the screen; the window is as large.
        size = SCREEN if sys.argv[1] == "fullscreen" else (1280, 960)
        # The progress case serves the site through a throttled server of its
        # own, but the shared one first shows the loopback is up, before a
        # browser driven over it (Firefox, WebKit) is started.
        base = browser.serve(SITE) if sys.argv[1] != "standalone" else None
        with browser.start(engine, *size, screen=SCREEN) as b:
            TESTS[sys.argv[1]](b, base)
    if web_test.failures:
        print("%d check(s) failed" % len(web_test.failures))
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
