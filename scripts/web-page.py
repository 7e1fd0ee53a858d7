#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the two pages from web/index.html into the site's folder:
  index.html                the page that fetches tavolin2.js, .wasm and .data,
                            told their sizes so that it can show the progress
  tavolin2-standalone.html  the page with the program, its data, the poster
                            and the icon inside it, for opening from disk
Usage: scripts/web-page.py TEMPLATE SITE STANDALONE_JS VERSION
SITE already holds the three program files, poster.png and favicon.png;
VERSION, the project's, takes the template's VERSION mark, the intro's
one-line description (packaging/description.txt) its SUMMARY marks, the
message's credits (scripts/credits.py) its CREDITS mark, and the mixer's rate
from src/intro.h its MIX_RATE mark: the page makes its sound at that rate,
within the viewer's click."""
import base64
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
FETCHED = ("tavolin2.js", "tavolin2.wasm", "tavolin2.data")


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


def main():
    if len(sys.argv) != 5:
        fail("usage: web-page.py TEMPLATE SITE STANDALONE_JS VERSION")
    template_path, site, standalone_js, version = sys.argv[1:]
    if not re.fullmatch(r"[0-9A-Za-z.+~-]+", version):
        fail("%r is not a version" % version)
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    for mark in (PLACE, VERSION, MIX_RATE, CREDITS):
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
                .replace(MIX_RATE, rate.group(1)))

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
    for attribute, name in (('src="poster.png"', "poster.png"),
                            ('href="favicon.png"', "favicon.png")):
        path = os.path.join(site, name)
        if os.path.isfile(path):
            page = page.replace(attribute, '%s="%s"' % (attribute.split("=")[0],
                                                        data_uri(path)))
    with open(os.path.join(site, "tavolin2-standalone.html"), "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
