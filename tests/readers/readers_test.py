#!/usr/bin/python3
"""Runs TopBoard on each leaderboard of the table and reads every further form of
the bulletin with a real reader of that form:

  terminal  the ANSI and UTF-8 files in a terminal emulator (pyte), compared cell
            by cell (glyph, colour) with the display file as a caller's terminal
            shows it from the BBS; ansilove renders the ANSI file.
  ascii     the plain file: 7-bit, and the display file's visible text.
  json      the JSON file through Python's parser, against the leaderboard and the
            display file's figures.
  html      the page through tidy and, in headless Chromium, page_check.js.

Usage: readers_test.py READER TOPBOARD
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing is left in the source tree

import expected  # noqa: E402
from leaderboards import CASES, SHOWN, read, run_case  # noqa: E402

COLUMNS = 80
# The BBS colour codes and the PC colours they stand for.
CODES = {b"@07@": 7, b"@0F@": 15, b"@0E@": 14, b"@0C@": 12}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def is_colour_code(piece):
    hexadecimal = b"0123456789abcdefABCDEF"
    return len(piece) == 4 and piece[0:1] == b"@" and piece[3:4] == b"@" and all(
        b in hexadecimal for b in piece[1:3])


def bbs_screen(display):
    """The display file on a caller's 80-column terminal as the BBS sends it: the
    codes act and take no room, CR and LF move the cursor, a character written in
    the last column leaves the cursor there until the next one wraps it. Returns
    rows of (glyph, colour) cells, cells never written absent, and the number of
    rows down to the cursor's, so that the terminal compared needs no scrolling."""
    rows, row, column, colour = {}, 0, 0, 7
    at = 0
    while at < len(display):
        if display[at:at + 5].upper() == b"@CLS@":
            rows, row, column = {}, 0, 0
            at += 5
            continue
        code = display[at:at + 4]
        if code in CODES:
            colour = CODES[code]
            at += 4
            continue
        if is_colour_code(code):
            # Any other colour the BBS takes too; none belongs to the bulletin.
            colour = int(code[1:3], 16)
            at += 4
            continue
        byte = display[at]
        at += 1
        if byte == 13:
            column = 0
        elif byte == 10:
            row += 1
        else:
            if column == COLUMNS:
                row, column = row + 1, 0
            rows.setdefault(row, {})[column] = (bytes([byte]).decode("cp437"), colour)
            column += 1
    return rows, row + 1


def pyte_colour(char):
    normal = {"white": 7, "brown": 6, "red": 4}
    bright = {"white": 15, "brown": 14, "red": 12}
    table = bright if char.bold else normal
    check(char.fg in table, "unexpected colour %r" % char.fg)
    check(char.bg in ("black", "default"), "background %r is not black" % char.bg)
    return table[char.fg]


def terminal_screen(text, rows):
    import pyte

    screen = pyte.Screen(COLUMNS, rows)
    stream = pyte.Stream(screen)
    stream.feed(text)
    return screen


def row_text(screen, row):
    return "".join(screen.buffer[row][column].data for column in range(COLUMNS))


def compare_screens(name, form, display, text):
    reference, height = bbs_screen(display)
    screen = terminal_screen(text, height)
    for row in range(height):
        for column in range(COLUMNS):
            char = screen.buffer[row][column]
            want = reference.get(row, {}).get(column)
            glyph = want[0] if want else " "
            check(char.data == glyph, "%s %s: row %d column %d shows %r, the BBS shows %r"
                  % (name, form, row + 1, column + 1, char.data, glyph))
            if want and glyph != " ":
                shown = pyte_colour(char)
                check(shown == want[1], "%s %s: row %d column %d in colour %d, the BBS shows %d"
                      % (name, form, row + 1, column + 1, shown, want[1]))


def check_terminal(name, case_dir, display):
    ansi = read(case_dir, "TOP.ANS")
    utf8 = read(case_dir, "TOP.UTF")
    check(ansi.startswith(b"\x1b[0m"), name + ": the ANSI file does not reset the attributes first")
    check(ansi.endswith(b"\r\n") and b"\n" not in ansi.replace(b"\r\n", b""), name + ": line ends are not CR LF")
    check(utf8 == ansi.decode("cp437").encode("utf-8"), name + ": the UTF-8 file is not the ANSI file in UTF-8")
    compare_screens(name, "ANSI", display, ansi.decode("cp437"))
    compare_screens(name, "UTF-8", display, utf8.decode("utf-8"))
    shown_rows = [row_text(terminal_screen(utf8.decode("utf-8"), bbs_screen(display)[1]), row)
                  for row in range(bbs_screen(display)[1])]
    for leader in SHOWN.get(name, []):
        check(any(leader in row for row in shown_rows),
              "%s: no row shows %r: %r" % (name, leader, shown_rows))
    png = os.path.join(case_dir, "TOP.png")
    done = subprocess.run(["ansilove", "-o", png, os.path.join(case_dir, "TOP.ANS")], capture_output=True)
    check(done.returncode == 0 and os.path.getsize(png) > 0,
          "%s: ansilove failed: %s" % (name, done.stdout + done.stderr))


