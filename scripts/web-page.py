#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the two pages from web/index.html into the site's folder, and what
makes the site installable and keeps it offline:
  index.html                the page that fetches tavolin2.js, .wasm and .data,
                            told their sizes so that it can show the progress
  tavolin2-standalone.html  the page with the program, its data, the poster
                            and the icon inside it, for opening from disk; it
                            names no manifest and starts no service worker
  manifest.webmanifest      the installed page's name, icons and screen
  service-worker.js         web/service-worker.js with the site's files and a
                            cache name from the version and their hash
Usage: scripts/web-page.py TEMPLATE SITE STANDALONE_JS VERSION
SITE already holds the three program files, poster.png, favicon.png,
icon-192.png and icon-512.png; VERSION, the project's, takes the template's
VERSION mark, the intro's one-line description (packaging/description.txt)
its SUMMARY marks, the mixer's rate from src/intro.h its MIX_RATE mark (the
page makes its sound at that rate, within the viewer's click) and the colour
around the picture from src/geometry.h its BACKDROP marks, and the message's
credits (scripts/credits.py) its CREDITS mark."""
import base64
import hashlib
import html
import json
import os
import re
import sys

import credits

PLACE = "<!--PROGRAM-->"
VERSION = "<!--VERSION-->"
SUMMARY = "<!--SUMMARY-->"
CREDITS = "<!--CREDITS-->"
DESCRIPTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging",
                           "description.txt")
MIX_RATE = "<!--MIX_RATE-->"
INTRO_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "intro.h")
GEOMETRY_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "geometry.h")
BACKDROP = "<!--BACKDROP-->"
WORKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web",
                      "service-worker.js")
FETCHED = ("tavolin2.js", "tavolin2.wasm", "tavolin2.data")
APP_ICONS = (192, 512)
MANIFEST = "manifest.webmanifest"
# What the service worker keeps: the site's page and all it loads. The
# standalone page is another way of having it offline, not part of this one.
KEPT = ("index.html",) + FETCHED + ("poster.png", "favicon.png", MANIFEST) + tuple(
    "icon-%d.png" % size for size in APP_ICONS)
# The links only the served site has.
SITE_ONLY = ('<link rel="manifest" href="manifest.webmanifest">\n',
             '<link rel="apple-touch-icon" href="icon-192.png">\n')


def fail(text):
    sys.exit("web-page: " + text)


def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


def summary():
    """The English line of packaging/description.txt."""
    with open(DESCRIPTION, encoding="utf-8") as f:
        lines = [line[3:].strip() for line in f if line.startswith("en ")]
    if len(lines) != 1:
        fail("%s must hold one 'en' line" % DESCRIPTION)
    return lines[0]


def backdrop():
    """src/geometry.h's backdrop_rgb as a CSS colour."""
    with open(GEOMETRY_H, encoding="utf-8") as f:
        found = re.search(r"constexpr int backdrop_rgb = 0x([0-9A-Fa-f]{6});", f.read())
    if not found:
        fail("%s names no backdrop_rgb" % GEOMETRY_H)
    return "#" + found.group(1).lower()


def write_manifest(site, colour):
    manifest = {
        "name": "Tavolin 2",
        "short_name": "Tavolin 2",
        "description": summary() + ".",
        "lang": "en",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": colour,
        "theme_color": colour,
        "icons": [{"src": "icon-%d.png" % size, "sizes": "%dx%d" % (size, size),
                   "type": "image/png", "purpose": "any"} for size in APP_ICONS],
    }
    with open(os.path.join(site, MANIFEST), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")


def write_worker(site, version):
    """The worker's cache is named after the version and the kept files'
    bytes, so that any change to the site is a new cache at the next visit."""
    digest = hashlib.sha256()
    for name in sorted(KEPT):
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            fail("the site lacks %s, which the service worker keeps" % name)
        with open(path, "rb") as f:
            data = f.read()
        digest.update(b"%s %d\n" % (name.encode(), len(data)) + data)
    with open(WORKER, encoding="utf-8") as f:
        worker = f.read()
    for mark in ("/*CACHE*/", "/*FILES*/"):
        if worker.count(mark) != 1:
            fail("%s must hold %s once" % (WORKER, mark))
    worker = (worker.replace("/*CACHE*/", "tavolin2-%s-%s" % (version, digest.hexdigest()[:16]))
              .replace("/*FILES*/", json.dumps(list(KEPT))))
    with open(os.path.join(site, "service-worker.js"), "w", encoding="utf-8") as f:
        f.write(worker)


def main():
    if len(sys.argv) != 5:
        fail("usage: web-page.py TEMPLATE SITE STANDALONE_JS VERSION")
    template_path, site, standalone_js, version = sys.argv[1:]
    if not re.fullmatch(r"[0-9A-Za-z.+~-]+", version):
        fail("%r is not a version" % version)
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    for mark in (PLACE, VERSION, MIX_RATE, CREDITS) + SITE_ONLY:
        if template.count(mark) != 1:
            fail("%s must hold %s once" % (template_path, mark))
    if SUMMARY not in template:
        fail("%s must hold %s" % (template_path, SUMMARY))
    with open(INTRO_H, encoding="utf-8") as f:
        rate = re.search(r"constexpr int mix_rate = (\d+);", f.read())
    if not rate:
        fail("%s names no mix_rate" % INTRO_H)
    template = credits.fill_html(template, credits.read_credits())
    template = (template.replace(VERSION, version).replace(SUMMARY, html.escape(summary()))
                .replace(MIX_RATE, rate.group(1)).replace(BACKDROP, backdrop()))

    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in FETCHED}
    files = '<script type="application/json" id="files">%s</script>' % json.dumps(sizes)
    with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as f:
        f.write(template.replace(PLACE, files))

    with open(standalone_js, encoding="utf-8") as f:
        program = f.read()
    # The program sits in a script element's text, which ends at the first
    # "</script" and changes its parsing at "<!--".
    if re.search(r"</script|<!--", program, re.IGNORECASE):
        fail("%s holds text that would end its script element early" % standalone_js)
    page = template.replace(PLACE, '<script type="text/plain" id="program">%s</script>'
                            % program)
    for link in SITE_ONLY:
        page = page.replace(link, "")
    for attribute, name in (('src="poster.png"', "poster.png"),
                            ('href="favicon.png"', "favicon.png")):
        path = os.path.join(site, name)
        if os.path.isfile(path):
            page = page.replace(attribute, '%s="%s"' % (attribute.split("=")[0],
                                                        data_uri(path)))
    with open(os.path.join(site, "tavolin2-standalone.html"), "w", encoding="utf-8") as f:
        f.write(page)

    write_manifest(site, backdrop())
    write_worker(site, version)


if __name__ == "__main__":
    main()
