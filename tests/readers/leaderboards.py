"""The table of leaderboards and configurations that the reader tests run TopBoard on.

Each case is a home directory: FASTMOVE.CFG naming all five further forms, and
FASTMOVE.DAT built record by record as the recorder writes it (rate 1-5, MNP flag
6, protocol 7-18, caller 19-50, speed 51-55, CR LF).
"""

import os
import subprocess

FORMS = {
    "ANSIFILE": "TOP.ANS",
    "UTF8FILE": "TOP.UTF",
    "ASCIIFILE": "TOP.ASC",
    "HTMLFILE": "top.html",
    "JSONFILE": "top.json",
}
CLASS_SPEEDS = [16800, 14400, 9600, 2400, 1200, 300]


def entry(rate, flag, protocol, caller, speed):
    def column(text, width):
        data = text if isinstance(text, bytes) else text.encode("cp437")
        return (data[:width] + b" " * width)[:width]

    return column(str(rate), 5) + column(flag, 1) + column(protocol, 12) + column(caller, 32) + column(
        str(speed), 5
    )


def board(by_class):
    """by_class: {class number: [entry bytes, ...]} from slot 1 on."""
    records = []
    for number in range(1, 7):
        slots = by_class.get(number, [])
        for slot in range(10):
            records.append(slots[slot] if slot < len(slots) else b" " * 55)
    return b"".join(record + b"\r\n" for record in records)


def _full_board():
    by_class = {}
    for number, speed in enumerate(CLASS_SPEEDS, start=1):
        nominal = speed // 10
        by_class[number] = [
            entry(int(nominal * (1.25 - slot * 0.07)), "Y" if slot % 2 == 0 else "N",
                  "Zmodem-%d" % slot, ("Caller Number %d of %d " % (slot, speed)).ljust(32, "x"), speed)
            for slot in range(10)
        ]
    return by_class


CASES = {
    "empty": (b"", board({})),
    "one_class": (b"SHOWBAUD=14400\r\n", board({2: [entry(1650, "Y", "Zmodem", "Jane Caller", 14400)]})),
    "all_classes_full": (b"SHOWTOP=10\r\nBBSNAME=The Night Owl Multi-Node BBS of the Northern Valley\r\n",
                         board(_full_board())),
    "awkward_names": (
        b"SHOWTOP=6\r\nSHOWBAUD=2400,9600\r\nBbsName=Caf\xc3\xa9 <Owl> & \"Co\"\r\n",
        board({
            3: [
                entry(1100, "Y", "Z<modem>", b"Tom & Jerry <b>\"Q\" 'q'", 9600),
                entry(900, "N", "X&Y", b"Ctl\x01\x07\x1b[2J\x7f end", 9600),
                entry(0, "", "", b"", 0),
                entry(850, "y", "Ymodem-G", b"Fran\x87ois M\x81ller \x9a\xe1\x84", 9600),
                entry(840, "Y", "Xmodem-1K", b"Maximilianbartholomewwolfgangxyz", 9600),
            ],
            4: [entry(260, "", "Kermit", b"@0C@Red? \xc9\xcd\xbb box", 2400)],
        }),
    ),
    "display_code_names": (
        b"SHOWBAUD=9600\r\n",
        board({
            3: [
                entry(1100, "Y", "Z@0E@", b"HI @00@HIDDEN @07@", 9600),
                entry(900, "N", "@CLS@", b"@cls@Wipe @0c@ mail@host", 9600),
            ],
        }),
    ),
    "excess_bars": (
        b"MNPEXTRA=0\r\nSHOWTOP=3\r\n",
        board({
            1: [entry(2050, "Y", "Zmodem", "Well Above", 16800), entry(1700, "Y", "Zmodem", "Just Above", 16800),
                entry(1600, "N", "Zmodem", "Below Nominal", 16800), entry(1500, "N", "Zmodem", "Not Examined", 16800)],
            6: [entry(36, "Y", "Xmodem", "Slow But Sure", 300), entry(10, "N", "Xmodem", "Tiny Bar", 300)],
        }),
    ),
    # Today's calls: 115200 kept as 11520 in the record, a five-digit rate at the cap
    # of 115200 x 1.31 / 10, a class CLASSES leaves out, and a speed in no list.
    "todays_classes": (
        b"CLASSES=115200,57600,38400\r\nSHOWBAUD=115200,38400,300\r\n",
        board({
            1: [entry(15091, "Y", "Kermit", "Gina", 11520), entry(11012, "Y", "Zmodem", "Dora", 11520)],
            2: [entry(5512, "Y", "Zmodem", "Not Shown", 57600)],
            3: [entry(3600, "N", "Zmodem", "Carl", 38400)],
            4: [entry(231, "Y", "SEAlink", "Recorded Before", 2400)],
            6: [entry(3300, "Y", "Zmodem", "Fred", 33600), entry(231, "Y", "SEAlink", "Emil", 2400)],
        }),
    ),
    "todays_classes_all_shown": (
        b"CLASSES=115200,57600,38400\r\n",
        board({
            1: [entry(15091, "Y", "Kermit", "Gina", 11520)],
            4: [entry(231, "Y", "SEAlink", "Recorded Before", 2400)],
        }),
    ),
    "long_bars": (
        b"MNPEXTRA=-20\r\nBBSNAME=Box \xc9\xcd\xbb BBS\r\n",
        board({5: [entry(240, "Y", "Zmodem", "Over Full Scale", 1200), entry(100, "N", "Zmodem", "Under", 1200)]}),
    ),
}

# Leader lines as a caller's terminal must show them, whatever codes the text holds.
SHOWN = {
    "display_code_names": [
        "HI ?00@HIDDEN ?07@ using Z?0E@ with MNP",
        "?cls@Wipe ?0c@ mail@host using ?CLS@ (",
    ],
}


def run_case(topboard, name, workdir):
    """Runs TopBoard on the case in a fresh directory; returns that directory."""
    config, leaderboard = CASES[name]
    case_dir = os.path.join(workdir, name)
    home = os.path.join(case_dir, "home")
    os.makedirs(home, exist_ok=True)
    lines = config + b"OUTPUT=TOP.BBS\r\n" + b"".join(
        ("%s=%s\r\n" % (key, file)).encode() for key, file in FORMS.items()
    )
    with open(os.path.join(home, "FASTMOVE.CFG"), "wb") as out:
        out.write(lines)
    with open(os.path.join(home, "FASTMOVE.DAT"), "wb") as out:
        out.write(leaderboard)
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "WCNODEID": "1", "HOMEPATH": home + "/"}
    done = subprocess.run([topboard], cwd=case_dir, env=environment, capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise AssertionError("%s: TopBoard exit %d: %r" % (name, done.returncode, done.stderr))
    return case_dir


def read(case_dir, name):
    with open(os.path.join(case_dir, name), "rb") as file:
        return file.read()
