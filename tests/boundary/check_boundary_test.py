#!/usr/bin/env python3
"""The boundary checker reports each kind of desync risk in simulation folders, ignores comments,
strings and folders above the boundary, honours a granted use, and reports a stale grant."""

import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).parent
checker = here.parent.parent / "tools" / "boundary" / "check_boundary.py"
fixture = here / "fixture"
run = subprocess.run([sys.executable, str(checker), str(fixture), str(fixture / "allowed.txt")],
                     capture_output=True, text=True)
lines = run.stdout.splitlines()

expected = [
    "src/units/desync.cpp:1: wall clock in simulation code: #include <chrono>",
    "src/units/desync.cpp:4: engine random in simulation code: #include \"engine/random.h\"",
    "src/units/desync.cpp:5: include above the boundary in simulation code: #include \"services/go_pool.h\"",
    "src/units/desync.cpp:8: unordered container in simulation code: std::unordered_map<int, int> byId;",
    "lockstep boundary: 7 problem(s)",
]
failures = []
if run.returncode != 1:
    failures.append(f"exit code {run.returncode}, expected 1")
for line in expected:
    if line not in lines:
        failures.append(f"missing: {line}")
if not any(l.startswith("src/units/desync.cpp:9: engine time") for l in lines):
    failures.append("engine time on line 9 not reported")
if not any(l.endswith("'core/gone.cpp' no longer uses wall clock: remove the entry") for l in lines):
    failures.append("stale grant not reported")
for forbidden in ("clean.cpp", "presentation.cpp", "platform maths"):
    if any(forbidden in l for l in lines):
        failures.append(f"reported what it must not: {forbidden}")
for f in failures:
    print(f)
print("\n".join(lines))
sys.exit(1 if failures else 0)
