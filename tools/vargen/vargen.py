#!/usr/bin/env python3
"""Generates variable accessors and the variable index from the exported-variables manifest.

  vargen.py MANIFEST --check
  vargen.py MANIFEST --accessors OUT.cpp --build NAME   accessors of the tables built by NAME
  vargen.py MANIFEST --accessors OUT.cpp --build NAME --shards N
                                                       the same, split over OUT_0.cpp .. OUT_{N-1}.cpp
                                                       so that the compiler can work on them in parallel
  vargen.py MANIFEST --accessors OUT.cpp --table TYPE   accessors of one table type
  vargen.py MANIFEST --index OUT.cpp                    the picker index of every exported variable

Any failed check (a duplicate or malformed id, an unknown type, a missing field) exits with status 1
and names the offending entry, so the build stops.
"""
import argparse
import zlib
import json
import re
import sys

ID_BASE62 = re.compile(r"^[0-9A-Za-z]{11}$")
ID_DECIMAL = re.compile(r"^[1-9][0-9]{6,9}$")
KINDS = ("instance", "singleton", "static")


class ManifestError(Exception):
    pass


def valid_id(ident):
    if ID_BASE62.match(ident):
        return True
    return bool(ID_DECIMAL.match(ident)) and int(ident) <= 2147483647


def load(path):
    with open(path, encoding="utf-8") as f:
        manifest = json.load(f)
    check(manifest)
    return manifest


def check(manifest):
    seen = {}
    names = set()
    types = manifest.get("types", {})
    for table in manifest["tables"]:
        tname = table.get("type")
        if not tname:
            raise ManifestError("table without a type")
        if tname in names:
            raise ManifestError("table %s listed twice" % tname)
        names.add(tname)
        if table.get("kind") not in KINDS:
            raise ManifestError("table %s: kind must be one of %s" % (tname, ", ".join(KINDS)))
        if table["kind"] == "singleton" and "instance" not in table:
            raise ManifestError("singleton table %s has no instance expression" % tname)
        members = set()
        for m in table.get("members", []):
            ident = str(m.get("id", ""))
            where = "%s.%s" % (tname, m.get("name"))
            if not valid_id(ident):
                raise ManifestError("%s: id '%s' is neither 11 base-62 characters nor 7 to 10 digits" % (where, ident))
            if ident in seen:
                raise ManifestError("duplicate id %s: %s and %s" % (ident, seen[ident], where))
            seen[ident] = where
            if m.get("name") in members:
                raise ManifestError("%s exported twice" % where)
            members.add(m.get("name"))
            if m.get("access", "readwrite") not in ("read", "write", "readwrite"):
                raise ManifestError("%s: access must be read, write or readwrite" % where)
            if m.get("handle") and not cpp_type(types, m["type"], where).endswith("*") and "cpp" not in m:
                raise ManifestError("%s: only object members can be handles" % where)
            if m.get("member", "field") not in ("field", "property"):
                raise ManifestError("%s: member must be field or property" % where)
            if "cpp" not in m:
                cpp_type(types, m["type"], where)
            if "build" in m and "header" not in m:
                raise ManifestError("%s: a member built apart from its table names the header of its type" % where)
    for table in manifest["tables"]:
        base = table.get("base")
        if base and base not in names:
            raise ManifestError("table %s derives from %s, which is not in the manifest" % (table["type"], base))


ENUMS = ("InjuryType", "InjuryPushType", "KeyTriggerType", "LogicUnitTeam", "LogicUnitType")


def cpp_type(types, t, where="?"):
    if t in types:
        return types[t]
    m = re.fullmatch(r"list of `(.+)`", t)
    if m:
        return "variables::List<%s*>" % m.group(1).replace(".", "::")
    if t in ENUMS:
        return t
    if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", t):
        return t.replace(".", "::") + "*"
    raise ManifestError("%s: unknown value type '%s'" % (where, t))


def member_cpp(types, m):
    return m.get("cpp") or cpp_type(types, m["type"])


def cpp_name(t):
    return t.replace(".", "::")


