#!/usr/bin/env python3
"""The core's functions a short batch run executes, for the release link to lay out together.

Runs `echo 'Print 1' | zodavozi` twice (a first start in a new home, and a usual one), then
a short query (a table it made beforehand opened, a row found through its index, the rows of
a key counted by the index alone, the sum of its points' x) and a short run of the table
writers (Commit Table As, Create Index) under callgrind (valgrind must be installed), takes every
function of the core it executed (by its linker name, without the suffixes link-time
optimisation gives its copies) and writes them, in the order callgrind met them, to
cmake/start_functions.txt. The release link (with link-time optimisation or without) puts these
functions first in the code (cmake/corvane.cmake, cv_order_start_functions), so that a
start touches a hundred pages of code instead of some three hundred and fifty spread over
seven megabytes. A name that no longer exists costs nothing; one missing only lies
elsewhere. Run it again after large changes to the start:

    scripts/list_start_functions.py [--launcher build/rel/bin/zodavozi] [--keep]

With --check it writes nothing: it fails, naming the command that lists them anew, when more
of the functions the short run executes than --allow (a fraction, 2% by default) are missing
from the list; names listed that the run no longer executes cost nothing and pass. The suite
runs it so on the Release tree (the test start_functions.current); a tree built with the
sanitizers or for debugging executes other functions, and valgrind cannot run one with
AddressSanitizer, so it is not checked there.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile


# The table of the query, made by an unmeasured run (its making is no start).
MAKE_TABLE = """Create Table q (name Char(12), value Float) File "{folder}/q.tab"
Create Map For q CoordSys Earth Projection 1, 104
Insert Into q (name, value, obj) Values ("a", 1, CreatePoint(1, 2))
Insert Into q (name, value, obj) Values ("b", 2, CreatePoint(3, 4))
Commit Table q
Create Index On q (name)
Close Table q
"""
QUERY = """Open Table "{folder}/q.tab" As q
Select count(*), sum(value) From q Where name = "b" Into r NoSelect
Print r.COL2
Select Count(*) From q Where name = "b" Into c NoSelect
Print c.COL1
Select Sum(CentroidX(obj)) From q Into s NoSelect
Print s.COL1
"""
# A short run of the table writers: a copy of the table and an index of the copy's.
WRITES = """Open Table "{folder}/q.tab" As q
Commit Table q As "{folder}/c.tab"
Open Table "{folder}/c.tab" As c
Create Index On c (value)
"""


def executed_functions(launcher):
    names, seen = [], set()
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache")
        for _ in range(2):
            run_once(launcher, env, names, seen, "Print 1\n")
        subprocess.run([launcher], input=MAKE_TABLE.format(folder=home).encode(), env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        run_once(launcher, env, names, seen, QUERY.format(folder=home))
        run_once(launcher, env, names, seen, WRITES.format(folder=home))
    return names


def run_once(launcher, env, names, seen, statements):
    with tempfile.NamedTemporaryFile(suffix=".cg") as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out.name,
                        launcher], input=statements.encode(), env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        objects, functions = {}, {}
        current = None
        for line in open(out.name, encoding="utf-8", errors="replace"):
            m = re.match(r"^(c?)(ob|fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if not m:
                continue
            called, kind, number, name = m.groups()
            table = objects if kind == "ob" else functions
            if name:
                table[number] = name
            if called:
                continue
            if kind == "ob":
                current = objects.get(number, "")
                continue
            # The core is in libcvcore.so or, linked into the launcher, in the launcher (whose
            # code callgrind may name "???").
            ours = current and ("libcvcore" in current or current == "???" or
                                os.path.basename(current) == os.path.basename(launcher))
            name = functions.get(number)
            if not ours or not name:
                continue
            base = re.split(r"[.']", name)[0]
            # Static initialisers are laid out together by the linker already; code without a
            # name (given by its address) has no section to place.
            if base.startswith(("_GLOBAL__sub_I", "0x")) or base == "main" or base in seen:
                continue
            seen.add(base)
            names.append(base)
            # A constructor or destructor is run by the name of the whole object (C1, D1),
            # an alias the compiler puts in the section of the base object's (C2, D2).
            variant = re.sub(r"([CD])1E", r"\g<1>2E", base)
            if variant != base and variant not in seen:
                seen.add(variant)
                names.append(variant)


def listed_names(path):
    names = set()
    if os.path.exists(path):
        for line in open(path):
            name = line.strip()
            if name and not name.startswith("#"):
                names.add(name)
    return names


def check(names, path, allow, launcher):
    """0 when at most the fraction `allow` of the executed names is missing from the list at
    path; else a message naming the command that lists them anew."""
    listed = listed_names(path)
    missing = [n for n in names if n not in listed]
    print(f"{len(names)} functions executed, {len(missing)} not listed in {os.path.normpath(path)}")
    if len(missing) <= allow * len(names):
        return 0
    shown = "\n  ".join(missing[:10])
    return (f"{os.path.normpath(path)} is stale: {len(missing)} of the {len(names)} functions a short run "
            f"executes are not listed (more than {allow:.0%}), so the start reads code spread over the "
            f"whole program. The first missing:\n  {shown}\n"
            f"List them anew (and commit the file):\n"
            f"  scripts/list_start_functions.py --launcher {launcher}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launcher", default=os.path.join(here, "..", "build", "rel", "bin", "zodavozi"))
    parser.add_argument("--keep", action="store_true", help="keep the names listed before as well")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when the list misses what a short run executes")
    parser.add_argument("--allow", type=float, default=0.02,
                        help="with --check, the fraction of executed functions that may be missing")
    parser.add_argument("--list", default=os.path.join(here, "..", "cmake", "start_functions.txt"),
                        help=argparse.SUPPRESS)
    args = parser.parse_args()
    names = executed_functions(os.path.abspath(args.launcher))
    if len(names) < 100:
        sys.exit(f"only {len(names)} functions found: is {args.launcher} the release build?")
    path = args.list
    if args.check:
        sys.exit(check(names, path, args.allow, args.launcher))
    # The names listed before stay, after those found now: a build links the core both into
    # the launcher and into libcvcore.so, whose copies of a function may differ in name.
    if args.keep and os.path.exists(path):
        found = set(names)
        for line in open(path):
            name = line.strip()
            if name and not name.startswith(("#", "0x")) and name not in found:
                found.add(name)
                names.append(name)
    with open(path, "w") as f:
        f.write("# The core's functions a short run executes (scripts/list_start_functions.py).\n")
        f.write("\n".join(names) + "\n")
    print(f"{len(names)} functions written to {os.path.normpath(path)}")


if __name__ == "__main__":
    main()
