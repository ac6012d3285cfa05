#!/usr/bin/env python3
"""The fray command line as a user meets it: a table of invocations with the exit code and the text
each must print, and a long run stopped with Ctrl-C that still prints its summary.

Usage: cli_test.py FRAY_BINARY"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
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
    (["replay"], 2, "err", r"replay needs a replay file"),
    (["replay", "a.rep", "b.rep"], 2, "err", r"replay takes one file, not 'b.rep'"),
    (["--help"], 0, "out", r"fray replay \[--verify\] FILE"),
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

# fray replay on a battle level of its own: a temporary assets folder holds the shipped assets and the
# test level, and the replay is written here in the file form (a line feed before every {"frame).
work = tempfile.mkdtemp(prefix="fray-replay-")
data_dir = os.path.dirname(os.path.abspath(__file__)) + "/data"
shutil.copytree(os.environ.get("FRAY_ASSETS_DIR", data_dir + "/../../../assets"), work + "/assets")
shutil.copy(data_dir + "/TestLevel01.scene.json", work + "/assets/Scenes/")
replay_env = dict(env, FRAY_ASSETS_DIR=work + "/assets", FRAY_DATA_DIR=work + "/data")


def write_replay(path, level="TestLevel01", frames_count=95):
    frames, commands = [], []
    for f in range(frames_count):
        n = 1 if f % 7 == 3 else 0
        if n:
            commands.append({"playerId": f % 2, "data": {"frame": 0, "btn": 0, "cmd": 3, "x": 0.6000000238418579,
                                                         "y": -0.25, "index": 0, "slotIndex": 0}})
        frames.append({"frame": f, "startIndex": len(commands) - n, "count": n})
    setup = {"actorId": 0, "team": 0, "actorSkinIndex": 0, "actorFeatureIndex": 0, "actorPosIndex": 0,
             "talent0ID": 0, "talent1ID": 0, "talent2ID": 0, "talent3ID": 0, "talent4ID": 0,
             "equipmentsFilled": False, "equipmentsAvailable": None}
    replay = {"randomSeed": 31337, "gameData": {"gameId": "261226_120000", "levelName": level},
              "playerInfos": [{"id": i, "playerName": f"P{i}", "playerData": setup, "team": 1 + i,
                               "aiEnabled": False, "actorName": ""} for i in range(2)],
              "frameStream": frames, "commandStream": commands}
    with open(path, "w") as out:
        out.write(json.dumps(replay, separators=(",", ":")).replace('{"frame', '\n{"frame'))


def tamper(source, target):
    """The report of frame 60 says Hero1 stood elsewhere."""
    replay = json.load(open(source))
    report = next(r for r in replay["reports"] if r["reportFrame"] == 60)
    report["stateHash"] = "0000000000000001"
    line = next(l for l in report["dump"] if l[1] == "Hero1" and l[2] == "position")
    line[3] = "(9, 0, 9)"
    with open(target, "w") as out:
        out.write(json.dumps(replay, separators=(",", ":")))


write_replay(work + "/match.rep")
write_replay(work + "/elsewhere.rep", level="LoginMatchScene")
REPLAY_CASES = [
    (["replay", work + "/match.rep"], 0, "out",
     r"replay .*match\.rep: 95 frames of 95, level TestLevel01, 0 reports compared, 0 desyncs, final state hash [0-9A-F]{16}"),
    (["replay", "--save-reports", work + "/blessed.rep", work + "/match.rep"], 0, "out", r"reports saved to .*blessed\.rep"),
    (["replay", "--verify", work + "/blessed.rep"], 0, "out", r"95 frames of 95, level TestLevel01, 4 reports compared, 0 desyncs"),
    (["replay", "--verify", work + "/tampered.rep"], 1, "out", r"^desync at frame 60: unit \d+ \(Hero1\) position: \(9, 0, 9\) / \(-3, 0, 4\)$"),
    (["replay", work + "/tampered.rep"], 0, "out", r"desync at frame 60: .*\n.*1 desyncs"),
    (["replay", work + "/missing.rep"], 1, "err", r"cannot read replay"),
    (["replay", work + "/elsewhere.rep"], 1, "err", r"names 'LoginMatchScene', which is not a battle level"),
]
for args, code, stream, pattern in REPLAY_CASES:
    if args[-1].endswith("tampered.rep") and not os.path.exists(work + "/tampered.rep"):
        if os.path.exists(work + "/blessed.rep"):
            tamper(work + "/blessed.rep", work + "/tampered.rep")
    run = subprocess.run([fray] + args, capture_output=True, text=True, env=replay_env, timeout=120)
    text = run.stdout if stream == "out" else run.stderr
    if run.returncode != code:
        failures.append(f"fray {' '.join(args)}: exit {run.returncode}, expected {code}\n{run.stdout}{run.stderr}")
    if not re.search(pattern, text, re.M | re.S):
        failures.append(f"fray {' '.join(args)}: std{stream} does not match {pattern!r}:\n{text}")
shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print(f)
print(f"{len(CASES) + len(REPLAY_CASES) + 1} command lines checked, {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
