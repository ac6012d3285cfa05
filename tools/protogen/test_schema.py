"""Checks that the schema reader refuses the mistakes a transcription of the catalogue can make."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import schema as sm  # noqa: E402

BASE = """codes 41 18 57
enum SeKind
  A 0
  B 7
record SeItem gate
  dwID uint32
  acName string
message LC First 0x02000029
  iNum int32
  akItems SeItem[iNum]
message LC Second 0x02000012
  eKind SeKind
"""


def parse_text(text):
    fd, path = tempfile.mkstemp(suffix=".schema")
    with os.fdopen(fd, "w") as fh:
        fh.write(text)
    try:
        return sm.parse(path)
    finally:
        os.remove(path)


class SchemaReaderTest(unittest.TestCase):
    def test_reads_a_valid_schema(self):
        s = parse_text(BASE)
        first = s.messages[0]
        self.assertEqual(first.name, "SeLC_First")
        self.assertEqual(first.enumerator, "CMD_LC_FIRST")
        self.assertEqual(first.field("akItems").kind, "list")
        self.assertEqual(first.field("akItems").count, "iNum")
        self.assertEqual(s.min_wire(s.records["SeItem"]), 6)
        self.assertEqual(len(s.random_num()), sm.RANDOM_NUM_SIZE)
        self.assertEqual(s.random_num()[:4], [41, 18, 57, 1])

    def test_refuses_mistakes(self):
        cases = {
            "id not matching its place": BASE.replace("0x02000012", "0x02000039"),
            "unknown type": BASE.replace("eKind SeKind", "eKind SeKindTypo"),
            "count after its list": BASE.replace("  iNum int32\n  akItems SeItem[iNum]\n",
                                                 "  akItems SeItem[iNum]\n  iNum int32\n"),
            "count not an integer": BASE.replace("  iNum int32\n", "  iNum string\n"),
            "unknown direction": BASE.replace("message LC Second", "message XX Second"),
            "duplicate field": BASE.replace("  eKind SeKind\n", "  eKind SeKind\n  eKind SeKind\n"),
            "repeated code": BASE.replace("codes 41 18 57", "codes 41 41 57"),
            "fixed array of records": BASE.replace("  eKind SeKind\n", "  eKind SeItem[2]\n"),
            "record inside itself": BASE.replace("  acName string\n", "  acName string\n  kSelf SeItem\n"),
        }
        for what, text in cases.items():
            with self.subTest(what):
                with self.assertRaises(sm.SchemaError):
                    parse_text(text)


if __name__ == "__main__":
    unittest.main()