def class_name(ident):
    return "ExportVar_" + ident


def accessor(table, m, types):
    t = cpp_name(table["type"])
    v = member_cpp(types, m)
    access = m.get("access", "readwrite")
    prop = m.get("member", "field") == "property"
    static = bool(m.get("static")) or table["kind"] == "static"
    name = m["name"]
    if static:
        target = "%s::" % t
    elif table["kind"] == "singleton":
        target = "variables::AsInstance<%s>(%s)->" % (t, table["instance"])
    else:
        target = "variables::As<%s>(table)->" % t
    unused = "/*table*/" if static or table["kind"] == "singleton" else "table"
    lines = ["class %s final : public Variable<%s> {" % (class_name(m["id"]), v), "public:"]
    handle = bool(m.get("handle"))  # the member is an engine::Ref<T>: read through its liveness test
    # A plain instance field is also named by its address, so that references of known type read
    # and write it in place (Variable<T>::FieldAddress); the reads and writes below stay as they are.
    plain = not (static or prop or handle or table["kind"] == "singleton")
    if plain:
        lines.append("    %s() { UseFieldRecords(variables::detail::kPlainField<%s, decltype(&%s::%s)>, %s, %s); }" % (
            class_name(m["id"]), v, t, name, "true" if access in ("read", "readwrite") else "false",
            "true" if access in ("write", "readwrite") else "false"))
    if access in ("read", "readwrite"):
        read = "%s%s()" % (target, name) if prop else "%s%s" % (target, name)
        if handle:
            read += ".get()"
        lines.append("    %s GetValue(IVariableTable* %s) const override { return %s; }" % (v, unused, read))
    if access in ("write", "readwrite"):
        write = "%sset_%s(std::move(value))" % (target, name) if prop else "%s%s = std::move(value)" % (target, name)
        lines.append("    void SetValue(IVariableTable* %s, %s value) override { %s; }" % (unused, v, write))
    if plain:
        lines.append("    %s* FieldAddress(IVariableTable* table) const override {" % v)
        lines.append("        return variables::detail::FieldOf<%s>(&%s::%s, variables::As<%s>(table));" % (v, t, name, t))
        lines.append("    }")
    lines.append('    std::string variableName() const override { return "%s"; }' % name)
    lines.append("    std::type_index variableTableType() const override { return typeid(%s); }" % t)
    lines.append("};")
    return "\n".join(lines)


def c_str(s):
    return json.dumps(s, ensure_ascii=False)


def shard_of(table, shards):
    # Stable across manifest edits: adding a table recompiles only the shard it lands in.
    return zlib.crc32(table["type"].encode("utf-8")) % shards


def built_by(table, build):
    """The table as the build NAME generates it: the members built there. A member whose class the
    table's own build cannot see whole (a lower table holding a pointer to a higher class) names the
    build that can ("build") and its class's header ("header"); boxing needs the class complete."""
    members = [m for m in table["members"] if m.get("build", table.get("build")) == build]
    return dict(table, members=members) if members else None


def accessor_unit(tables, types, func):
    headers = {t["header"] for t in tables if t.get("header")}
    headers |= {m["header"] for t in tables for m in t["members"] if m.get("header")}
    headers = sorted(headers)
    parts = ["// Generated by tools/vargen from the exported-variables manifest. Do not edit.",
             "#include <cstdint>", "#include <string>", "#include <utility>", "",
             '#include "variables/variable.h"', '#include "variables/variable_catalog.h"']
    parts += ['#include "%s"' % h for h in headers]
    parts += ["", "namespace variables {", "namespace {", ""]
    regs = []
    for t in tables:
        for m in t["members"]:
            parts.append(accessor(t, m, types))
            parts.append("")
            static = bool(m.get("static")) or t["kind"] == "static"
            regs.append("    catalog.Add<%s>(%s, %s, VariableAccessType::%s);" % (
                class_name(m["id"]), c_str("__ExportVar" + m["id"]), c_str(m["name"]),
                "Static" if static else "Normal"))
    parts += ["}  // namespace", "", "void %s(VariableCatalog& catalog) {" % func]
    parts += regs or ["    (void)catalog;"]
    parts += ["}", "", "}  // namespace variables", ""]
    return "\n".join(parts)


