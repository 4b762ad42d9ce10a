"""What each reader should find, taken from the leaderboard file and the display
file themselves rather than from TopBoard's code: classes, leaders and texts from
the records, efficiencies and bar lengths from the display file's lines."""

import re
import struct

from leaderboards import CLASS_SPEEDS


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def leaderboard_text(data):
    """Record bytes as the web forms show them: code page 437 in Unicode, control bytes as "?"."""
    return "".join("?" if b < 32 or b == 127 else bytes([b]).decode("cp437") for b in data)


def bbs_name(config):
    """The BBSNAME value as the web forms show it: UTF-8 when it is that, else code
    page 437; None without the key or with an empty value."""
    name = None
    for line in config.split(b"\r\n"):
        written = line.strip(b" \t")
        if written.upper().startswith(b"BBSNAME"):
            value = written[8:]
            try:
                text = value.decode("utf-8") if any(b > 127 for b in value) else None
            except UnicodeDecodeError:
                text = None
            name = text if text is not None else leaderboard_text(value)
            name = "".join("?" if ord(c) < 32 or ord(c) == 127 else c for c in name) or None
    return name


def configured_speeds(config):
    """The speeds a CLASSES line gives classes 1 to 5; empty without one."""
    speeds = []
    for line in config.split(b"\r\n"):
        text = line.decode("latin-1").strip().upper()
        if text.startswith("CLASSES"):
            speeds = [int(item) for item in text[8:].split(",")]
    return speeds


def class_names(config):
    """The speed that names each class in SHOWBAUD; None for a class CLASSES leaves out."""
    speeds = configured_speeds(config)
    if not speeds:
        return list(CLASS_SPEEDS)
    return speeds + [None] * (5 - len(speeds)) + [300]


def options(config):
    names = class_names(config)
    extra, slot_limit, selected = 30.0, 10.0, list(names)
    for line in config.split(b"\r\n"):
        text = line.decode("latin-1").strip().upper()
        if text.startswith("MNPEXTRA"):
            extra = float(text[9:])
        elif text.startswith("SHOWTOP"):
            slot_limit = float(text[8:])
        elif text.startswith("SHOWBAUD"):
            speeds = [int(item) for item in text[9:].split(",")]
            selected = [speed for speed in names if speed is not None and speed in speeds]
    factor = f32(f32(extra / 100) + f32(1.01))
    return {"mnp_factor": factor, "slot_limit": slot_limit, "classes_shown": selected}


def display_figures(display):
    """(efficiency, nominal part, excess part) of each leader, in the display file's order."""
    lines = display.split(b"\r\n")
    figures = []
    for index, line in enumerate(lines):
        match = re.search(rb"\((.{3,})% Efficient\)$", line)
        if match and line.startswith(b" " * 10):
            rate_line = lines[index + 1]
            parts = re.fullmatch(rb"@07@(.{9})@0E@(\xdf*)@0C@(\xdf*)@07@", rate_line)
            assert parts, rate_line
            figures.append((float(match.group(1).strip().lstrip(b"%")), len(parts.group(2)), len(parts.group(3))))
    return figures


def listing(config, leaderboard, display):
    """The classes and leaders every form must show, with their figures."""
    chosen = options(config)
    slots = min(10, int(chosen["slot_limit"])) if chosen["slot_limit"] >= 1 else 0
    figures = iter(display_figures(display))
    classes = []
    configured = configured_speeds(config)
    for number, speed in enumerate(class_names(config), start=1):
        if speed not in chosen["classes_shown"]:
            continue
        leaders = []
        heading = None
        for slot in range(slots):
            record = leaderboard[57 * (10 * (number - 1) + slot):][:55]
            if len(record) < 55:
                continue
            rate = int(record[:5].strip() or b"0")
            if rate <= 0:
                continue
            if heading is None:
                # A class CLASSES names is headed by its speed, any other by its first leader's.
                heading = configured[number - 1] if number <= len(configured) else int(record[50:55].strip())
            efficiency, nominal, excess = next(figures)
            leaders.append({
                "rank": len(leaders) + 1,
                "caller": leaderboard_text(record[18:50].rstrip(b" ")),
                "protocol": leaderboard_text(record[6:18].rstrip(b" ")),
                "mnp": record[5:6] == b"Y",
                "rate_cps": rate,
                "efficiency_percent": efficiency,
                "bar": {"nominal": nominal, "excess": excess},
            })
        if leaders:
            classes.append({"class": number, "heading_speed": heading, "leaders": leaders})
    assert next(figures, None) is None, "the display file shows more leaders than the leaderboard"
    return {"options": chosen, "classes": classes, "bbs_name": bbs_name(config)}
