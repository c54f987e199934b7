#!/usr/bin/env python3
"""Make the demo pair for `make run`: two small SQLite files, left.db and right.db.

Table orders(id INTEGER PRIMARY KEY, customer TEXT, city TEXT, qty INTEGER,
             amount REAL, ordered DATETIME, note TEXT)

left.db holds ROWS orders (ids 1..ROWS). right.db is left.db except:
  * some rows with one changed value (qty, city or date),
  * some rows missing and some extra ids,
  * some amounts that differ only beyond the fourth decimal (equal with 4 decimals),
  * some customers that differ only in letter case,
  * some notes that differ only in white space (two blanks, a trailing tab).
Standard library only; the files depend only on the arguments (seeded).

Usage: make-demo.py DIR [--rows N] [--seed S]
Prints what it made, one line per kind of change.
"""
import argparse
import datetime as dt
import os
import random
import sqlite3
import sys

CUSTOMERS = ("Anna Berg", "Ben Cole", "Chloé Dubois", "Dmitri Petrov", "Elif Kaya",
             "Farid Haddad", "Grace Ito", "Hiro Tanaka", "Ines Costa", "Jonas Weber")
CITIES = ("Oslo", "Lyon", "Porto", "Kraków", "Gent", "Turku", "Bergen", "Basel")
NOTES = ("deliver before noon", "fragile goods", "call on arrival", "back order",
         "leave at the door", "invoice by mail", "")
SCHEMA = ("CREATE TABLE orders(id INTEGER PRIMARY KEY, customer TEXT, city TEXT, "
          "qty INTEGER, amount REAL, ordered DATETIME, note TEXT)")


def make_rows(rng, count):
    start = dt.datetime(2024, 1, 1, 8, 0, 0)
    rows = []
    for i in range(1, count + 1):
        when = start + dt.timedelta(minutes=rng.randrange(0, 365 * 24 * 60))
        note = rng.choice(NOTES) if rng.random() < 0.9 else None
        rows.append([i, rng.choice(CUSTOMERS), rng.choice(CITIES), rng.randint(1, 500),
                     round(rng.uniform(5, 2000), 2), when.strftime("%Y-%m-%d %H:%M:%S"), note])
    return rows


def write_db(path, rows):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    con.execute(SCHEMA)
    con.executemany("INSERT INTO orders VALUES (?,?,?,?,?,?,?)", rows)
    con.commit()
    con.close()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("dir", help="folder for left.db and right.db (created when missing)")
    ap.add_argument("--rows", type=int, default=300)
    ap.add_argument("--seed", type=int, default=7)
    a = ap.parse_args(argv)
    if a.rows < 60:
        ap.error("--rows must be at least 60")
    rng = random.Random(a.seed)
    os.makedirs(a.dir, exist_ok=True)

    left = make_rows(rng, a.rows)
    right = {row[0]: list(row) for row in left}
    ids = list(right)
    rng.shuffle(ids)
    picks = iter(ids)

    def take(n):
        return sorted(next(picks) for _ in range(n))

    changed, missing, tiny, cased, spaced = take(8), take(5), take(12), take(6), take(6)
    for n, rid in enumerate(changed):
        row = right[rid]
        kind = n % 3
        if kind == 0:
            row[3] += 7
        elif kind == 1:
            row[2] = "Reykjavík"
        else:
            when = dt.datetime.strptime(row[5], "%Y-%m-%d %H:%M:%S") + dt.timedelta(days=1)
            row[5] = when.strftime("%Y-%m-%d %H:%M:%S")
    for rid in missing:
        del right[rid]
    for rid in tiny:
        right[rid][4] = round(right[rid][4] + 0.00003, 6)
    for rid in cased:
        # a to z only: that is what the comparison's case-insensitive option folds
        right[rid][1] = "".join(c.upper() if "a" <= c <= "z" else c for c in right[rid][1])
    for rid in spaced:
        note = right[rid][6] or "no note"
        right[rid][6] = note.replace(" ", "  ", 1) + "\t"
    extra = make_rows(rng, 6)
    for n, row in enumerate(extra):
        row[0] = a.rows + 1 + n * 2
        right[row[0]] = row

    write_db(os.path.join(a.dir, "left.db"), left)
    write_db(os.path.join(a.dir, "right.db"), [right[k] for k in sorted(right)])
    print(f"demo: {a.dir}/left.db ({len(left)} rows) and {a.dir}/right.db ({len(right)} rows)")
    print(f"  changed values (qty, city, date): ids {changed}")
    print(f"  missing on the right: ids {missing}")
    print(f"  extra on the right: ids {[row[0] for row in extra]}")
    print(f"  amounts differing only beyond the 4th decimal: ids {tiny}")
    print(f"  customers differing only in letter case: ids {cased}")
    print(f"  notes differing only in white space: ids {spaced}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
