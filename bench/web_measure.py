#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the browser build in headless Chromium, served from 127.0.0.1:
the download, the time from the start click to the first frame on the
canvas, and each frame's time in the page (from the end of the 40 ms sleep
to the frame on the canvas: composition, events, the widening to RGBA and
putImageData).
  bench/web_measure.py [PAGE_DIR [SECONDS]]   default build/web, 20 s
The sleep's end is taken from the page's own setTimeout, wrapped before any
script of the page runs; emscripten_sleep wakes through it."""
import os
import statistics
import sys

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

WRAP = """
(function () {
  var plain = window.setTimeout;
  window.wakes = [];
  window.setTimeout = function (callback, ms) {
    var rest = Array.prototype.slice.call(arguments, 2);
    return plain(function () {
      if (ms === 40) wakes.push(performance.now());
      return callback.apply(this, rest);
    }, ms);
  };
  addEventListener('click', function () { window.clickAt = performance.now(); }, true);
})();
"""


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    files = ("index.html", "poster.png", "tavolin2.js", "tavolin2.wasm", "tavolin2.data",
             "favicon.png")
    total = 0
    for name in files:
        size = os.path.getsize(os.path.join(page, name))
        total += size
        print("%-14s %9d bytes" % (name, size))
    print("%-14s %9d bytes" % ("download", total))

    base = browser.serve(page)
    with browser.Browser() as b:
        b.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=WRAP)
        b.open(base + "index.html")
        b.wait_for("document.getElementById('card').textContent.indexOf('Click') == 0")
        b.evaluate("window.flips = []; Module.onFrame = function () {"
                   " flips.push(performance.now()); }")
        b.click()
        b.wait_for("flips.length > %d" % int(seconds * 25), timeout=seconds * 3, step=0.5)
        click, flips, wakes = b.evaluate("[clickAt, flips, wakes]")

    print("first frame    %9.1f ms after the click" % (flips[0] - click))
    # Flip k + 1 follows wake k; the first second is left out.
    times = [flips[k + 1] - wakes[k] for k in range(25, min(len(wakes), len(flips) - 1))]
    times.sort()
    print("frame in page  median %.2f ms, 90th percentile %.2f ms, max %.2f ms (%d frames)"
          % (statistics.median(times), times[len(times) * 9 // 10], times[-1], len(times)))
    rate = (len(flips) - 26) / ((flips[-1] - flips[25]) / 1000)
    print("frame rate     %.1f a second" % rate)


if __name__ == "__main__":
    main()
