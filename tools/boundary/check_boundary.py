#!/usr/bin/env python3
"""The lockstep boundary, checked on the sources.

Simulation code (the folders in SIMULATION) must compute the same bits on every client, so it may
not read engine time, engine random, wall clocks or unseeded random sources, may not call the
platform's transcendental maths (trigonometry goes through GameMath, the plug-in's own functions),
may not iterate unordered containers, and may not include anything above the boundary. A use the
simulation needs for presentation only is listed in allowed.txt beside this script, with its reason;
an entry that no longer matches anything is itself an error, so the list stays true.

Usage: check_boundary.py SOURCE_ROOT [ALLOWED_LIST]
"""

import pathlib
import re
import sys

SIMULATION = ["core", "math", "physics", "variables", "actionplayer", "match", "units", "modes"]
ABOVE = ["services", "debug", "bots", "ui", "presentation", "render", "effects", "audio", "app", "session", "lobby"]

TRANSCENDENTAL = r"(?:a?sin|a?cos|a?tan|atan2|sinh|cosh|tanh|exp2?|expm1|log|log2|log10|log1p|pow|hypot|cbrt)"
RULES = [
    ("engine time", re.compile(r'#\s*include\s*"engine/time\.h"|\bengine::Time::|\bTime::(?:deltaTime|time|unscaledDeltaTime|fixedDeltaTime|realtimeSinceStartup|frameCount|unscaledTime|fixedTime)\b')),
    ("engine random", re.compile(r'#\s*include\s*"engine/random\.h"|\bengine::Random\b')),
    ("wall clock", re.compile(r'#\s*include\s*<(?:chrono|ctime|time\.h|sys/time\.h)>|\bstd::chrono\b|\b(?:steady|system|high_resolution)_clock\b|\bgettimeofday\s*\(|\bclock_gettime\s*\(')),
    ("unseeded random", re.compile(r'#\s*include\s*<random>|\bstd::(?:random_device|mt19937(?:_64)?|default_random_engine)\b|(?<![\w:.])s?rand\s*\(')),
    ("platform maths", re.compile(r'\bstd::' + TRANSCENDENTAL + r'f?\s*\(|(?<![\w:.>])' + TRANSCENDENTAL + r'[fl]?\s*\(')),
    ("engine trigonometry", re.compile(r'\bMathf::(?:Sin|Cos|Tan|Asin|Acos|Atan|Atan2|Pow|Exp|Log|Log10)\b|\bQuaternion::(?:Euler|AngleAxis|LookRotation|Slerp)\b|\.eulerAngles\b')),
    ("unordered container", re.compile(r'\bstd::unordered_(?:map|set|multimap|multiset)\b')),
    ("include above the boundary", re.compile(r'#\s*include\s*"(?:' + "|".join(ABOVE) + r')/')),
]


def strip_comments(text):
    """Blanks comments and string literals (keeping line breaks and include paths)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"':
            line_start = text.rfind("\n", 0, i) + 1
            is_include = re.match(r"\s*#\s*include\s*$", text[line_start:i]) is not None
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            literal = text[i : j + 1]
            out.append(literal if is_include else '""')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def load_allowed(path):
    allowed = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split("|")]
        if len(parts) != 3 or not all(parts):
            sys.exit(f"{path}:{number}: expected 'file | rule | reason'")
        allowed.append({"file": parts[0], "rule": parts[1], "reason": parts[2], "line": number, "used": False})
    return allowed


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = pathlib.Path(sys.argv[1])
    allowed_path = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else pathlib.Path(__file__).with_name("allowed.txt")
    allowed = load_allowed(allowed_path)
    known_rules = {name for name, _ in RULES}
    problems = []
    for entry in allowed:
        if entry["rule"] not in known_rules:
            problems.append(f"{allowed_path}:{entry['line']}: unknown rule '{entry['rule']}'")
    for folder in SIMULATION:
        root = src / folder
        if not root.is_dir():
            continue
        for path in sorted(root.rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".c", ".inc"):
                continue
            rel = path.relative_to(src).as_posix()
            text = strip_comments(path.read_text(errors="replace"))
            for number, line in enumerate(text.splitlines(), 1):
                for name, pattern in RULES:
                    if not pattern.search(line):
                        continue
                    grant = next((a for a in allowed if a["file"] == rel and a["rule"] == name), None)
                    if grant:
                        grant["used"] = True
                    else:
                        problems.append(f"src/{rel}:{number}: {name} in simulation code: {line.strip()}")
    for entry in allowed:
        if not entry["used"] and entry["rule"] in known_rules:
            problems.append(f"{allowed_path}:{entry['line']}: '{entry['file']}' no longer uses {entry['rule']}: remove the entry")
    for p in problems:
        print(p)
    if problems:
        print(f"lockstep boundary: {len(problems)} problem(s)")
        return 1
    print("lockstep boundary: simulation sources are clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
