#!/usr/bin/env python3
"""The fray command line as a user meets it: a table of invocations with the exit code and the text
each must print, and a long run stopped with Ctrl-C that still prints its summary.

Usage: cli_test.py FRAY_BINARY"""

import os
import re
import signal
import subprocess
import sys
import time

fray = sys.argv[1]
env = dict(os.environ, FRAY_LOG_QUIET="1")

# (arguments, exit code, stream, pattern that must match that stream)
CASES = [
    (["run", "Demo", "--frames", "120", "--fps", "60"], 0, "out",
     r"scene Demo: 120 frames at 60 fps, 2\.00 s of game time, 6 nodes, 4 components\n.*Spinner A: turned 180\.0 degrees"),
    (["run", "--frames", "10", "Demo"], 0, "out", r"scene Demo: 10 frames at 60 fps"),
    (["run", "--fps=30", "Demo", "--frames=3"], 0, "out", r"scene Demo: 3 frames at 30 fps"),
    (["run", "Demo", "--frames"], 2, "err", r"^fray: --frames needs a value \(see fray --help\)$"),
    (["run", "Demo", "--frames", "1.5"], 2, "err", r"--frames takes a whole number of frames between 0 and 1000000000"),
    (["run", "Demo", "--frames", "2000000000"], 2, "err", r"--frames takes a whole number of frames between 0 and 1000000000"),
    (["run", "Demo", "--fps", "0"], 2, "err", r"--fps takes a rate between 1 and 1000"),
    (["run", "Demo", "--fast"], 2, "err", r"unknown option '--fast'"),
    (["run"], 2, "err", r"run needs a scene name"),
    (["run", "Demo", "Other"], 2, "err", r"run takes one scene name, not 'Other'"),
    (["run", "NoSuchScene", "--frames", "1"], 1, "err", r"cannot load scene 'NoSuchScene'"),
    ([], 2, "err", r"usage:"),
    (["--help"], 0, "out", r"usage:"),
    (["frobnicate"], 2, "err", r"unknown command 'frobnicate'"),
    (["validate"], 2, "err", r"validate needs a file"),
]

failures = []
for args, code, stream, pattern in CASES:
    run = subprocess.run([fray] + args, capture_output=True, text=True, env=env, timeout=60)
    text = run.stdout if stream == "out" else run.stderr
    if run.returncode != code:
        failures.append(f"fray {' '.join(args)}: exit {run.returncode}, expected {code}\n{run.stderr}")
    if not re.search(pattern, text, re.M | re.S):
        failures.append(f"fray {' '.join(args)}: std{stream} does not match {pattern!r}:\n{text}")
    if args == [] and run.stdout:
        failures.append("fray without arguments printed to stdout; the help belongs on stderr")

# A long run shows progress, and Ctrl-C stops it at the next frame with its summary and code 130.
proc = subprocess.Popen([fray, "run", "Demo", "--frames", "1000000000"], stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, text=True, env=env)
first_progress = proc.stderr.readline()
proc.send_signal(signal.SIGINT)
try:
    out, err = proc.communicate(timeout=30)
except subprocess.TimeoutExpired:
    proc.kill()
    out, err = proc.communicate()
    failures.append("an interrupted run did not stop")
if not re.match(r"fray: run Demo: frame \d+ of 1000000000 \(\d+%\)", first_progress):
    failures.append(f"no progress line on a long run: {first_progress!r}")
if proc.returncode != 130:
    failures.append(f"interrupted run: exit {proc.returncode}, expected 130")
if not re.search(r"scene Demo: \d+ frames at 60 fps, .* \(interrupted\)", out):
    failures.append(f"interrupted run printed no summary: {out!r}")

for f in failures:
    print(f)
print(f"{len(CASES) + 1} command lines checked, {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
