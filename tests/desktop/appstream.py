#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints what a software centre would show of the one component in an
AppStream file, one fact a line, for the shell tests to compare.

Usage: tests/desktop/appstream.py FILE

FILE is a metainfo file or a catalogue as `appstreamcli compose` writes it
(gzip-compressed or not). The lines, each KEY[LANG] VALUE, with [LANG] only
for a translation:
  id ID, name NAME, summary TEXT, developer NAME, launchable DESKTOP-ID,
  description[LANG] TEXT    each paragraph, its blanks collapsed
  icon TYPE SIZE NAME       SIZE is WxH or - (a stock icon has none)
  release VERSION DATE      DATE as YYYY-MM-DD (a catalogue's timestamp too)
The catalogue's <developer_name> and a metainfo's <developer><name> both give
`developer`."""
import datetime
import gzip
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def key(name, element):
    lang = element.get(LANG)
    return "%s[%s]" % (name, lang) if lang else name


def text(element):
    return " ".join("".join(element.itertext()).split())


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: appstream.py FILE")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    root = ET.fromstring(data)
    components = [root] if root.tag == "component" else root.findall("component")
    if len(components) != 1:
        sys.exit("appstream.py: %d components in %s, not one" % (len(components), sys.argv[1]))
    component = components[0]
    facts = set()
    for tag in ("id", "name", "summary", "launchable", "developer_name"):
        for element in component.findall(tag):
            name = "developer" if tag == "developer_name" else tag
            facts.add("%s %s" % (key(name, element), text(element)))
    for element in component.findall("developer/name"):
        facts.add("%s %s" % (key("developer", element), text(element)))
    lines = sorted(facts)
    # A metainfo file marks each translated paragraph; a catalogue gathers them
    # into a <description> of their language.
    for description in component.findall("description"):
        for paragraph in description.findall("p"):
            lang = paragraph.get(LANG) or description.get(LANG)
            name = "description[%s]" % lang if lang else "description"
            lines.append("%s %s" % (name, text(paragraph)))
    for icon in component.findall("icon"):
        size = "%sx%s" % (icon.get("width"), icon.get("height")) if icon.get("width") else "-"
        lines.append("icon %s %s %s" % (icon.get("type"), size, text(icon)))
    for release in component.findall("releases/release"):
        date = release.get("date")
        if date is None and release.get("timestamp"):
            stamp = int(release.get("timestamp"))
            date = datetime.datetime.fromtimestamp(stamp, datetime.timezone.utc).strftime("%Y-%m-%d")
        lines.append("release %s %s" % (release.get("version"), date))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
