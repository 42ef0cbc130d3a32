#!/usr/bin/env python3
"""Shows that scripts/unity_groups.py keeps files apart that cannot share a unit, and only those.

A tiny tree of its own, in a fresh temporary folder: pairs of files that clash in each way
the script looks for (a file-local constant and an enumerator of the same name, a helper in
an anonymous namespace against a header's function of the name that the other file calls,
two headers declaring one name, a macro against a word of the other file, a using-directive
bringing a name another file declares), and files that clash with nothing. Each clashing
pair, compiled as one unit, must fail (so the cases are real) and end in different groups;
every group the script makes must compile as one unit; the files that clash with nothing
must share a group.
  unity_groups_test.py SOURCE_DIR CXX
"""

import os
import subprocess
import sys
import tempfile

FILES = {
    "core/src/demo/names.h": """#pragma once
namespace cv {
inline int Trim(int v) { return v < 0 ? 0 : v; }
}  // namespace cv
""",
    "core/src/demo/format_a.h": """#pragma once
namespace cv {
enum ImageFormat { kImageBmp = 1 };
}  // namespace cv
""",
    "core/src/demo/format_b.h": """#pragma once
namespace cv {
enum SymbolKind { kImageBmp = 0 };
}  // namespace cv
""",
    "core/src/demo/help_constant.cpp": """namespace cv {
namespace {
constexpr int kCtlHelp = 4;
}  // namespace
int HelpConstant() { return kCtlHelp; }
}  // namespace cv
""",
    "core/src/demo/help_enum.cpp": """namespace cv {
namespace {
enum Control : int { kCtlOk = 1, kCtlHelp = 9 };
}  // namespace
int HelpEnum() { return kCtlHelp + kCtlOk; }
}  // namespace cv
""",
    "core/src/demo/local_trim.cpp": """namespace cv {
namespace {
int Trim(int v) { return v > 1 ? 1 : v; }
}  // namespace
int LocalTrim(int v) { return Trim(v); }
}  // namespace cv
""",
    "core/src/demo/header_trim.cpp": """#include "demo/names.h"
namespace cv {
int HeaderTrim(int v) { return Trim(v); }
}  // namespace cv
""",
    "core/src/demo/reads_format_a.cpp": """#include "demo/format_a.h"
namespace cv {
int ReadsFormatA() { return kImageBmp; }
}  // namespace cv
""",
    "core/src/demo/reads_format_b.cpp": """#include "demo/format_b.h"
namespace cv {
int ReadsFormatB() { return kImageBmp; }
}  // namespace cv
""",
    "core/src/demo/macro_limit.cpp": """#define ITEM_LIMIT 3
namespace cv {
int MacroLimit() { return ITEM_LIMIT; }
}  // namespace cv
""",
    "core/src/demo/word_limit.cpp": """namespace cv {
int WordLimit() { const int ITEM_LIMIT = 5; return ITEM_LIMIT; }
}  // namespace cv
""",
    "core/src/demo/brings_names.cpp": """namespace cv {
namespace brings_names {
int Count() { return 2; }
}  // namespace brings_names
using namespace brings_names;
int BringsNames() { return Count(); }
}  // namespace cv
""",
    "core/src/demo/own_count.cpp": """namespace cv {
namespace {
int Count() { return 3; }
}  // namespace
int OwnCount() { return Count(); }
}  // namespace cv
""",
    "core/src/demo/plain_one.cpp": """namespace cv {
namespace {
int PlainOneHelper() { return 1; }
}  // namespace
int PlainOne() { return PlainOneHelper(); }
}  // namespace cv
""",
    "core/src/demo/plain_two.cpp": """namespace cv {
static int PlainTwoHelper() { return 2; }
int PlainTwo() { return PlainTwoHelper(); }
}  // namespace cv
""",
}

CLASHING = [
    ("help_constant", "help_enum"),
    ("local_trim", "header_trim"),
    ("reads_format_a", "reads_format_b"),
    ("macro_limit", "word_limit"),
    ("brings_names", "own_count"),
]
PLAIN = ["plain_one", "plain_two"]


def compiles(cxx, root, files):
    unit = "".join(f'#include "{root}/{f}"\n' for f in files)
    r = subprocess.run([cxx, "-std=c++20", "-fsyntax-only", "-I", f"{root}/core/src", "-x", "c++", "-"],
                       input=unit, text=True, capture_output=True)
    return r.returncode == 0


def read_groups(path):
    groups, current = [], None
    with open(path) as f:
        for line in f:
            if line.startswith("set(CV_UNITY_GROUP_"):
                current = []
                groups.append(current)
            elif line.startswith(")"):
                current = None
            elif current is not None and line.strip():
                current.append(line.strip())
    return groups


def main(argv):
    source, cxx = argv[1], argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for rel, text in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        cpps = sorted(r for r in FILES if r.endswith(".cpp"))
        path = lambda stem: f"core/src/demo/{stem}.cpp"
        for a, b in CLASHING:
            if compiles(cxx, root, [path(a), path(b)]) and compiles(cxx, root, [path(b), path(a)]):
                failures.append(f"{a} and {b} compile as one unit: not a clash")
        out = os.path.join(root, "groups.cmake")
        subprocess.run([sys.executable, os.path.join(source, "scripts/unity_groups.py"), root, "16", out] + cpps,
                       check=True, capture_output=True)
        groups = read_groups(out)
        if sorted(f for g in groups for f in g) != cpps:
            failures.append(f"the groups do not hold each file once: {groups}")
        group_of = {f: i for i, g in enumerate(groups) for f in g}
        for a, b in CLASHING:
            if group_of.get(path(a)) == group_of.get(path(b)):
                failures.append(f"{a} and {b} share a group")
        if group_of.get(path(PLAIN[0])) != group_of.get(path(PLAIN[1])):
            failures.append("the files that clash with nothing are apart")
        for g in groups:
            if not compiles(cxx, root, g):
                failures.append(f"a group does not compile as one unit: {g}")
    for f in failures:
        print("unity_groups_test:", f)
    if not failures:
        print(f"unity_groups_test: {len(CLASHING)} clashing pairs kept apart, every group compiles")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
