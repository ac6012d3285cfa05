#!/usr/bin/env python3
"""fray validate as a user meets it: a table of command lines, each with its exit code and every line
it must print on stdout, in order ("FILE:PATH: error|warning: MESSAGE", then "FILE: ok" or
"FILE: N errors").

Usage: validate_test.py FRAY_BINARY PROJECT_DIR"""

import os
import re
import subprocess
import sys
import tempfile

fray, project = sys.argv[1], sys.argv[2]
data = os.path.join(project, "tests", "app", "data")
project_assets = os.path.join(project, "assets")
test_assets = os.path.join(data, "assets")


def lines_of(path, *findings, errors=None):
    """The lines fray prints for one file: its findings (each "PATH: severity: message"), then the
    summary, "N errors" when `errors` is given."""
    out = [f"{path}:{finding}" for finding in findings]
    out.append(f"{path}: {errors} errors" if errors is not None else f"{path}: ok")
    return out


failures = []


def check(args, code, expected, assets=project_assets, stream="out"):
    env = dict(os.environ, FRAY_LOG_QUIET="1", FRAY_ASSETS_DIR=assets)
    run = subprocess.run([fray, "validate"] + args, capture_output=True, text=True, env=env, timeout=60)
    shown = f"fray validate {' '.join(args)}"
    if run.returncode != code:
        failures.append(f"{shown}: exit {run.returncode}, expected {code}\n{run.stdout}{run.stderr}")
    if stream == "err":
        if not re.search(expected, run.stderr):
            failures.append(f"{shown}: stderr does not match {expected!r}:\n{run.stderr}")
        return
    # The assets folder shows in the text of a missing resource; it differs per checkout.
    got = run.stdout.replace("under " + assets, "under ASSETS").splitlines()
    if got != expected:
        failures.append(f"{shown}: stdout differs\n  got:      {got}\n  expected: {expected}")


