"""Reader of the protocol schema (src/net/protocol/protocol.schema) and the model the generator uses."""

import re

# wire name -> (C++ type, width, strict read of NetStream)
SCALARS = {
    "uint8": ("std::uint8_t", 1, "unmarshal_byte"),
    "int8": ("std::int8_t", 1, "unmarshal_sbyte"),
    "bool": ("bool", 1, "unmarshal_bool"),
    "int16": ("std::int16_t", 2, "unmarshal_short"),
    "uint16": ("std::uint16_t", 2, "unmarshal_ushort"),
    "int32": ("std::int32_t", 4, "unmarshal_int"),
    "uint32": ("std::uint32_t", 4, "unmarshal_uint"),
    "int64": ("std::int64_t", 8, "unmarshal_long"),
    "float32": ("float", 4, "unmarshal_float"),
}

# Direction -> (server part of the ids, shift, policy of negative counts)
DIRECTIONS = {
    "CL": (0x02, 16, "gate"),
    "LC": (0x02, 24, "gate"),
    "CT": (0x04, 16, "gate"),
    "TC": (0x04, 24, "gate"),
    "CR": (0x0E, 16, "race"),
    "RC": (0x0E, 24, "race"),
}
DIRECTION_ORDER = ["CL", "LC", "CT", "TC", "CR", "RC"]
INCOMING = ["LC", "TC", "RC"]
OUTGOING = ["CL", "CT", "CR"]
RANDOM_NUM_SIZE = 213


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, name, type_text, init, line):
        self.name = name
        self.type_text = type_text
        self.init = init
        self.line = line
        self.kind = None  # scalar, string, enum, record, fixed, list
        self.elem = None  # element type name for fixed and list
        self.elem_kind = None  # scalar or record
        self.size = None  # fixed array length
        self.count = None  # count field name of a list


class Composite:
    """A record or a message: named fields in wire order."""

    def __init__(self, name, policy, line):
        self.name = name
        self.policy = policy
        self.line = line
        self.fields = []
        self.is_message = False
        self.direction = None
        self.short = None
        self.cmd_id = None
        self.enumerator = None

    def field(self, name):
        for f in self.fields:
            if f.name == name:
                return f
        return None

    def lists_of(self, count_name):
        return [f for f in self.fields if f.kind == "list" and f.count == count_name]


class Schema:
    def __init__(self):
        self.codes = []
        self.enums = {}  # name -> [(member, value)] in order
        self.records = {}  # name -> Composite, file order
        self.messages = []  # Composite, file order

    def messages_of(self, direction):
        return [m for m in self.messages if m.direction == direction]

    def random_num(self):
        """All entries of the code table: the used ones as given, then the lowest unused codes."""
        used = set(self.codes)
        rest = [c for c in range(1, 255) if c not in used]
        return self.codes + rest[: RANDOM_NUM_SIZE - len(self.codes)]

    def records_in_dependency_order(self):
        done, order = set(), []

        def visit(name, stack):
            if name in done:
                return
            if name in stack:
                raise SchemaError("record %s contains itself" % name)
            rec = self.records[name]
            for f in rec.fields:
                dep = f.type_text if f.kind == "record" else (f.elem if f.elem_kind == "record" else None)
                if dep:
                    visit(dep, stack | {name})
            done.add(name)
            order.append(rec)

        for name in self.records:
            visit(name, set())
        return order

    def min_wire(self, comp):
        """The fewest body bytes a decode of comp can consume without failing."""
        total = 0
        for f in comp.fields:
            if f.kind in ("scalar",):
                total += SCALARS[f.type_text][1]
            elif f.kind == "enum":
                total += 4
            elif f.kind == "string":
                total += 2
            elif f.kind == "record":
                total += self.min_wire(self.records[f.type_text])
            elif f.kind == "fixed":
                total += SCALARS[f.elem][1] * f.size
        return total


def parse_int(text):
    return int(text, 0)


