#!/usr/bin/env python3
"""A reader of ANTEX 1.4 antenna calibration files of its own, written from the format's
description and apart from the program's reader, for the tests that compare what the program
imports and exports with what a file says.

    antex_read.py FILE

prints the file as one JSON object on stdout:

    {"pcvType": "A", "refAntenna": "", "comments": [...],
     "antennas": [{"line": 7, "type": "...", "serial": "", "svn": "", "method": "...",
                   "agency": "...", "calibrated": 3, "date": "15-APR-05", "dazi": 5.0,
                   "zen": [0.0, 90.0, 5.0], "frequencyCount": 2,
                   "validFrom": [2008, 10, 23, 0, 0, 0.0], "validUntil": [], "sinex": "IGS05_1627",
                   "comments": [...],
                   "frequencies": {"G01": {"neu": [n, e, u], "noazi": [...],
                                           "azimuths": [[azimuth, [...]], ...]}}}]}

Exits 1 with a message naming the line when a record does not follow the format: a header
without END OF HEADER, a record out of its place, a number that is none, a variation row with
more or fewer values than the zenith grid has (ZEN1 to ZEN2 in steps of DZEN).

The format: every record holds its content in columns 1-60 and its label in columns 61-80;
the variation rows have no label and are as long as their values. TYPE / SERIAL NO is A20
(type), A20 (serial number), A10 (SVN code), A10 (COSPAR ID); METH / BY / # / DATE is A20,
A20, I6, 4X, A10; DAZI is 2X,F6.1; # OF FREQUENCIES is I6; VALID FROM and VALID UNTIL are
5I6,F13.7; SINEX CODE is A10; ZEN1 / ZEN2 / DZEN is 2X,3F6.1; START OF FREQUENCY is
3X,A1,I2; NORTH / EAST / UP is 3F10.2; a NOAZI row is 3X,A5 then one F8.2 per zenith; an
azimuth row is F8.1 then one F8.2 per zenith; START OF FREQ RMS to END OF FREQ RMS repeat a
frequency's rows as their root mean square errors.
"""

import json
import sys


class FormatError(Exception):
    pass


def label(line):
    return line[60:80].rstrip()


def number(line, first, width, n, what):
    text = line[first:first + width].strip()
    try:
        return float(text)
    except ValueError:
        raise FormatError("line %d: %s is no number: %r" % (n, what, text)) from None


def whole(line, first, width, n, what):
    text = line[first:first + width].strip()
    if text == "":
        return 0
    try:
        return int(text)
    except ValueError:
        raise FormatError("line %d: %s is no whole number: %r" % (n, what, text)) from None


def zenith_count(antenna, n):
    zen1, zen2, dzen = antenna["zen"]
    if dzen <= 0:
        raise FormatError("line %d: a variation row before ZEN1 / ZEN2 / DZEN" % n)
    return int(round((zen2 - zen1) / dzen)) + 1


def values(line, first, antenna, n, what):
    count = zenith_count(antenna, n)
    body = line[first:].rstrip()
    fields = (len(body) + 7) // 8
    if fields != count:
        raise FormatError("line %d: %s holds %d values, the grid %d" % (n, what, fields, count))
    return [number(line, first + 8 * k, 8, n, what) for k in range(count)]


