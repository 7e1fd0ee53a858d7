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


TESTS = {"landing": test_landing, "progress": test_progress, "fullscreen": test_fullscreen,
         "standalone": test_standalone, "pixels": test_pixels, "screens": test_screens,
         "phone": test_phone}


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
