#!/usr/bin/env python3
"""Writes time_zones.tsv: calendar fields of instants in several time zones and
the instants of ISO 8601 texts, as date(1) prints them. Run once; the tests
read the committed table."""
import math, os, subprocess

zones = ["UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe", "Pacific/Chatham"]
instants = [0, 86399.999, 1623758400.25, 951782400, -1, -86400.5, 1711846800, 1711850400.5, 1699999999.999, 4102444800]
iso = ["1970-01-02T00:00:00Z", "2021-06-15T12:00:00+02:00", "2021-06-15T12:00:00.250-05:30",
       "2016-02-29T23:59:59.999Z", "1999-12-31T23:00:00-01:00", "2038-01-19T03:14:08Z", "2100-03-01T00:00:00Z"]

rows = []
for zone in zones:
    env = dict(os.environ, TZ=zone)
    for t in instants:
        s = int(math.trunc(math.trunc(t * 1000) / 1000))  # whole seconds toward zero, as the built-ins do
        out = subprocess.run(["date", "-d", "@%d" % s, "+%Y %m %d %H %M %S"], env=env,
                             capture_output=True, text=True, check=True).stdout.split()
        rows.append("fields\t%s\t%r\t%s" % (zone, t, " ".join(str(int(v)) for v in out)))
for text in iso:
    out = subprocess.run(["date", "-d", text, "+%s.%3N"], env=dict(os.environ, TZ="UTC"),
                         capture_output=True, text=True, check=True).stdout.strip()
    rows.append("iso\t%s\t%s" % (text, out))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "time_zones.tsv"), "w") as f:
    f.write("# Made by make_time_fixture.py with date(1).\n")
    f.write("# fields <zone> <instant in s> <year month day hour minute second in that zone>\n")
    f.write("# iso <text> <instant in s>\n")
    f.write("\n".join(rows) + "\n")