def read(path):
    with open(path, "r", encoding="ascii", errors="strict") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = {"pcvType": "", "refAntenna": "", "comments": [], "antennas": []}
    n = 0
    for n, line in enumerate(lines, 1):
        lab = label(line)
        if n == 1 and lab != "ANTEX VERSION / SYST":
            raise FormatError("line 1: no ANTEX VERSION / SYST")
        if lab == "PCV TYPE / REFANT":
            out["pcvType"] = line[0:1]
            out["refAntenna"] = line[20:40].rstrip()
        elif lab == "COMMENT":
            out["comments"].append(line[0:60].rstrip())
        elif lab == "END OF HEADER":
            break
    else:
        raise FormatError("no END OF HEADER")

    antenna = None
    freq = None
    rms = False
    for n, line in enumerate(lines[n:], n + 1):
        lab = label(line)
        if rms:
            rms = lab != "END OF FREQ RMS"
            continue
        if lab == "START OF ANTENNA":
            if antenna is not None:
                raise FormatError("line %d: START OF ANTENNA inside an antenna" % n)
            antenna = {"line": n, "type": "", "serial": "", "svn": "", "method": "", "agency": "",
                       "calibrated": 0, "date": "", "dazi": 0.0, "zen": [0.0, 0.0, 0.0],
                       "frequencyCount": 0, "validFrom": [], "validUntil": [], "sinex": "",
                       "comments": [], "frequencies": {}}
            continue
        if antenna is None:
            if line.strip() != "":
                raise FormatError("line %d: %r outside an antenna" % (n, lab or line[:20]))
            continue
        if freq is not None:
            if lab == "END OF FREQUENCY":
                freq = None
            elif lab == "NORTH / EAST / UP":
                freq["neu"] = [number(line, 10 * k, 10, n, "NORTH / EAST / UP") for k in range(3)]
            elif line[3:8] == "NOAZI":
                freq["noazi"] = values(line, 8, antenna, n, "the NOAZI row")
            else:
                azimuth = number(line, 0, 8, n, "the azimuth of a row")
                freq["azimuths"].append([azimuth, values(line, 8, antenna, n, "an azimuth row")])
            continue
        if lab == "END OF ANTENNA":
            out["antennas"].append(antenna)
            antenna = None
        elif lab == "TYPE / SERIAL NO":
            antenna["type"] = line[0:20].rstrip()
            antenna["serial"] = line[20:40].strip()
            antenna["svn"] = line[40:50].strip()
        elif lab == "METH / BY / # / DATE":
            antenna["method"] = line[0:20].strip()
            antenna["agency"] = line[20:40].strip()
            antenna["calibrated"] = whole(line, 40, 6, n, "# of antennas")
            antenna["date"] = line[50:60].strip()
        elif lab == "DAZI":
            antenna["dazi"] = number(line, 2, 6, n, "DAZI")
        elif lab == "ZEN1 / ZEN2 / DZEN":
            antenna["zen"] = [number(line, 2 + 6 * k, 6, n, "ZEN1 / ZEN2 / DZEN")
                              for k in range(3)]
        elif lab == "# OF FREQUENCIES":
            antenna["frequencyCount"] = whole(line, 0, 6, n, "# OF FREQUENCIES")
        elif lab in ("VALID FROM", "VALID UNTIL"):
            key = "validFrom" if lab == "VALID FROM" else "validUntil"
            antenna[key] = [whole(line, 6 * k, 6, n, lab) for k in range(5)] + \
                [number(line, 30, 13, n, lab)]
        elif lab == "SINEX CODE":
            antenna["sinex"] = line[0:10].strip()
        elif lab == "COMMENT":
            antenna["comments"].append(line[0:60].rstrip())
        elif lab == "START OF FREQUENCY":
            code = line[3:4] + "%02d" % whole(line, 4, 2, n, "the frequency")
            freq = {"neu": [0.0, 0.0, 0.0], "noazi": [], "azimuths": []}
            antenna["frequencies"][code] = freq
        elif lab == "START OF FREQ RMS":
            rms = True
    if antenna is not None:
        raise FormatError("line %d: the file ends inside the antenna of line %d"
                          % (n, antenna["line"]))
    return out


def main():
    if len(sys.argv) != 2:
        print("usage: antex_read.py FILE", file=sys.stderr)
        return 2
    try:
        data = read(sys.argv[1])
    except (OSError, UnicodeDecodeError, FormatError) as e:
        print("antex_read.py: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    json.dump(data, sys.stdout)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