with tempfile.TemporaryDirectory() as tmp:

    def write(name, text):
        path = os.path.join(tmp, name)
        with open(path, "w") as out:
            out.write(text)
        return path

    scene = os.path.join(project_assets, "Scenes", "Demo.scene.json")
    template = os.path.join(project_assets, "Prefabs", "Demo", "Walker.prefab.json")
    asset = os.path.join(project_assets, "ActorInfoIndex.asset.json")
    notes = write("notes.txt", "just text\n")
    odd = write("odd.json", '{"title": "x"}')
    deep = write("deep.json", "[" * 300 + "]" * 300)
    two_roots = write("two.prefab.json", '{"nodes": [{"name": "a"}, {"name": "b"}]}')
    several = write("several.scene.json", """{ "nodes": [
      { "name": "Unit", "layer": 4294967296,
        "components": [
          { "$type": "ActionPlayer.Player", "id": 1, "data": {"$ref": 9}, "play": "yes" },
          { "$type": "Nope", "id": 9 },
          { "$type": "ActionPlayer.MovementUpdater", "enabled": "no" } ],
        "children": [ "child", { "name": "ok", "tag": 7 } ] },
      { "template": "Units/Missing" } ] }""")
    hostile = write("hostile.scene.json", """{ "nodes": [ { "id": 18446744073709551615,
      "components": [ { "$type": "ActionPlayer.StateData", "frameCount": 1e10, "frameRate": -1e300 } ] } ] }""")
    overflow = write("overflow.scene.json",
                     '{"nodes": [{"components": [{"$type": "ActionPlayer.StateData", "frameCount": 1e999}]}]}')
    battle = os.path.join(test_assets, "Scenes", "Battle.scene.json")
    out_of_range = os.path.join(data, "machine_number_out_of_range.prefab.json")
    beyond_field = os.path.join(data, "machine_integer_beyond_field.prefab.json")
    no_next = os.path.join(data, "machine_without_next_state.prefab.json")
    hero = "/nodes/0/children/0/components/0"

    # A scene, a template and a data asset, each recognised by what it holds.
    check([scene, template, asset], 0, lines_of(scene) + lines_of(template) + lines_of(asset))
    # Warnings alone leave a file ok.
    check([no_next], 0, lines_of(
        no_next, "/nodes/0/children/0/children/1/components/0/nextStateData: warning: ToState without "
                 "nextStateData: the default state follows"))
    # A name the validator does not know is read like any other: text that is not JSON fails.
    check([notes], 1, lines_of(
        notes, "/: error: not valid JSON at byte 1 (parse error at line 1, column 1: syntax error while parsing "
               "value - invalid literal; last read: 'j')", errors=1))
    check([odd], 1, lines_of(
        odd, '/: error: expected a node tree (an object with "nodes") or a data asset (an object with "$type")',
        errors=1))
    check([tmp], 1, lines_of(tmp, "/: error: this is a directory, not a data file", errors=1))
    check([two_roots], 1, lines_of(two_roots, "/nodes: error: a template has exactly one root node", errors=1))
    # Every fault of a file, not only the first; a reference to a part left out adds none.
    check([several], 1, lines_of(
        several,
        "/nodes/0/layer: error: expected a layer 0..31 or a layer name, got 4294967296",
        "/nodes/0/components/1/$type: error: type 'Nope' is not registered",
        "/nodes/0/components/2/enabled: error: expected a boolean",
        "/nodes/0/children/0: error: expected a node object",
        "/nodes/0/children/1/tag: error: expected a string, got a number",
        "/nodes/1/template: error: no resource 'Units/Missing' under ASSETS",
        "/nodes/0/components/0/play: error: expected a boolean, got a string", errors=7), assets=test_assets)
    # Hostile numbers and nesting are located errors, never an abort.
    check([hostile, overflow, deep], 1, lines_of(
        hostile,
        "/nodes/0/id: error: expected an id 0..9223372036854775807, got 18446744073709551615",
        "/nodes/0/components/0/frameCount: error: integer 10000000000.0 is out of range (expected "
        "-2147483648..2147483647)",
        "/nodes/0/components/0/frameRate: error: integer -1e+300 is out of range (expected "
        "-2147483648..2147483647)", errors=3) + lines_of(
        overflow, "/nodes/0/components/0/frameCount: error: number 1e999 is out of range (a number is at most "
                  "about 1.8e308)", errors=1) + lines_of(
        deep, "/0" * 256 + ": error: lists and objects nest deeper than 256 levels", errors=1))
    # The machine checks know every number the loader refuses, and go on after it.
    check([out_of_range, beyond_field], 1, lines_of(
        out_of_range, hero + "/frameCount: error: number 1e999 is out of range (a number is at most about 1.8e308)",
        errors=1) + lines_of(
        beyond_field,
        "/nodes/0/components/0/id: error: expected an id 0..9223372036854775807, got 18446744073709551615",
        hero + "/frameCount: error: integer 4294967296 is out of range (expected -2147483648..2147483647)",
        errors=2))
    # A machine that reaches a scene through a template instance is checked there, at the instance's
    # path (or its override's), naming the object inside the template.
    inside = " (in template 'Units/Hero': "
    check([battle], 1, lines_of(
        battle,
        "/nodes/1/overrides/2.frameRate: warning: frame rate below 1 taken as 1",
        "/nodes/1: warning: ToState without nextStateData: the default state follows" + inside +
        "id 2, field nextStateData)",
        "/nodes/1: error: no duration source" + inside +
        "ActionPlayer.TweakDurationActionData on node 'Hero_SM/Attack/stretch', field tweakDuration)",
        errors=1), assets=test_assets)
    # Bad command lines.
    check(["--strict", scene], 2, r"^fray: unknown option '--strict' \(see fray --help\)$", stream="err")
    check([], 2, r"^fray: validate needs a file", stream="err")

for f in failures:
    print(f)
print(f"fray validate: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
