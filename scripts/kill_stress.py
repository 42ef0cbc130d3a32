#!/usr/bin/env python3
"""Kills batch writers at random moments and at each of their file steps, and checks what
they leave.

  scripts/kill_stress.py [--build build/rel] [--rounds N] [--only WORD] [--keep]

For each writer (a statement that changes a folder's files) the folder is set up, looked at
before and after one whole run, then the run is started again and again from the folder as
it was and killed with SIGKILL: after a random time (up to a little more than the whole
run takes), and just before each of its file steps (the step-killer library the tests
build, lib/libcv_step_killer.so). After each kill the folder must hold, byte for byte, the
files of before or those of the whole run; a new run must open them and see what it saw
then; ogrinfo (when installed) must open the written file. Then two or three runs save
edits of one table at once, some killed on the way: every run that ended with status 0
must have its edit in the table, the table opens, and no working file stays. Last, two
runs make or rename many tables and files onto the same names at once: nothing is lost and
every table opens.

Prints one line per writer and kill kind ("ok" or what went wrong) and ends with status 1
when anything went wrong. Runs on the cores given by taskset and under nice.
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROWS = 20000
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The smallest interchange pair with a unique clause: a main table, a lookup table, a view.
SPLIT = os.path.join(ROOT, "core/tests/interchange/data/split/towns")
# A drawing of three layers; two of them are imported into a table each.
DRAWING = os.path.join(ROOT, "core/tests/interchange/data/dxf/entities.dxf")
LAYERS = 'Import "in.dxf" Type "DXF" Layer "NOTES" Into "notes.tab" Layer "WALLS" Into "walls.tab"'
# The same two layers into tables in two folders.
SPREAD = 'Import "in.dxf" Type "DXF" Layer "NOTES" Into "notes.tab" Layer "WALLS" Into "into/walls.tab"'


POINTS = """Create Table pts (id Integer, name Char(12), val Float) File "pts.tab"
Create Map For pts CoordSys Earth Projection 1, 0
"""


def many_points(rows):
    text = ["id,name,val,x,y"]
    for i in range(1, rows + 1):
        text.append("%d,n%d,%d,%.3f,%.3f" % (i, i, i % 7, (i % 997) * 0.01 - 5, 45 + (i % 991) * 0.004))
    return "\n".join(text) + "\n"


MAKE = """Register Table "big.txt" Type ASCII Delimiter 44 Titles Into "bigtext.tab"
Open Table "bigtext.tab" As t
Commit Table t As "pts.tab"
Close Table t
Open Table "pts.tab" As pts
Create Map For pts CoordSys Earth Projection 1, 0
Update pts Set obj = CreatePoint(x, y)
Commit Table pts
Close All
"""

OTHER_WRITES = ["Pack Table t Data", "Alter Table t (Add extra Integer)", "Create Index On t (val)",
                "Commit Table t As \"other.tab\""]

OPEN = 'Open Table "pts.tab" As pts\n'
LOOK = OPEN + 'Print TableInfo(pts, 8) + " " + NumCols(pts)\nFetch Last From pts\nPrint pts.name\n'


def look_at(name):
    return ('Open Table "%s" As c\nPrint TableInfo(c, 8) + " " + NumCols(c)\nFetch Last From c\n'
            'Print c.col1\n' % name)


# what, setup (run whole first), write, look (a new run after), files for ogrinfo
WRITERS = [
    ("Commit Table of edits", "", OPEN + 'Select * From pts Where id > 100 Into q\n'
     'Update q Set name = "changed"\nDelete From pts Where RowID = 3\nCommit Table pts\n', LOOK, ["pts.tab"]),
    ("Commit Table As native", "", OPEN + 'Commit Table pts As "copy.tab"\n', look_at("copy.tab"), ["copy.tab"]),
    ("Commit Table As native over a table", 'Open Table "pts.tab" As pts\nSelect * From pts Where id < 4 Into q\n'
     'Commit Table q As "copy.tab"\nClose All\n', OPEN + 'Commit Table pts As "copy.tab"\n',
     look_at("copy.tab"), ["copy.tab"]),
    ("Commit Table As DBF", "", OPEN + 'Commit Table pts As "copy.tab" Type DBF\n', look_at("copy.tab"),
     ["copy.dbf"]),
    ("Commit Table As DBF over one", OPEN + 'Select * From pts Where id < 4 Into q\n'
     'Commit Table q As "copy.tab" Type DBF\nClose All\n', OPEN + 'Commit Table pts As "copy.tab" Type DBF\n',
     look_at("copy.tab"), ["copy.dbf"]),
    ("Commit Table As ASCII", "", OPEN + 'Commit Table pts As "copy.tab" Type ASCII Delimiter "," Titles\n',
     look_at("copy.tab"), ["copy.txt"]),
    ("Commit Table of a DBF table", OPEN + 'Commit Table pts As "d.tab" Type DBF\nClose All\n',
     'Open Table "d.tab" As d\nSelect * From d Where id > 100 Into q\nUpdate q Set name = "changed"\nCommit Table d\n',
     'Open Table "d.tab" As c\nPrint TableInfo(c, 8)\nFetch Last From c\nPrint c.name\n', ["d.dbf"]),
    ("Pack Table", OPEN + 'Select * From pts Where id < 500 Into q\nDelete From q\nCommit Table pts\nClose All\n',
     OPEN + 'Pack Table pts Graphic Data\n', LOOK, ["pts.tab"]),
    # The objects alone: the map file is written anew beside the table and moves in with the
    # rest of the table's files, never on its own.
    ("Pack Table Graphic", OPEN + 'Select * From pts Where id < 500 Into q\nDelete From q\nCommit Table pts\nClose All\n',
     OPEN + 'Pack Table pts Graphic\n', LOOK, ["pts.tab"]),
    ("Alter Table", OPEN + 'Create Index On pts (id)\nClose All\n',
     OPEN + 'Alter Table pts (Add extra Integer Drop val)\n', LOOK, ["pts.tab"]),
    ("Create Index", "", OPEN + 'Create Index On pts (name)\n', LOOK, ["pts.tab"]),
    ("Drop Map", "", OPEN + 'Drop Map pts\n', LOOK, ["pts.tab"]),
    ("Create Map", OPEN + 'Drop Map pts\nClose All\n', OPEN + 'Create Map For pts CoordSys Earth Projection 1, 0\n',
     LOOK, ["pts.tab"]),
    ("Create Map over a map", "", OPEN + 'Create Map For pts CoordSys Earth Projection 8, 104, "m", -117, 0, 0.9996, '
     '500000, 0\n', LOOK + 'Print TableInfo(pts, 29)\n', ["pts.tab"]),
    ("Rename Table", "", OPEN + 'Rename Table pts As "moved.tab"\n', look_at("moved.tab"), ["moved.tab"]),
    ("Rename Table into another folder", "", OPEN + 'Rename Table pts As "into/moved.tab"\n',
     look_at("into/moved.tab") + LOOK, ["into/moved.tab"]),
    ("Create Table", "", 'Create Table made (id Integer, name Char(10)) File "made.tab"\n', look_at("made.tab"),
     ["made.tab"]),
    ("Delete and Commit", "", OPEN + 'Select * From pts Where id > 100 Into q\nDelete From q\nCommit Table pts\n',
     LOOK, ["pts.tab"]),
    ("Commit Table As of the cosmetic layer", "", OPEN + 'Map From pts\n'
     'Insert Into Cosmetic1 (obj) Values (CreatePoint(1, 2))\nCommit Table Cosmetic1 As "cosmetic.tab"\n',
     look_at("cosmetic.tab"), ["cosmetic.tab"]),
    ("Drop Table", "", OPEN + 'Drop Table pts\n', LOOK, []),
    ("Metadata", "", OPEN + 'Metadata Table pts SetKey "\\Info\\Author" To "Ann"\n',
     OPEN + 'Print GetMetadata$(pts, "\\Info\\Author")\n', ["pts.tab"]),
    ("Drop Index", OPEN + 'Create Index On pts (name)\nClose All\n', OPEN + 'Drop Index pts (name)\n', LOOK,
     ["pts.tab"]),
    ("Insert and Commit", "", OPEN + 'Insert Into pts (id, name, obj) Values (7, "new", CreatePoint(1, 1))\n'
     'Commit Table pts\n', LOOK, ["pts.tab"]),
    ("Export MIF", "", OPEN + 'Export pts Into "out.mif" Overwrite\n', "", ["out.mif"]),
    ("Export CSV over one", OPEN + 'Select * From pts Where id < 4 Into q\nExport q Into "out.csv" Type "CSV"\n'
     'Close All\n', OPEN + 'Export pts Into "out.csv" Type "CSV" Overwrite\n', "", ["out.csv"]),
    ("Export DBF", "", OPEN + 'Export pts Into "out.dbf" Type "DBF" Overwrite\n', "", ["out.dbf"]),
    ("Export ASCII", "", OPEN + 'Export pts Into "out.txt" Type "ASCII" Delimiter "," Titles Overwrite\n', "",
     ["out.txt"]),
    ("Export DXF", "", OPEN + 'Export pts Into "out.dxf" Type "DXF" Overwrite\n', "", ["out.dxf"]),
    ("Save Workspace", "", OPEN + 'Map From pts\nBrowse * From pts\nSave Workspace As "work.wor"\n', "", []),
    ("Save Window", "", OPEN + 'Map From pts\nSave Window FrontWindow() As "map.png" Type "PNG"\n', "", []),
    ("Import", OPEN + 'Export pts Into "out.mif"\nClose All\n', 'Import "out.mif" Into "back.tab"\n',
     look_at("back.tab"), ["back.tab"]),
    ("Import over a table", OPEN + 'Export pts Into "out.mif"\nSelect * From pts Where id < 4 Into q\n'
     'Commit Table q As "back.tab"\nClose All\n', 'Import "out.mif" Into "back.tab" Overwrite\n',
     look_at("back.tab"), ["back.tab"]),
    ("Import DXF over a table", OPEN + 'Export pts Into "out.dxf" Type "DXF"\nSelect * From pts Where id < 4 Into q\n'
     'Commit Table q As "back.tab"\nClose All\n', 'Import "out.dxf" Type "DXF" Into "back.tab" Overwrite\n',
     look_at("back.tab"), ["back.tab"]),
    ("Import GML over a table", OPEN + 'Select * From pts Where id < 4 Into q\nCommit Table q As "back.tab"\n'
     'Close All\nSave File "' + os.path.join(ROOT, "core/tests/interchange/data/gml/places.gml") + '" As "in.gml"\n',
     'Import "in.gml" Type "GML" Into "back.tab" Overwrite\n', look_at("back.tab"), ["back.tab"]),
    ("Import of a split pair over its tables", 'Save File "' + SPLIT + '.cvf" As "in.cvf"\nSave File "' + SPLIT +
     '.cvd" As "in.cvd"\nImport "in.cvf" Into "back.tab"\nClose All\nOpen Table "back1.tab" As m\n'
     'Update m Set name = "old" Where RowID = 3\nCommit Table m\nClose All\n',
     'Import "in.cvf" Into "back.tab" Overwrite\n',
     'Open Table "back.tab" As c\nPrint TableInfo(c, 8) + " " + NumCols(c)\nFetch Last From c\nPrint c.county + " " + c.name\n',
     ["back1.tab", "back2.tab"]),
    ("Import of a drawing's layers over their tables", 'Save File "' + DRAWING + '" As "in.dxf"\n' + LAYERS +
     '\nClose All\nOpen Table "notes.tab" As n\nOpen Table "walls.tab" As w\nDelete From n Where RowID = 1\n'
     'Delete From w Where RowID = 1\nCommit Table n\nCommit Table w\nClose All\n',
     LAYERS + ' Overwrite\n',
     'Open Table "notes.tab" As n\nOpen Table "walls.tab" As w\nPrint TableInfo(n, 8) + " " + TableInfo(w, 8)\n',
     ["notes.tab", "walls.tab"]),
    # Whichever folder the next run opens first, both tables are old or both new.
    ("Import of a drawing's layers over their tables in two folders", 'Save File "' + DRAWING + '" As "in.dxf"\n' +
     SPREAD + '\nClose All\nOpen Table "notes.tab" As n\nOpen Table "into/walls.tab" As w\n'
     'Delete From n Where RowID = 1\nDelete From w Where RowID = 1\nCommit Table n\nCommit Table w\nClose All\n',
     SPREAD + ' Overwrite\n',
     'Open Table "into/walls.tab" As w\nOpen Table "notes.tab" As n\nPrint TableInfo(n, 8) + " " + TableInfo(w, 8)\n',
     ["notes.tab", "into/walls.tab"]),
    ("Save File", "", 'Save File "pts.map" As "copy.map"\n', "", []),
    ("Save File over one", 'Save File "pts.id" As "copy.map"\n', 'Save File "pts.map" As "copy.map"\n', "", []),
    ("Rename File", "", 'Rename File "pts.dat" As "into/moved.dat"\n', "", []),
    ("Commit Table As of an indexed table", OPEN + 'Create Index On pts (name)\nClose All\n',
     OPEN + 'Commit Table pts As "copy.tab"\n', look_at("copy.tab"), ["copy.tab"]),
]


class Stress:
    def __init__(self, build, rounds, keep):
        self.program = os.path.join(build, "bin", "zodavozi")
        self.killer = os.path.join(build, "lib", "libcv_step_killer.so")
        self.rounds = rounds
        self.keep = keep
        self.top = tempfile.mkdtemp(prefix="cv-kill-stress.")
        self.faults = []
        self.ogrinfo = shutil.which("ogrinfo")
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)

    def run(self, folder, statements, env=None, timeout=120):
        r = subprocess.run([self.program], input=statements.encode(), cwd=folder, env=env or self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")

    def start(self, folder, statements, env=None):
        fd, name = tempfile.mkstemp(dir=self.top, suffix=".txt")
        os.write(fd, statements.encode())
        os.lseek(fd, 0, os.SEEK_SET)
        p = subprocess.Popen([self.program], stdin=fd, cwd=folder, env=env or self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(fd)
        os.remove(name)
        return p

    @staticmethod
    def files(folder):
        out = {}
        for base, _, names in os.walk(folder):
            for n in names:
                path = os.path.join(base, n)
                with open(path, "rb") as f:
                    out[os.path.relpath(path, folder)] = hashlib.sha1(f.read()).hexdigest()
        return out

    @staticmethod
    def put_back(folder, aside):
        shutil.rmtree(folder)
        shutil.copytree(aside, folder)

    def fault(self, text):
        self.faults.append(text)
        print("  FAULT " + text, flush=True)

    def ogr_opens(self, folder, names):
        if not self.ogrinfo:
            return ""
        for n in names:
            path = os.path.join(folder, n)
            if not os.path.exists(path):
                continue
            if path.endswith(".txt"):
                path = "CSV:" + path
            r = subprocess.run([self.ogrinfo, "-ro", "-so", "-al", path], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
            if r.returncode != 0:
                return "ogrinfo does not open %s: %s" % (n, r.stderr.decode(errors="replace").strip()[:200])
        return ""

    def check(self, what, folder, old, new, seen_old, seen_new, look, ogr):
        # What a new run in the folder sees (it may clear what a dead run left), and then
        # what the folder holds.
        seen = self.run(folder, look)[:2]
        now = self.files(folder)
        if now == old:
            state, want = "old", seen_old
        elif now == new:
            state, want = "new", seen_new
        else:
            extra = sorted(set(now) - set(old) - set(new))
            changed = sorted(n for n in now if n in old and now[n] != old[n] and (n not in new or now[n] != new[n]))
            missing = sorted(set(old) & set(new) - set(now))
            self.fault("%s: neither old nor new; stray %s, changed %s, missing %s" % (what, extra, changed, missing))
            return None
        if seen != want:
                self.fault("%s: %s files seen as %r, not %r" % (what, state, seen[:2], want))
        problem = self.ogr_opens(folder, ogr)
        if problem:
            self.fault("%s: %s" % (what, problem))
        return state

    def writer(self, job, base):
        what, setup, write, look, ogr = job
        folder = os.path.join(self.top, "w")
        aside = os.path.join(self.top, "aside")
        for d in (folder, aside):
            shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(base, folder)
        # An empty folder inside, for the writers that move files into another folder.
        os.mkdir(os.path.join(folder, "into"))
        if setup:
            rc, _, err = self.run(folder, setup)
            if rc != 0:
                self.fault("%s: setup failed: %s" % (what, err.strip()[:300]))
                return
        shutil.copytree(folder, aside)
        seen_old = self.run(folder, look)[:2]
        old = self.files(folder)
        self.put_back(folder, aside)
        began = time.monotonic()
        rc, _, err = self.run(folder, write)
        took = time.monotonic() - began
        if rc != 0:
            self.fault("%s: the whole write failed: %s" % (what, err.strip()[:300]))
            return
        seen_new = self.run(folder, look)[:2]
        new = self.files(folder)
        if new == old:
            self.fault("%s: the write changed nothing" % what)
            return
        problem = self.ogr_opens(folder, ogr)
        if problem:
            self.fault("%s: after the whole write, %s" % (what, problem))
        # Kills after a random time.
        states = {"old": 0, "new": 0}
        for k in range(self.rounds):
            self.put_back(folder, aside)
            p = self.start(folder, write)
            time.sleep(random.uniform(0, took * 1.2))
            p.send_signal(signal.SIGKILL)
            p.communicate()
            state = self.check("%s, killed after a random time (%d)" % (what, k), folder, old, new, seen_old,
                               seen_new, look, ogr)
            if state:
                states[state] += 1
        # Kills just before each file step.
        log = os.path.join(self.top, "steps.log")
        if os.path.exists(log):
            os.remove(log)
        self.put_back(folder, aside)
        env = dict(self.env, LD_PRELOAD=self.killer, CV_STEP_KILL_DIR=folder, CV_STEP_KILL_LOG=log)
        self.run(folder, write, env)
        steps = 0
        with open(log) as f:
            for line in f:
                word = line.split()[0] if line.split() else ""
                if word.isdigit():
                    steps = max(steps, int(word))
        at_steps = list(range(1, steps + 1))
        if len(at_steps) > 40:
            at_steps = sorted(random.sample(at_steps, 40))
        for at in at_steps:
            self.put_back(folder, aside)
            env = dict(self.env, LD_PRELOAD=self.killer, CV_STEP_KILL_DIR=folder, CV_STEP_KILL_AT=str(at))
            self.run(folder, write, env)
            state = self.check("%s, killed at step %d of %d" % (what, at, steps), folder, old, new, seen_old,
                               seen_new, look, ogr)
            if state:
                states[state] += 1
        print("%-40s %5.2fs %3d steps: %d old, %d new" % (what, took, steps, states["old"], states["new"]),
              flush=True)

    def races(self, base):
        """Two or three runs each change a row of one table and save; some are killed."""
        tables = [
            ("native", "pts.tab", "", ["pts.tab"]),
            ("dBASE", "d.tab", OPEN + 'Commit Table pts As "d.tab" Type DBF\nClose All\n', ["d.dbf"]),
        ]
        for kind, table, setup, ogr in tables:
            counts = {"runs": 0, "saved": 0, "refused": 0, "killed": 0}
            folder = os.path.join(self.top, "r")
            aside = os.path.join(self.top, "raside")
            for d in (folder, aside):
                shutil.rmtree(d, ignore_errors=True)
            shutil.copytree(base, folder)
            if setup:
                self.run(folder, setup)
            shutil.copytree(folder, aside)
            for k in range(self.rounds):
                self.put_back(folder, aside)
                writers = random.choice([2, 3])
                kill = random.random() < 0.4
                procs = []
                for w in range(writers):
                    row = 10 + w * 7
                    # The first run saves an edit; the others save one too, or change
                    # the table's files another way.
                    other = random.choice(OTHER_WRITES) if w and random.random() < 0.5 else ""
                    statements = ('Open Table "%s" As t\nUpdate t Set name = "w%d_%d" Where RowID = %d\n'
                                  'Commit Table t\n' % (table, w, k, row))
                    if other:
                        statements = 'Open Table "%s" As t\n%s\n' % (table, other)
                        row = -row
                    procs.append((row, self.start(folder, statements)))
                    time.sleep(random.uniform(0, 0.05))
                if kill:
                    time.sleep(random.uniform(0, 0.15))
                    procs[0][1].send_signal(signal.SIGKILL)
                results = []
                for row, p in procs:
                    _, err = p.communicate()
                    results.append((row, p.returncode, err.decode(errors="replace")))
                look = 'Open Table "%s" As t\nPrint TableInfo(t, 8)\n' % table
                for row, _, _ in results:
                    look += 'Fetch Rec %d From t\nPrint t.name\n' % abs(row)
                rc, out, err = self.run(folder, look)
                lines = out.split("\n")
                if rc != 0 or not lines or lines[0] != str(ROWS):
                    self.fault("%s race %d: the table does not open whole: %r %r" % (kind, k, out, err[:300]))
                    continue
                for w, (row, status, err) in enumerate(results):
                    counts["runs"] += 1
                    got = lines[1 + w] if len(lines) > 1 + w else ""
                    if row < 0:
                        if status > 0 and "another program" not in err and "in use" not in err:
                            self.fault("%s race %d: run %d failed: %s" % (kind, k, w, err.strip()[:300]))
                        continue
                    if status == 0:
                        counts["saved"] += 1
                        if got != "w%d_%d" % (w, k):
                            self.fault("%s race %d: run %d said it saved, row %d holds %r" % (kind, k, w, row, got))
                    elif status < 0:
                        counts["killed"] += 1
                    else:
                        counts["refused"] += 1
                        if got == "w%d_%d" % (w, k):
                            self.fault("%s race %d: run %d said it failed, row %d holds its edit: %s"
                                       % (kind, k, w, row, err.strip()[:300]))
                        elif "another program" not in err and "in use" not in err:
                            self.fault("%s race %d: run %d failed: %s" % (kind, k, w, err.strip()[:300]))
                stray = sorted(n for n in set(self.files(folder)) - set(self.files(aside)) if "~" in n or "journal" in n)
                if stray:
                    self.fault("%s race %d: left %s" % (kind, k, stray))
                problem = self.ogr_opens(folder, ogr)
                if problem:
                    self.fault("%s race %d: %s" % (kind, k, problem))
            print("%-40s runs %d: %d saved, %d refused, %d killed" % (kind + " races", counts["runs"],
                                                                       counts["saved"], counts["refused"],
                                                                       counts["killed"]), flush=True)

    def same_target(self, base):
        """Two or three runs write one file at once (a copy, an export, a workspace), some
        killed: the file is then one run's whole, and every run with status 0 wrote one."""
        writes = [
            ("Commit Table As native", 'Commit Table q As "copy.tab"', 'Open Table "copy.tab" As c\nPrint TableInfo(c, 8)\n',
             ["copy.tab"]),
            ("Commit Table As DBF", 'Commit Table q As "copy.tab" Type DBF', 'Open Table "copy.tab" As c\nPrint TableInfo(c, 8)\n',
             ["copy.dbf"]),
            ("Export MIF", 'Export q Into "out.mif" Overwrite', 'Import "out.mif" Into "back.tab"\n'
             'Print TableInfo(back, 8)\n', ["out.mif"]),
            ("Export DBF", 'Export q Into "out.dbf" Type "DBF" Overwrite', 'Register Table "out.dbf" Type DBF Into "back.tab"\n'
             'Open Table "back.tab" As c\nPrint TableInfo(c, 8)\n', ["out.dbf"]),
            ("Export CSV", 'Export q Into "out.csv" Type "CSV" Overwrite', "", ["out.csv"]),
            ("Save Workspace", 'Map From q\nSave Workspace As "work.wor"', "", []),
        ]
        folder = os.path.join(self.top, "t")
        for what, statement, look, ogr in writes:
            counts = {"runs": 0, "saved": 0, "failed": 0, "killed": 0}
            for k in range(self.rounds):
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(base, folder)
                writers = random.choice([2, 3])
                kill = random.random() < 0.5
                procs = []
                for w in range(writers):
                    procs.append(self.start(folder, OPEN + 'Select * From pts Where id <= %d Into q\n%s\n'
                                            % ((w + 1) * 5000, statement)))
                    time.sleep(random.uniform(0, 0.05))
                if kill:
                    time.sleep(random.uniform(0, 0.1))
                    procs[random.randrange(writers)].send_signal(signal.SIGKILL)
                statuses = []
                for p in procs:
                    _, err = p.communicate()
                    statuses.append((p.returncode, err.decode(errors="replace")))
                for status, err in statuses:
                    counts["runs"] += 1
                    key = "saved" if status == 0 else "killed" if status < 0 else "failed"
                    counts[key] += 1
                    if status > 0 and "another program" not in err and "in use" not in err:
                        self.fault("%s at once %d: a run failed: %s" % (what, k, err.strip()[:300]))
                rc, out, err = self.run(folder, look)
                saved = [str((w + 1) * 5000) for w, (status, _) in enumerate(statuses) if status == 0]
                if rc != 0:
                    self.fault("%s at once %d: what was written does not open: %s" % (what, k, err.strip()[:300]))
                elif look and "TableInfo" in look and saved and out.strip() not in [str((w + 1) * 5000) for w in range(writers)]:
                    self.fault("%s at once %d: holds %r rows, no run's whole" % (what, k, out))
                stray = sorted(n for n in set(self.files(folder)) - set(self.files(base)) if "~" in n or "journal" in n)
                if stray:
                    self.fault("%s at once %d: left %s" % (what, k, stray))
                problem = self.ogr_opens(folder, ogr)
                if problem:
                    self.fault("%s at once %d: %s" % (what, k, problem))
            print("%-40s runs %d: %d saved, %d failed, %d killed" % (what + " at once", counts["runs"], counts["saved"],
                                                                      counts["failed"], counts["killed"]), flush=True)

    def same_names(self, base):
        """Two runs make or rename many tables and files onto the same names at once: for each
        name one of them does it and the other is refused, and nothing either made is lost."""
        n = 40
        folder = os.path.join(self.top, "n")
        jobs = [
            ("Create Table", lambda i, w: 'Create Table t%d_%d (%s) File "n%d.tab"\nClose Table t%d_%d\n'
             % (w, i, "a Integer" if w == 0 else "b Char(10), c Float", i, w, i)),
            ("Rename Table", lambda i, w: 'Open Table "s%d_%d.tab" As t\nRename Table t As "n%d.tab"\nClose All\n'
             % (w, i, i)),
            ("Rename File", lambda i, w: 'Rename File "s%d_%d.dat" As "n%d.dat"\n' % (w, i, i)),
        ]
        for what, statement in jobs:
            faults = len(self.faults)
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(base, folder)
            if what != "Create Table":
                make = "".join('Open Table "pts.tab" As pts\nSelect * From pts Where id <= %d Into q\n'
                               'Commit Table q As "s%d_%d.tab"\nClose All\n' % (i + 1 + w * 100, w, i)
                               for w in (0, 1) for i in range(n))
                self.run(folder, make)
            before = self.files(folder)
            procs = [self.start(folder, "".join(statement(i, w) for i in range(n))) for w in (0, 1)]
            for p in procs:
                p.communicate()
            now = self.files(folder)
            lost = sorted(set(before.values()) - set(now.values()))
            if lost and what != "Create Table":
                self.fault("%s at once: %d files lost" % (what, len(lost)))
            look = "".join('Open Table "n%d.tab" As c\nPrint TableInfo(c, 8)\nClose All\n' % i for i in range(n))
            if what != "Rename File":
                rc, out, err = self.run(folder, look)
                if rc != 0:
                    self.fault("%s at once: a table does not open: %s" % (what, err.strip()[:300]))
            print("%-40s %d names: %s" % (what + " onto the same names", n,
                                           "ok" if len(self.faults) == faults else "FAULT"), flush=True)

    def go(self, only):
        base = os.path.join(self.top, "base")
        os.makedirs(base)
        with open(os.path.join(base, "big.txt"), "w") as f:
            f.write(many_points(ROWS))
        rc, _, err = self.run(base, MAKE)
        if rc != 0:
            print("could not make the table: " + err)
            return 2
        for n in ("big.txt", "bigtext.tab"):
            os.remove(os.path.join(base, n))
        for job in WRITERS:
            if only and only.lower() not in job[0].lower():
                continue
            self.writer(job, base)
        if not only or "race" in only.lower():
            self.races(base)
        if not only or "once" in only.lower():
            self.same_target(base)
        if not only or "names" in only.lower():
            self.same_names(base)
        if not self.keep:
            shutil.rmtree(self.top, ignore_errors=True)
        else:
            print("kept " + self.top)
        print("%d faults" % len(self.faults))
        return 1 if self.faults else 0


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--build", default=os.path.join(ROOT, "build", "rel"))
    a.add_argument("--rounds", type=int, default=10)
    a.add_argument("--only", default="")
    a.add_argument("--seed", type=int, default=None)
    a.add_argument("--keep", action="store_true")
    args = a.parse_args()
    random.seed(args.seed)
    return Stress(os.path.abspath(args.build), args.rounds, args.keep).go(args.only)


if __name__ == "__main__":
    sys.exit(main())
