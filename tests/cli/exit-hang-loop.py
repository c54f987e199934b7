#!/usr/bin/env python3
"""Runs ririvar-cli many times on two empty SQLite tables and counts the runs that do not end.

A run that has not ended after --timeout seconds counts as hung: its threads' stacks are written to the
report folder with gdb (when installed) before the process is killed. Each run gets separate pipes for
standard output and standard error, read to their end, as a nightly job's runner would give it. Not part of
the test suite (it takes minutes); run it in the background at low priority:

    nice -n 19 tests/cli/exit-hang-loop.py build/app/ririvar-cli --runs 50000

It prints a progress line every --every runs and a summary at the end; the exit status is 1 when any run
hung or failed.
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", help="the ririvar-cli to run")
    parser.add_argument("--runs", type=int, default=50000)
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds before a run counts as hung")
    parser.add_argument("--every", type=int, default=5000, help="progress line every N runs")
    parser.add_argument("--report", default=None, help="folder for the stacks of hung runs")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="ririvar-exit-loop.")
    report = args.report or work
    os.makedirs(report, exist_ok=True)
    for name in ("left.db", "right.db"):
        with sqlite3.connect(os.path.join(work, name)) as db:
            db.execute("create table t(id integer primary key, v text)")
    env = dict(os.environ, AppData=work, LC_ALL="C")
    command = [os.path.abspath(args.program), "_user=exitloop",
               "--left", "Provider=SQLite;Data Source=" + os.path.join(work, "left.db"),
               "--left-sql", "select * from t",
               "--right", "Provider=SQLite;Data Source=" + os.path.join(work, "right.db"),
               "--right-sql", "select * from t"]

    hung = failed = 0
    started = time.monotonic()
    for run in range(1, args.runs + 1):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            out, err = process.communicate(timeout=args.timeout)
            if process.returncode != 0:
                failed += 1
                if failed <= 5:
                    print(f"run {run}: exit status {process.returncode}: {err.decode(errors='replace').strip()}",
                          flush=True)
        except subprocess.TimeoutExpired:
            hung += 1
            stacks = os.path.join(report, f"hung-run-{run}.txt")
            if shutil.which("gdb"):
                with open(stacks, "w") as f:
                    subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt"],
                                   stdout=f, stderr=subprocess.STDOUT)
            process.kill()
            process.communicate()
            print(f"run {run}: hung (stacks in {stacks})", flush=True)
        if run % args.every == 0 or run == args.runs:
            elapsed = time.monotonic() - started
            print(f"{run} runs, {hung} hung, {failed} failed, {elapsed:.0f} s ({elapsed / run * 1000:.1f} ms a run)",
                  flush=True)
    shutil.rmtree(work, ignore_errors=True)
    return 1 if hung or failed else 0


if __name__ == "__main__":
    sys.exit(main())