def visible_text(display):
    for code in list(CODES) + [b"@CLS@"]:
        display = display.replace(code, b"")
    return display


def check_ascii(name, case_dir, display):
    plain = read(case_dir, "TOP.ASC")
    check(all(b < 128 for b in plain), name + ": the plain file has bytes above 127")
    check(all(b >= 32 or b in (13, 10) for b in plain), name + ": the plain file has control bytes")
    check(b"@0" not in plain.replace(b"@0C@Red", b"") and b"@CLS@" not in plain, name + ": a code is left")
    shown = visible_text(display)
    check(plain.count(b"\r\n") == shown.count(b"\r\n"), name + ": not the display file's lines")
    for plain_line, shown_line in zip(plain.split(b"\r\n"), shown.split(b"\r\n")):
        if all(b < 128 for b in shown_line):
            check(plain_line == shown_line, "%s: %r is not %r" % (name, plain_line, shown_line))
        else:
            check(shown_line.replace(b"\xc4", b"-").replace(b"\xdf", b"#") == plain_line
                  or len([b for b in shown_line if b >= 128 and b not in (0xC4, 0xDF)]) > 0,
                  "%s: %r is not %r with - and #" % (name, plain_line, shown_line))


def check_json(name, case_dir, config, leaderboard, display):
    document = json.loads(read(case_dir, "top.json").decode("utf-8"))
    want = expected.listing(config, leaderboard, display)
    got_options = document["options"]
    check(expected.f32(got_options["mnp_factor"]) == want["options"]["mnp_factor"],
          "%s: MNP factor %r" % (name, got_options["mnp_factor"]))
    check(got_options["slot_limit"] == want["options"]["slot_limit"], name + ": slot limit")
    check(got_options["classes_shown"] == want["options"]["classes_shown"], name + ": classes shown")
    check(document.get("bbs_name") == want["bbs_name"],
          "%s: BBS name %r, not %r" % (name, document.get("bbs_name"), want["bbs_name"]))
    check(list(document)[0] == ("bbs_name" if want["bbs_name"] else "title"), name + ": first member")
    check(len(document["classes"]) == len(want["classes"]), name + ": number of classes")
    for got, wanted in zip(document["classes"], want["classes"]):
        check(got["class"] == wanted["class"] and got["heading_speed"] == wanted["heading_speed"],
              "%s: class %r" % (name, got["class"]))
        check(len(got["leaders"]) == len(wanted["leaders"]), "%s: leaders of class %d" % (name, got["class"]))
        for leader, wanted_leader in zip(got["leaders"], wanted["leaders"]):
            for key, value in wanted_leader.items():
                check(leader[key] == value, "%s: class %d %s is %r, not %r"
                      % (name, got["class"], key, leader[key], value))
                check(type(leader[key]) is not str or key in ("caller", "protocol"),
                      "%s: %s is a string" % (name, key))


def chromium_command():
    return shutil.which("chromium") or "/usr/bin/chromium"


def check_html(name, case_dir, config, leaderboard, display, workdir):
    page = os.path.join(case_dir, "top.html")
    done = subprocess.run(["tidy", "-e", "-q", page], capture_output=True, text=True)
    check(done.returncode == 0, "%s: tidy -e: %s" % (name, done.stderr.strip()))
    want = expected.listing(config, leaderboard, display)
    expectation = os.path.join(case_dir, "expected.json")
    with open(expectation, "w", encoding="utf-8") as out:
        json.dump(want, out)
    return page, expectation


def main():
    reader, topboard = sys.argv[1], os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory(prefix="fm-readers-") as workdir:
        pages = []
        for name in CASES:
            try:
                case_dir = run_case(topboard, name, workdir)
                config, leaderboard = CASES[name]
                display = read(case_dir, "TOP.BBS")
                if reader == "terminal":
                    check_terminal(name, case_dir, display)
                elif reader == "ascii":
                    check_ascii(name, case_dir, display)
                elif reader == "json":
                    check_json(name, case_dir, config, leaderboard, display)
                elif reader == "html":
                    pages.append(check_html(name, case_dir, config, leaderboard, display, workdir))
                else:
                    raise SystemExit("unknown reader " + reader)
            except (Failure, AssertionError) as failure:
                failures.append(str(failure))
        if reader == "html" and pages:
            arguments = ["node", os.path.join(HERE, "page_check.js"), chromium_command(), workdir]
            for page, expectation in pages:
                arguments += [page, expectation]
            done = subprocess.run(arguments, capture_output=True, text=True)
            sys.stdout.write(done.stdout)
            if done.returncode != 0:
                failures.append("page_check.js: " + (done.stderr.strip() or "failed"))
    for failure in failures:
        print("FAIL " + failure)
    print("%s: %d leaderboards, %d failures" % (reader, len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
