#!/usr/bin/python3
"""Files of eggs of a flock sampled over its life, as a lab keeps them: one
file per sample, 30 eggs each, with the flock's head columns, its HU falling
with age as a laying flock's does, and a planted drop at one age.

    flock_sample.py FOLDER FLOCK FIRST_WEEK LAST_WEEK [--step N] [--drop WEEK] [--year YEAR] [--eggs N]

Writes FOLDER/<flock> KW <week>.csv; the drop lowers that sample by 12 HU.
"""
import argparse
import datetime
import os
import random

parser = argparse.ArgumentParser()
parser.add_argument("folder")
parser.add_argument("flock")
parser.add_argument("first", type=int)
parser.add_argument("last", type=int)
parser.add_argument("--step", type=int, default=4)
parser.add_argument("--drop", type=int, default=0)
parser.add_argument("--year", type=int, default=2026)
parser.add_argument("--eggs", type=int, default=30)
given = parser.parse_args()
rng = random.Random(f"{given.flock}{given.year}")
os.makedirs(given.folder, exist_ok=True)
for week in range(given.first, given.last + 1, given.step):
    target = 92 - 0.28 * (week - 18) - (12 if week == given.drop else 0)
    date = (datetime.date(given.year, 1, 5) + datetime.timedelta(weeks=week - given.first)).isoformat()
    name = f"{given.flock} KW {week}"
    with open(os.path.join(given.folder, name + ".csv"), "w", encoding="utf-8") as out:
        out.write("Nr;Gewicht;Eiklarhöhe;Messreihe;Datum der Messreihe;Herde/Stall;Alter der Herde (Wochen)\n")
        for egg in range(1, given.eggs + 1):
            weight = rng.uniform(55, 68)
            hu = rng.gauss(target, 4.5)
            height = 10 ** (hu / 100) - 7.6 + 1.7 * weight ** 0.37
            head = f";{name};{date};{given.flock};{week}" if egg == 1 else ";;;;"
            out.write(f"{egg};{weight:.1f};{max(1.5, height):.1f}{head}\n".replace(".", ","))
