#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fills a template's credits and greetings from the scroller's message, so
that the release texts and the page name whom the message names, and a
renamed group needs only the message (and its translation page) changed.
Usage: scripts/credits.py text|html TEMPLATE   (the filled template on stdout)
The message is src/data/scroll_text.cpp beside this script's folder. Its
passages say who made the intro and whom it greets in fixed Turkish frames:
  "Ho$ geldiniz! GROUP gururla sunar..."
  "Kod: CODE.  Grafik: GRAPHICS.  Muzik: MUSIC.  Font: FONT."
  "Selamlar: A, B, C!"  and  "D, E ve F: sizi unutmadik!"      (greeted)
  "G, H ve I: disketlerinizi yakinda geri verecegiz."          (thanked)
text, for plain 7-bit ASCII (the .nfo and file_id.diz), writes the message's
"$" as s and replaces @GROUP@, @CODE@, @GRAPHICS@, @MUSIC@ and @FONT@ within
lines, and lines that are @CREDITS@ or @GREETINGS@ alone with the credits'
two columns and the greetings' paragraph. html, for web/index.html, writes
"$" as s-cedilla and replaces <!--CREDITS--> with the page's credits line."""
import html
import os
import re
import sys
import textwrap

MESSAGE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                                        "data", "scroll_text.cpp"))
NAME = r"[A-Za-z$' ]+?"
NAMES = r"[A-Za-z$', ]+?"
# Each frame as the refusal names it, and as it is matched.
FRAMES = {
    "group": ("Ho$ geldiniz! GROUP gururla sunar...",
              r"Ho\$ geldiniz! (%s) gururla sunar\.\.\." % NAME),
    "roles": ("Kod: CODE.  Grafik: GRAPHICS.  Muzik: MUSIC.  Font: FONT.",
              r"Kod: (%s)\.  Grafik: (%s)\.  Muzik: (%s)\.  Font: (%s)\." % ((NAME,) * 4)),
    "greeted": ("Selamlar: A, B, C!", r"Selamlar: (%s)!" % NAMES),
    "greeted_more": ("D, E ve F: sizi unutmadik!", r"(%s): sizi unutmadik!" % NAMES),
    "thanked": ("G, H ve I: disketlerinizi yakinda geri verecegiz.",
                r"(%s): disketlerinizi yakinda geri verecegiz\." % NAMES),
}
# The .nfo's greetings: its indent and widest line.
INDENT = "  "
WIDTH = 76


def fail(text):
    sys.exit("credits: " + text)


def passages(path=MESSAGE):
    """The message's passages, the string literals of its message[] table."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    table = re.search(r"constexpr std::string_view message\[\] = \{(.*?)\n\};", source, re.S)
    if not table:
        fail("%s holds no message[] table" % path)
    return [bytes(s, "ascii").decode("unicode_escape")
            for s in re.findall(r'^\s*"((?:[^"\\]|\\.)*)",?$', table.group(1), re.M)]


def names_of(listed):
    """'A, B ve C' as [A, B, C]."""
    return [n.strip() for n in re.split(r", | ve ", listed) if n.strip()]


def read_credits(path=MESSAGE):
    """The names in the message: group, code, graphics, music, font, greeted
    and thanked, each as the message writes it ("$" for s-cedilla)."""
    found = {}
    for key, (form, frame) in FRAMES.items():
        hits = [m for m in (re.fullmatch(frame, p) for p in passages(path)) if m]
        if len(hits) != 1:
            fail("%s has %s passage of the form \"%s\"" % (path, "more than one" if hits else "no",
                                                           form))
        found[key] = hits[0].groups()
    code, graphics, music, font = found["roles"]
    return {
        "group": found["group"][0], "code": code, "graphics": graphics, "music": music,
        "font": font,
        "greeted": names_of(found["greeted"][0]) + names_of(found["greeted_more"][0]),
        "thanked": names_of(found["thanked"][0]),
    }


def as_ascii(name):
    return name.replace("$", "s")


def as_html(name):
    """s-cedilla for "$", capital at a word's start."""
    return re.sub(r"(^|(?<= ))\$", "&#350;", html.escape(name)).replace("$", "&#351;")


def listing(names):
    return ", ".join(names[:-1]) + " and " + names[-1] if len(names) > 1 else names[0]


def fill_text(template, c):
    """The .nfo's and file_id.diz's marks, in plain ASCII."""
    cell = lambda label, name: ((label + " ").ljust(15, ".") + " " + as_ascii(name)).ljust(36)
    lines = []
    for line in template.split("\n"):
        if line == "@CREDITS@":
            lines.append((" " * 8 + cell("Code", c["code"]) + cell("Music", c["music"])).rstrip())
            lines.append((" " * 8 + cell("Graphics", c["graphics"])
                          + cell("Font", c["font"])).rstrip())
        elif line == "@GREETINGS@":
            # A name is never broken across lines: its blanks are held as \x01.
            greeted = [as_ascii(n).replace(" ", "\x01") for n in c["greeted"]]
            thanked = [as_ascii(n).replace(" ", "\x01") for n in c["thanked"]]
            text = ("%s sends its greetings to %s, and its thanks to %s, whose floppy disks it "
                    "will give back soon, and to the mothers who brewed tea at midnight."
                    % (as_ascii(c["group"]), listing(greeted), listing(thanked)))
            lines += [l.replace("\x01", " ") for l in
                      textwrap.wrap(text, WIDTH, initial_indent=INDENT, subsequent_indent=INDENT)]
        else:
            for key in ("group", "code", "graphics", "music", "font"):
                line = line.replace("@%s@" % key.upper(), as_ascii(c[key]))
            lines.append(line)
    return "\n".join(lines)


def fill_html(template, c):
    """The page's credits line at <!--CREDITS-->."""
    line = ("%s presents &middot; code <b>%s</b> &middot;\n      graphics <b>%s</b> &middot; "
            "music <b>%s</b> &middot; font <b>%s</b>"
            % tuple(as_html(c[k]) for k in ("group", "code", "graphics", "music", "font")))
    return template.replace("<!--CREDITS-->", line)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("text", "html"):
        fail("usage: credits.py text|html TEMPLATE")
    with open(sys.argv[2], encoding="utf-8") as f:
        template = f.read()
    c = read_credits()
    sys.stdout.write(fill_text(template, c) if sys.argv[1] == "text" else fill_html(template, c))


if __name__ == "__main__":
    main()
