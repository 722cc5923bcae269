"""The include check: the repository passes it, and a tree with planted faults fails it with
exactly those faults."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import check_includes  # noqa: E402

FIXTURE = os.path.join(HERE, "fixture")


class IncludeOrderTest(unittest.TestCase):
    def test_the_repository_keeps_the_order(self):
        self.assertEqual(check_includes.check(ROOT), [])

    def test_planted_faults_are_each_reported(self):
        self.assertEqual(sorted(check_includes.check(FIXTURE)), sorted([
            "stray/: a source folder that the layers block of docs/architecture.md does not "
            "name",
            "low/c/: an area that the layers block of docs/architecture.md does not name for low",
            'app/App.cpp:1: app includes tool, a layer of the same rank ("tool/T.h")',
            'high/H.h:3: layer high includes tools/ ("tools/T.h")',
            'low/Root.cpp:1: low/(root) includes the upper area low/a ("low/a/A.h")',
            'low/a/UpArea.cpp:2: low/a includes the upper area low/b ("low/b/B.h")',
            'low/a/UpLayer.cpp:1: low includes the upper layer high ("high/H.h")',
            'tests/low/Fix.h:2: tests/low includes the upper layer high ("tests/high/Other.h")',
            'tests/low/LowTest.cpp:3: tests/low includes the upper layer high ("high/H.h")',
        ]))

    def test_the_order_is_read_from_the_document(self):
        order = check_includes.read_order(ROOT)
        self.assertLess(order.rank["platform"], order.rank["engine"])
        self.assertLess(order.rank["toolkit"], order.rank["app"])
        self.assertEqual(order.rank["app"], order.rank["updater"])
        self.assertEqual(list(order.areas["engine"]),
                         ["text", "files", "morph", "user", "dict", "search", "doc"])
        self.assertLess(order.areas["app"]["models"], order.areas["app"]["shell"])
        self.assertNotIn("comserver", order.areas)

    def test_a_document_without_the_block_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "architecture.md"), "w") as doc:
                doc.write("# No order here\n")
            with self.assertRaises(ValueError):
                check_includes.read_order(root)


if __name__ == "__main__":
    unittest.main()