def write_if_changed(path, text):
    # An unchanged shard keeps its time stamp, so the build does not compile it again.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def shard_path(out, k):
    stem, dot, ext = out.rpartition(".")
    return "%s_%d.%s" % (stem, k, ext) if dot else "%s_%d" % (out, k)


def write_accessors(manifest, out, build=None, table_name=None, shards=0):
    if build is not None:
        tables = [b for b in (built_by(t, build) for t in manifest["tables"]) if b is not None]
    else:
        tables = [t for t in manifest["tables"] if t["type"] == table_name]
    if table_name is not None and not tables:
        raise ManifestError("no table %s in the manifest" % table_name)
    types = manifest.get("types", {})
    func = "RegisterExportedVariables_" + re.sub(r"[^A-Za-z0-9_]", "_", build or table_name)
    if shards <= 0:
        write_if_changed(out, accessor_unit(tables, types, func))
        return
    for k in range(shards):
        mine = [t for t in tables if shard_of(t, shards) == k]
        write_if_changed(shard_path(out, k), accessor_unit(mine, types, "%s_%d" % (func, k)))
    parts = ["// Generated by tools/vargen from the exported-variables manifest. Do not edit.",
             '#include "variables/variable_catalog.h"', "", "namespace variables {", ""]
    parts += ["void %s_%d(VariableCatalog& catalog);" % (func, k) for k in range(shards)]
    parts += ["", "void %s(VariableCatalog& catalog) {" % func]
    parts += ["    %s_%d(catalog);" % (func, k) for k in range(shards)]
    parts += ["}", "", "}  // namespace variables", ""]
    write_if_changed(out, "\n".join(parts))


def write_index(manifest, out):
    rows = []
    types = manifest.get("types", {})
    for t in manifest["tables"]:
        for m in t["members"]:
            static = bool(m.get("static")) or t["kind"] == "static"
            rows.append("    {%s, %s, %s, %s, %s, %s, %s}," % (
                c_str("__ExportVar" + m["id"]), c_str(t["type"]), c_str(m["name"]), c_str(m["type"]),
                c_str(member_cpp(types, m)), c_str(t["kind"]), "true" if static else "false"))
    tables = []
    for t in manifest["tables"]:
        tables.append("    {%s, %s, %s, %s}," % (c_str(t["type"]), c_str(t.get("base", "")), c_str(t["kind"]),
                                               c_str(t.get("folder", ""))))
    parts = ["// Generated by tools/vargen from the exported-variables manifest. Do not edit.",
             '#include "variables/variable_index.h"', "", "namespace variables {", "",
             "const std::vector<ExportedVariable>& ExportedVariables() {",
             "    static const std::vector<ExportedVariable> rows = {"]
    parts += ["    " + r for r in rows]
    parts += ["    };", "    return rows;", "}", "",
              "const std::vector<ExportedTable>& ExportedTables() {",
              "    static const std::vector<ExportedTable> rows = {"]
    parts += ["    " + r for r in tables]
    parts += ["    };", "    return rows;", "}", "", "}  // namespace variables", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("manifest")
    p.add_argument("--check", action="store_true")
    p.add_argument("--accessors")
    p.add_argument("--build")
    p.add_argument("--table")
    p.add_argument("--index")
    p.add_argument("--shards", type=int, default=0)
    args = p.parse_args(argv)
    try:
        manifest = load(args.manifest)
        if args.accessors:
            if (args.build is None) == (args.table is None):
                raise ManifestError("--accessors needs exactly one of --build and --table")
            write_accessors(manifest, args.accessors, args.build, args.table, args.shards)
        if args.index:
            write_index(manifest, args.index)
    except (ManifestError, KeyError, ValueError) as e:
        print("vargen: %s: %s" % (args.manifest, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