def parse(path):
    schema = Schema()
    current = None
    current_kind = None
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().split("\n")
    for no, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        where = "%s:%d" % (path, no)
        if not line[0].isspace():
            words = line.split()
            head = words[0]
            if head == "codes":
                schema.codes = [parse_int(w) for w in words[1:]]
                current_kind = None
            elif head == "enum" and len(words) == 2:
                if words[1] in schema.enums:
                    raise SchemaError("%s: enum %s twice" % (where, words[1]))
                current = []
                schema.enums[words[1]] = current
                current_kind = "enum"
            elif head == "record" and len(words) == 3:
                if words[2] not in ("gate", "race"):
                    raise SchemaError("%s: policy must be gate or race" % where)
                current = Composite(words[1], words[2], where)
                if words[1] in schema.records:
                    raise SchemaError("%s: record %s twice" % (where, words[1]))
                schema.records[words[1]] = current
                current_kind = "composite"
            elif head == "message" and len(words) == 4:
                direction, short = words[1], words[2]
                if direction not in DIRECTIONS:
                    raise SchemaError("%s: unknown direction %s" % (where, direction))
                current = Composite("Se%s_%s" % (direction, short), DIRECTIONS[direction][2], where)
                current.is_message = True
                current.direction = direction
                current.short = short
                current.cmd_id = parse_int(words[3])
                current.enumerator = "CMD_%s_%s" % (direction, short.upper())
                schema.messages.append(current)
                current_kind = "composite"
            else:
                raise SchemaError("%s: cannot read '%s'" % (where, line))
            continue
        words = line.split()
        if current_kind == "enum":
            if len(words) != 2:
                raise SchemaError("%s: enum member needs a name and a value" % where)
            current.append((words[0], parse_int(words[1])))
        elif current_kind == "composite":
            m = re.fullmatch(r"\s*(\w+)\s+(\S+)(?:\s*=\s*(\S+))?", line)
            if not m:
                raise SchemaError("%s: cannot read field '%s'" % (where, line.strip()))
            if current.field(m.group(1)):
                raise SchemaError("%s: field %s twice" % (where, m.group(1)))
            current.fields.append(Field(m.group(1), m.group(2), m.group(3), where))
        else:
            raise SchemaError("%s: indented line outside a block" % where)
    resolve(schema)
    return schema


def resolve(schema):
    for comp in list(schema.records.values()) + schema.messages:
        seen = {}
        for f in comp.fields:
            m = re.fullmatch(r"(\w+)\[(\w+)\]", f.type_text)
            if m:
                f.elem = m.group(1)
                if f.elem in SCALARS:
                    f.elem_kind = "scalar"
                elif f.elem in schema.records:
                    f.elem_kind = "record"
                else:
                    raise SchemaError("%s: unknown element type %s" % (f.line, f.elem))
                if m.group(2).isdigit():
                    f.kind = "fixed"
                    f.size = int(m.group(2))
                    if f.elem_kind != "scalar" or f.size <= 0:
                        raise SchemaError("%s: a fixed array holds a positive number of scalars" % f.line)
                else:
                    f.kind = "list"
                    f.count = m.group(2)
                    cf = seen.get(f.count)
                    if cf is None or cf.kind != "scalar" or cf.type_text not in ("int32", "uint32"):
                        raise SchemaError("%s: count %s must be an earlier int32 or uint32 field" % (f.line, f.count))
            elif f.type_text == "string":
                f.kind = "string"
            elif f.type_text in SCALARS:
                f.kind = "scalar"
            elif f.type_text in schema.enums:
                f.kind = "enum"
            elif f.type_text in schema.records:
                f.kind = "record"
            else:
                raise SchemaError("%s: unknown type %s" % (f.line, f.type_text))
            seen[f.name] = f
    schema.records_in_dependency_order()  # refuses a record that contains itself
    for comp in list(schema.records.values()) + schema.messages:
        for f in comp.fields:
            if f.kind == "list" and f.elem_kind == "record" and schema.min_wire(schema.records[f.elem]) <= 0:
                raise SchemaError("%s: list elements must take at least one byte" % f.line)
    check_ids(schema)


def check_ids(schema):
    if len(schema.codes) != len(set(schema.codes)) or any(c < 1 or c > 254 for c in schema.codes):
        raise SchemaError("the code table must hold distinct codes from 1 to 254")
    for direction in DIRECTION_ORDER:
        server, shift, _ = DIRECTIONS[direction]
        for k, msg in enumerate(schema.messages_of(direction)):
            if k >= len(schema.codes):
                raise SchemaError("%s: more %s messages than codes" % (msg.line, direction))
            expected = (server << shift) | schema.codes[k]
            if msg.cmd_id != expected:
                raise SchemaError(
                    "%s: %s has id 0x%08X, its place in the catalogue gives 0x%08X"
                    % (msg.line, msg.name, msg.cmd_id, expected)
                )
