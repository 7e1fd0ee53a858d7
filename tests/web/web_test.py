# SPDX-License-Identifier: MIT
"""The intro's page in a browser engine, served from 127.0.0.1:
  web_test.py page     title, favicon, black page, whole-multiple scaling,
                       start card, messages without WebAssembly or Web Audio
  web_test.py frames   frames 0, 600 and 3000 equal the native ones, and the
                       canvas shows them widened to 8 bits a channel
  web_test.py sound    the click's handler makes the one AudioContext, which
                       runs at 22,050 Hz; the callback keeps that rate, the
                       samples equal native SDL_mixer's mix
  web_test.py resume   started by a key that gives no user activation (ESC),
                       the page asks for a click; the click starts the sound
  web_test.py keys     started by a key; other keys and clicks change
                       nothing; ESC ends it, the music stops
  web_test.py link     no function of emcc's JavaScript SDL in the output
A second argument names the engine: chromium (the default), firefox or
webkit. Reads the page from TAVOLIN_WEB_PAGE (tests/web/build_test.sh makes
it).
Chromium runs with its own autoplay policy, as a viewer's has it: a page's
sound starts only after a gesture, as in Firefox and Safari."""
import array
import base64
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
import browser  # noqa: E402

PAGE = os.environ["TAVOLIN_WEB_PAGE"]
W, H = 320, 240
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def need_page():
    for name in ("index.html", "tavolin2.js", "tavolin2.wasm", "tavolin2.data"):
        if not os.path.isfile(os.path.join(PAGE, name)):
            browser.skip("no page at %s (web.build made none)" % PAGE)


# Bytes leave the page as base64, in slices small enough for apply().
HELPERS = """
window.b64 = function (bytes) {
  var text = '';
  for (var i = 0; i < bytes.length; i += 8192)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return btoa(text);
};
"""


def bytes_of(b, expression):
    return base64.b64decode(b.evaluate("b64(%s)" % expression))


def ready(b, url):
    b.open(url)
    b.wait_for("document.getElementById('card').textContent == "
               "'Click or press a key to start.'")
    b.evaluate(HELPERS)


def card(b):
    return b.evaluate("document.getElementById('card').hidden ? '' : "
                      "document.getElementById('card').textContent")


# ---------------------------------------------------------------------------
# page

def test_page(b, base):
    ready(b, base + "index.html")
    check(b.evaluate("document.title") == "Tavolin 2", "the title is Tavolin 2")
    icon = b.evaluate("(async () => { var l = document.querySelector('link[rel=icon]');"
                      " var r = await fetch(l.href); return [r.ok, r.headers.get('content-type')];"
                      " })()")
    check(icon == [True, "image/png"], "the favicon is served as a PNG (%s)" % icon)
    check(b.evaluate("getComputedStyle(document.body).backgroundColor") == "rgb(0, 0, 0)",
          "the page is black")
    check(b.evaluate("getComputedStyle(document.getElementById('screen')).imageRendering")
          == "pixelated", "the canvas is scaled with pixelated rendering")

    # Waiting for its card, the page has started neither the window nor the
    # sound: the back end makes both when main opens them, and main would have
    # run up to its first wait along with the runtime's start.
    opened = b.evaluate("[Module.webContext !== undefined, Module.webAudio !== undefined]")
    check(opened == [False, False], "nothing runs before the start card is answered "
          "(window, audio opened: %s)" % opened)

    sizes = [((1280, 960), (1280, 960)), ((1000, 700), (640, 480)), ((959, 720), (640, 480)),
             ((960, 720), (960, 720)), ((1920, 1080), (1280, 960)), ((300, 200), (320, 240))]
    for (vw, vh), want in sizes:
        b.set_viewport(vw, vh)
        # The page hears of the new size with its resize event, which comes
        # before the next animation frame.
        got = b.evaluate("new Promise(function (done) { requestAnimationFrame(function () {"
                         " var r = document.getElementById('screen').getBoundingClientRect();"
                         " done([r.width, r.height]); }); })")
        check(tuple(got) == want, "a %d x %d window shows the canvas at %s (%s)"
              % (vw, vh, want, got))

    # The server's first script takes the feature away before the page's runs.
    for removed, words in (("WebAssembly", "WebAssembly"),
                           ("AudioContext,webkitAudioContext", "Web Audio")):
        b.open(base + "index.html?without=" + removed)
        text = b.evaluate("document.getElementById('card').textContent")
        check(words in text and "needs" in text, "without %s the page says so: %r"
              % (words, text))


