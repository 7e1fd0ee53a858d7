# SPDX-License-Identifier: MIT
"""The site installed and offline, served from 127.0.0.1 by a server of the
test's own that it can stop:
  offline_test.py manifest    the manifest as Chromium reads it (name, icons,
                              fullscreen, landscape, the backdrop colour) and
                              no installability error (Chromium only)
  offline_test.py offline     after one visit, the page loads and plays with
                              the server gone
  offline_test.py update      a new release on the server replaces the kept
                              files at the next visit, the old cache goes
  offline_test.py lighthouse  Lighthouse's accessibility and best-practices
                              audits on the landing page: none fails
                              (Chromium only)
A second argument names the engine (chromium, the default, firefox or
webkit); an engine without service workers skips the offline cases.
Each browser has a fresh profile and each server a port of its own, so no
other test's browser ever meets a worker of these."""
import functools
import http.server
import json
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
import site_test  # noqa: E402
import web_test  # noqa: E402
from web_test import check  # noqa: E402

SITE = web_test.PAGE
SOURCE = os.environ["TAVOLIN_SOURCE_DIR"]
APP_ICONS = {"icon-192.png": 192, "icon-512.png": 512}


class Server:
    """The site's folder on a free port of 127.0.0.1, until stop()."""

    def __init__(self, folder):
        handler = functools.partial(browser.QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        browser.skip_unless_reachable(self.server)
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def stop(self):
        """Closes the port too: a browser's next request is refused."""
        self.server.shutdown()
        self.server.server_close()


def backdrop():
    with open(os.path.join(SOURCE, "src", "geometry.h"), encoding="utf-8") as f:
        value = re.search(r"constexpr int backdrop_rgb = 0x([0-9A-Fa-f]{6});", f.read())
    return "#" + value.group(1).lower()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


# The worker's state as the page sees it: whether this engine has service
# workers at all, then, once its worker is active and in charge of the page,
# the names of the caches and the files in ours.
HAS_WORKERS = "!!navigator.serviceWorker"
ACTIVE = """navigator.serviceWorker.getRegistration().then(function (registration) {
  return !!registration && !!registration.active && registration.active.state === 'activated'
         && !!navigator.serviceWorker.controller;
})"""
CACHES = """caches.keys().then(function (names) {
  return Promise.all(names.map(function (name) {
    return caches.open(name).then(function (cache) { return cache.keys(); })
      .then(function (requests) {
        return [name, requests.map(function (r) { return r.url.replace(/.*\\//, ''); }).sort()];
      });
  }));
})"""


def kept_files():
    """The files the built worker keeps and its cache's name, read from it."""
    with open(os.path.join(SITE, "service-worker.js"), encoding="utf-8") as f:
        worker = f.read()
    name = re.search(r"var CACHE = '([^']+)';", worker).group(1)
    files = json.loads(re.search(r"var FILES = (\[.*?\]);", worker).group(1))
    return name, files


def visit_until_kept(b, base):
    """One visit that leaves the site kept; returns the caches it left."""
    site_test.wait_ready(b, base)
    if not b.evaluate(HAS_WORKERS):
        browser.skip("%s has no service workers on %s, so the site is not kept for offline use"
                     % (b.engine, base))
    check(b.wait_for(ACTIVE, timeout=120, fail=False) is True,
          "the page's service worker is active and controls the page")
    return b.evaluate(CACHES)


def back_offline(b, base, version, what):
    """Opens the page with the server gone: whether it came back, in that
    version, ready to play."""
    b.open(base)
    back = b.evaluate("!!document.getElementById('version') && "
                      "document.getElementById('version').textContent") == version
    check(back, "%s: the page comes back with the server gone, version %s" % (what, version))
    if back:
        site_test.wait_ready(b, base)
    return back


def plays(b, what):
    site_test.count_flips(b)
    b.click_element("#play")
    check(b.wait_for("document.body.classList.contains('playing')", timeout=30, fail=False),
          "%s: a click on Play starts the intro" % what)
    check(site_test.frames_go_on(b), "%s: the intro draws frame after frame" % what)


# ---------------------------------------------------------------------------
# manifest

def test_manifest(b, server):
    site_test.wait_ready(b, server.base)
    got = b.call("Page.getAppManifest", session=True)
    check(got.get("errors") == [], "the manifest parses without errors (%s)" % got.get("errors"))
    check(got.get("url", "").endswith("/manifest.webmanifest"),
          "the page names manifest.webmanifest (%s)" % got.get("url"))
    manifest = json.loads(got.get("data") or "{}")
    for field, wanted in (("name", "Tavolin 2"), ("short_name", "Tavolin 2"),
                          ("display", "fullscreen"), ("orientation", "landscape"),
                          ("background_color", backdrop()), ("theme_color", backdrop())):
        check(manifest.get(field) == wanted,
              "the manifest's %s is %r (%r)" % (field, wanted, manifest.get(field)))
    icons = {icon["src"]: icon for icon in manifest.get("icons", [])}
    for name, size in APP_ICONS.items():
        icon = icons.get(name, {})
        check(icon.get("sizes") == "%dx%d" % (size, size) and icon.get("type") == "image/png"
              and png_size(os.path.join(SITE, name)) == (size, size),
              "the manifest names %s, a %d px PNG (%s)" % (name, size, icon))
    # Chromium counts a page installable once its worker controls it.
    b.wait_for(ACTIVE, timeout=120, fail=False)
    errors = None
    for _ in range(100):
        errors = b.call("Page.getInstallabilityErrors", session=True)["installabilityErrors"]
        if not errors:
            break
        b.wait_for("new Promise(function (done) { setTimeout(done, 100, true); })")
    check(errors == [], "Chromium finds the page installable (%s)" % errors)


# ---------------------------------------------------------------------------
# offline

def test_offline(b, server):
    name, files = kept_files()
    caches = visit_until_kept(b, server.base)
    check(caches == [[name, sorted(files)]],
          "one visit keeps every file of the site in %s (%s)" % (name, caches))
    server.stop()
    if back_offline(b, server.base, os.environ["TAVOLIN_VERSION"], "offline"):
        plays(b, "offline")


# ---------------------------------------------------------------------------
# update

NEXT_VERSION = "99.0.0"


def test_update(b, server, folder):
    old, _ = kept_files()
    caches = visit_until_kept(b, server.base)
    check([c[0] for c in caches] == [old], "the first visit keeps one release (%s)" % caches)
    # The next release, written over the served one as a host would.
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "web-page.py"),
                    os.path.join(SOURCE, "web", "index.html"), folder,
                    os.path.join(SITE + "-cross", "tavolin2-standalone.js"), NEXT_VERSION],
                   check=True)
    # The server answers a revalidation by the files' times, in whole
    # seconds: the copy and the rewrite may fall within one.
    for file in os.listdir(folder):
        path = os.path.join(folder, file)
        os.utime(path, (os.stat(path).st_atime, os.stat(path).st_mtime + 2))
    with open(os.path.join(folder, "service-worker.js"), encoding="utf-8") as f:
        new = re.search(r"var CACHE = '([^']+)';", f.read()).group(1)
    check(new != old, "a new release names a new cache (%s)" % new)
    b.open(server.base)
    # WebKitGTK 2.52 goes on listing a deleted cache, emptied, for a while:
    # what counts is that no file of the old release is kept.
    gone = b.wait_for("%s.then(function (c) { c = c.filter(function (k) { return k[1].length; });"
                      " return c.length == 1 && c[0][0] == %r; })"
                      % (CACHES, new), timeout=120, fail=False)
    check(gone is True, "the next visit keeps the new release and drops the old (%s)"
          % b.evaluate(CACHES))
    server.stop()
    if back_offline(b, server.base, NEXT_VERSION, "the new release"):
        plays(b, "the new release offline")


# ---------------------------------------------------------------------------
# lighthouse

CATEGORIES = ("accessibility", "best-practices")


def test_lighthouse(server):
    found = subprocess.run([os.path.join(SOURCE, "scripts", "npm-deps.sh"), "--cached",
                            "lighthouse"], capture_output=True, text=True)
    if found.returncode != 0:
        browser.skip("Lighthouse is not installed in the cache: make test's set-up "
                     "(scripts/npm-deps.sh) could not fetch it from the npm registry: %s"
                     % (found.stderr.strip() or "it was not run"))
    lighthouse = os.path.join(found.stdout.strip(), "node_modules", ".bin", "lighthouse")
    chromium = browser.find_chromium()
    work = browser.scratch("lighthouse.")
    process = short = None
    try:
        flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-sync",
                 "--disable-background-networking", "--disable-component-update",
                 "--user-data-dir=" + work + "/profile", "--remote-debugging-port=0"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium keeps its settings under the XDG folders, in the scratch
        # one, and its singleton socket in the temporary folder: one of its
        # own there, with a short path, as a socket's holds at most 107 bytes
        # and a deep build folder's scratch one is longer.
        short = tempfile.mkdtemp(prefix="tavolin2-lh.")
        env = dict(os.environ, CHROME_PATH=chromium, TMPDIR=short, HOME=work,
                   XDG_CONFIG_HOME=work + "/config", XDG_CACHE_HOME=work + "/cache")
        # The browser is started here and Lighthouse given its port: its own
        # launcher gives a browser 25 s to open the port, which a loaded
        # machine's Chromium can take. Chromium names the port in its profile
        # once it listens.
        errors = open(os.path.join(work, "chromium.err"), "w+b")
        process = subprocess.Popen([chromium, *flags, "about:blank"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        active = os.path.join(work, "profile", "DevToolsActivePort")
        port = None
        for _ in range(480):  # a hang's limit, not a speed: four minutes
            if process.poll() is not None:
                break
            if os.path.isfile(active):
                with open(active, encoding="utf-8") as f:
                    first = f.readline().strip()
                if first.isdigit():
                    port = first
                    break
            time.sleep(0.5)
        if port is None:
            errors.seek(0)
            check(False, "Chromium opened its DevTools port for Lighthouse (status %s):\n%s"
                  % (process.poll(), errors.read()[-2000:].decode(errors="replace")))
            return
        report = os.path.join(work, "report.json")
        run = subprocess.run(
            [lighthouse, server.base, "--quiet", "--output=json", "--output-path=" + report,
             "--only-categories=" + ",".join(CATEGORIES), "--port=" + port,
             "--form-factor=desktop", "--screenEmulation.disabled", "--throttling-method=provided",
             "--max-wait-for-load=120000"],
            env=env, capture_output=True, text=True, timeout=300)
        if run.returncode != 0 or not os.path.isfile(report):
            check(False, "Lighthouse ran (status %d):\n%s" % (run.returncode, run.stderr[-3000:]))
            return
        with open(report, encoding="utf-8") as f:
            result = json.load(f)
    finally:
        if process is not None:
            process.terminate()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)
        if short is not None:
            shutil.rmtree(short, ignore_errors=True)
    check(not result.get("runtimeError"), "Lighthouse loaded the page (%s)"
          % result.get("runtimeError"))
    audits = result["audits"]
    for category in CATEGORIES:
        failed = []
        for ref in result["categories"][category]["auditRefs"]:
            audit = audits[ref["id"]]
            if audit["scoreDisplayMode"] in ("binary", "numeric") and audit["score"] is not None \
                    and audit["score"] < 1:
                failed.append("%s (%s)" % (ref["id"], audit["title"]))
        score = result["categories"][category]["score"]
        check(not failed, "Lighthouse %s: score %s, no failed audit%s"
              % (category, score, "; failed: " + ", ".join(failed) if failed else ""))


TESTS = ("manifest", "offline", "update", "lighthouse")
CHROMIUM_ONLY = ("manifest", "lighthouse")


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in TESTS or \
            sys.argv[2:] and sys.argv[2] not in browser.ENGINES:
        sys.exit("usage: offline_test.py %s [%s]" % ("|".join(TESTS), "|".join(browser.ENGINES)))
    name, engine = sys.argv[1], (sys.argv[2:] or ["chromium"])[0]
    if name in CHROMIUM_ONLY and engine != "chromium":
        sys.exit("offline_test.py: %s runs in Chromium only" % name)
    for file in ("index.html", "service-worker.js", "manifest.webmanifest"):
        if not os.path.isfile(os.path.join(SITE, file)):
            browser.skip("no site at %s (web.build made none)" % SITE)
    if name == "update":
        # A copy of the site that the test may overwrite with the next release.
        folder = browser.scratch("site.")
        try:
            for file in os.listdir(SITE):
                shutil.copy(os.path.join(SITE, file), folder)
            server = Server(folder)
            with browser.start(engine) as b:
                test_update(b, server, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    elif name == "lighthouse":
        test_lighthouse(Server(SITE))
    else:
        server = Server(SITE)
        with browser.start(engine) as b:
            {"manifest": test_manifest, "offline": test_offline}[name](b, server)
    if web_test.failures:
        print("%d check(s) failed" % len(web_test.failures))
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