# ---------------------------------------------------------------------------
# frames

def not_classic():
    """Why the native programs here do not run on classic SDL 1.2, or None when they do.
    The browser build is classic SDL 1.2; sdl12-compat (the only SDL 1.2 of Debian 13)
    blends by up to 1 a channel differently and resamples its disk audio."""
    run = subprocess.run([os.environ["TAVOLIN_SOURCE_DIR"] + "/scripts/sdl12-compat.sh",
                          "classic"], capture_output=True, text=True)
    return None if run.returncode == 0 else run.stderr.strip()


def channels(frame):
    pixels = array.array("H")
    pixels.frombytes(frame)
    return [c for p in pixels for c in (p >> 11, (p >> 5) & 63, p & 31)]


def within_one(frame, native):
    return len(frame) == len(native) and all(
        abs(a - b) <= 1 for a, b in zip(channels(frame), channels(native)))

def native_frames(frames):
    """Frames from the native intro on SDL's dummy video driver."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    result = {}
    with tempfile.TemporaryDirectory(prefix="tavolin2-frames.") as out:
        subprocess.run([os.environ["TAVOLIN_FRAME_DUMP"], "render", out + "/frame",
                        *map(str, frames)], cwd=os.environ["TAVOLIN_BUILD_DIR"], env=env,
                       check=True)
        for f in frames:
            with open("%s/frame.%d" % (out, f), "rb") as dump:
                result[f] = dump.read()[8:]   # after the slide rectangle
    return result


def widened(frame):
    pixels = array.array("H")
    pixels.frombytes(frame)
    out = bytearray()
    for p in pixels:
        r, g, b = p >> 11, (p >> 5) & 63, p & 31
        out += bytes((r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255))
    return bytes(out)


def test_frames(b, base):
    frames = (0, 600, 3000)
    native = native_frames(frames)
    ready(b, base + "index.html")
    # Every frame flips once: frame k is the page's flip k.
    b.evaluate("""
      window.wanted = {0: 0, 600: 600, 3000: 3000}; window.got = {}; window.flips = 0;
      Module.delayOverride = 0;
      Module.onFrame = function (frame, pitch) {
        var k = wanted[flips++];
        if (k === undefined) return;
        var canvas = document.getElementById('screen');
        got[k] = { pitch: pitch, frame: new Uint8Array(frame),
                   canvas: new Uint8Array(canvas.getContext('2d')
                                          .getImageData(0, 0, 320, 240).data) };
      };""")
    b.click()
    b.wait_for("!!got[3000]", timeout=240, step=0.5)
    compat = not_classic()
    if compat:
        print("note: %s; frames are compared within 1 a channel" % compat)
    for f in frames:
        check(b.evaluate("got[%d].pitch" % f) == 2 * W, "frame %d: the screen's pitch is 640" % f)
        frame = bytes_of(b, "got[%d].frame" % f)
        if compat:
            check(within_one(frame, native[f]), "frame %d is within 1 a channel of the "
                  "native frame" % f)
        else:
            check(frame == native[f], "frame %d is byte for byte the native frame" % f)
        check(bytes_of(b, "got[%d].canvas" % f) == widened(frame),
              "frame %d: the canvas holds it widened to 8 bits a channel" % f)


# ---------------------------------------------------------------------------
# sound

def samples(data):
    s = array.array("h")
    s.frombytes(data)
    first = next(i for i, v in enumerate(s) if v != 0)
    return s[first - first % 2:]


# Every AudioContext the page makes from now on, with the event being
# handled then.
WATCH_CONTEXTS = """
(function () {
  var Real = window.AudioContext;
  if (!Real) return;
  window.contextsMade = [];
  window.AudioContext = function (options) {
    var context = new Real(options);
    contextsMade.push({context: context, during: window.event ? window.event.type : null});
    return context;
  };
  window.AudioContext.prototype = Real.prototype;
})();
"""


def intro_constant(name):
    with open(os.environ["TAVOLIN_SOURCE_DIR"] + "/src/intro.h", encoding="utf-8") as f:
        return int(re.search(r"constexpr int %s = (\d+);" % name, f.read()).group(1))


def mix_rate():
    return intro_constant("mix_rate")


def test_sound(b, base):
    buffers = 60
    with tempfile.TemporaryDirectory(prefix="tavolin2-mix.") as out:
        raw = out + "/mix"
        subprocess.run([os.environ["TAVOLIN_NATIVE_MIX"], os.environ["TAVOLIN_RES_DIR"]
                        + "/zozom.xm", raw, str(buffers * 1024)], check=True,
                       stderr=subprocess.DEVNULL)
        with open(raw, "rb") as f:
            native = samples(f.read())

    ready(b, base + "index.html")
    b.evaluate(WATCH_CONTEXTS)
    # Each buffer comes with the audio clock's time it plays at.
    b.evaluate("""
      window.kept = []; window.times = []; window.sizes = [];
      Module.onAudio = function (s, at) {
        times.push(at);
        sizes.push(s.length);
        if (kept.length < %d) kept.push(new Int16Array(s));
      };""" % buffers)
    b.click()
    # About five seconds of callbacks.
    calls = 120
    b.wait_for("times.length > %d" % calls, timeout=60, step=0.2)
    context = b.evaluate("[Module.webAudio.context.state, Module.webAudio.context.sampleRate]")
    check(context == ["running", mix_rate()], "an AudioContext runs at %d Hz (%s)"
          % (mix_rate(), context))
    made = b.evaluate("contextsMade.map(function (m) { return [m.during,"
                      " m.context === Module.webAudio.context]; })")
    check(made == [["click", True]], "the click's handler made the one context the "
          "music plays through ([event, played through] for each made: %s)" % made)
    # How fast the callbacks come cannot be measured here: the browser reads
    # the clock when the main thread takes the event, and drops buffers the
    # main thread is late for, so a loaded machine shows fewer callbacks per
    # second than the sound needs. What sets the music's speed is measured
    # instead: the node plays buffers of the mix's size at the mix's rate,
    # each callback mixes one such buffer, and since the clock is read after
    # its buffer was asked for, no callback comes before the clock has played
    # the buffers ahead of it.
    frames, channels = intro_constant("mix_buffer_frames"), intro_constant("mix_channels")
    node = b.evaluate("Module.webAudio.node.bufferSize")
    sizes = b.evaluate("sizes.slice(0, %d)" % (calls + 1))
    check(node == frames and set(sizes) == {frames * channels},
          "each buffer is one mix of %d frames (the node's: %d, handed over: %s samples)"
          % (frames, node, sorted(set(sizes))))
    times = b.evaluate("times.slice(0, %d)" % (calls + 1))
    ahead = max(k - t * mix_rate() / frames for k, t in enumerate(times))
    check(ahead <= 2 and times == sorted(times),
          "no callback outruns the audio clock (at most %.1f buffers ahead)" % ahead)
    mixed = b.evaluate("""(function () {
      var all = new Int16Array(kept.length * kept[0].length);
      kept.forEach(function (k, i) { all.set(k, i * k.length); });
      return b64(new Uint8Array(all.buffer)); })()""")
    compat = not_classic()
    if compat:
        print("skipped: the samples against native SDL_mixer's mix: %s" % compat)
        return
    web = samples(base64.b64decode(mixed))
    n = min(len(web), len(native))
    differ = sum(1 for i in range(n) if web[i] != native[i])
    check(n > buffers * 2048 * 0.9 and differ == 0,
          "the first %d samples equal native SDL_mixer's mix (%d differ)" % (n, differ))


# ---------------------------------------------------------------------------
# resume

def sound_notice(b):
    return b.evaluate("document.getElementById('sound').hidden ? '' :"
                      " document.getElementById('sound').textContent")


def test_resume(b, base):
    ready(b, base + "index.html")
    b.evaluate("window.flips = 0; Module.onFrame = function () { ++flips; };")
    # ESC gives the page no user activation: the browser keeps the sound
    # back, and the intro runs silent until the viewer's next gesture.
    b.press("Escape")
    b.wait_for("flips > 10", timeout=60)
    state = b.evaluate("Module.webAudio.context.state")
    # WebKit names a context it holds back "interrupted" at times, the others
    # always "suspended": either way it is not running.
    check(state in ("suspended", "interrupted"),
          "started by ESC, the browser holds the sound back (%s)" % state)
    said = b.wait_for("!document.getElementById('sound').hidden && "
                      "document.getElementById('sound').textContent", timeout=10)
    check("for sound" in said, "and the page asks for a click: %r" % said)
    b.click(50, 50)
    b.wait_for("Module.webAudio.context.state == 'running'", timeout=10)
    b.wait_for("document.getElementById('sound').hidden", timeout=10)
    check(sound_notice(b) == "", "a click starts the sound and the notice goes")
    before = b.evaluate("flips")
    b.wait_for("flips > %d" % (before + 10), timeout=60)
    check(b.evaluate("Module.webAudio.context.currentTime") > 0, "the audio clock runs")


# ---------------------------------------------------------------------------
# keys

def test_keys(b, base):
    ready(b, base + "index.html")
    b.evaluate("window.flips = 0; Module.onFrame = function () { ++flips; };"
               "window.exits = []; window.flipsAtExit = -1; var onExit = Module.onExit;"
               "Module.onExit = function (s) { exits.push(s); flipsAtExit = flips; onExit(s); };")
    b.press("Enter")
    b.wait_for("flips > 10", timeout=60)
    check(card(b) == "", "a key starts the intro and the card goes")
    for key in ("a", " ", "ArrowLeft", "q"):
        b.press(key)
    b.click(50, 50)
    b.click(600, 400)
    before = b.evaluate("flips")
    b.wait_for("flips > %d" % (before + 10), timeout=60)
    check(card(b) == "" and b.evaluate("exits") == [],
          "other keys and clicks change nothing: frames go on")
    # Firefox's context goes on "suspended" until its sound server answers,
    # which on a busy machine takes a second or more.
    check(b.wait_for("Module.webAudio && Module.webAudio.context.state == 'running'",
                     timeout=20, fail=False), "the music goes on")

    b.evaluate("window.context = Module.webAudio.context")
    b.press("Escape")
    ended = b.wait_for("document.getElementById('card').hidden == false && "
                       "document.getElementById('card').textContent", timeout=60)
    check("ended" in ended, "ESC ends the intro and the page says so: %r" % ended)
    check(b.evaluate("exits") == [0], "main returned 0")
    # The context closes when its close() settles, a moment after main returns
    # on a busy machine.
    check(b.wait_for("context.state == 'closed'", timeout=20, fail=False), "the music has stopped")
    counts = b.evaluate("[flipsAtExit, flips]")
    check(counts[0] > 0 and counts[0] == counts[1],
          "no frame follows main's return (flips at the exit, now: %s)" % counts)


# ---------------------------------------------------------------------------
# link

# Besides emscripten's runtime (system calls, file descriptors, environment,
# clock, heap, sleep) the program imports only our back end's web_ functions.
RUNTIME = re.compile(r"___syscall_\w+|_fd_\w+|_environ_\w+|__?emscripten_\w+|web_\w+")


def test_link(b, base):
    script = open(os.path.join(PAGE, "tavolin2.js")).read()
    found = sorted(set(re.findall(r"function (_(?:SDL|Mix)_\w+)", script)))
    check(found == [], "tavolin2.js defines no JavaScript SDL function %s" % found)
    # emcc names the import table asmLibraryArg up to 3.1.2x, wasmImports after.
    imports = re.search(r"(?:asmLibraryArg|wasmImports)\s*=\s*{([^}]*)}", script)
    names = re.findall(r":\s*([\w$]+)", imports.group(1)) if imports else []
    strangers = [n for n in names if not RUNTIME.fullmatch(n)]
    check(names != [] and strangers == [], "the wasm imports only the runtime and our back "
          "end (%d imports; others: %s)" % (len(names), strangers))
    check("_emscripten_sleep" in names, "the frame loop's delay yields to the browser")


TESTS = {"page": test_page, "frames": test_frames, "sound": test_sound,
         "resume": test_resume, "keys": test_keys, "link": test_link}


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in TESTS or \
            sys.argv[2:] and sys.argv[2] not in browser.ENGINES:
        sys.exit("usage: web_test.py %s [%s]" % ("|".join(TESTS), "|".join(browser.ENGINES)))
    need_page()
    if sys.argv[1] == "link":
        test_link(None, None)
    else:
        base = browser.serve(PAGE)
        with browser.start(*sys.argv[2:]) as b:
            TESTS[sys.argv[1]](b, base)
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
