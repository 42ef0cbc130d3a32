#!/usr/bin/env python3
"""Runs every example of the user's guide (docs/guide/*.md) through the launcher.

An example is a fenced block tagged `lexaform`: its lines are the statements, fed to
`zodavozi` on standard input. Blocks may stand right before or after it (only blank lines
between):
  - `answers` before it: the dialog answers of the run (`--answers FILE`);
  - `output` after it: what standard output must be, line for line (trailing blanks aside;
    a line `...` stands for any number of lines);
  - `errors` after it (or after the output block): lines that standard error must hold, in
    that order; the run is then expected to fail (exit status 1). Without an errors block
    the run must succeed (exit status 0).
Each page runs in a folder of its own holding a copy of the sample data of the checkout
(examples/data: world/, us/, expected/, also under examples/data/ itself, as in a checkout)
and of the other folders of the shared fixtures (shape/, text/, ...), its examples one after
the other in that folder, so a later example sees
the files an earlier one wrote, and with a user folder of its own (HOME and the XDG
folders point into it), so preferences one example sets hold for the next. A page can give a file its examples need with a block
tagged `file NAME` (written into the folder before the page's first example). A block tagged
`shell` is run by bash instead (with `zodavozi` on its PATH and a session bus of the page's own as
its DBUS_SESSION_BUS_ADDRESS), for what a user does from outside: automation clients. An example
that talks to a test server names its address as `${CV_GEOCODER_URL}` and the like: the
value of that variable, which test.sh sets, is put in (unset, the example fails).

usage: run_guide_examples.py --zodavozi PATH [--data DIR] [--fixtures DIR] [--page NAME] GUIDE_DIR | PAGE
(--data defaults to the checkout's examples/data; without --fixtures only the sample data is
there.)
Prints one line per example and "N passed, N failed" at the end; exit status 1 on any
failure.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SERVER_VAR = re.compile(r"\$\{(CV_[A-Z0-9_]+)\}")
FENCE = re.compile(r"^```(\S*)(?:\s+(.*))?$")


def blocks(text):
    """The fenced blocks of a page: (tag, argument, lines, line number, blank lines before)."""
    out = []
    lines = text.split("\n")
    i = 0
    gap = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m and m.group(1):
            tag, arg, start = m.group(1), (m.group(2) or "").strip(), i + 1
            body = []
            i += 1
            while i < len(lines) and lines[i].rstrip() != "```":
                body.append(lines[i])
                i += 1
            out.append({"tag": tag, "arg": arg, "lines": body, "line": start, "joined": gap == 0})
            gap = 0
            i += 1
            continue
        if lines[i].strip():
            gap += 1
        i += 1
    return out


def examples(page_blocks):
    """Groups each lexaform block with its answers, output and errors blocks."""
    result = []
    files = []
    for k, b in enumerate(page_blocks):
        if b["tag"] == "file":
            files.append(b)
        if b["tag"] not in ("lexaform", "shell"):
            continue
        ex = {"statements": b["lines"], "line": b["line"], "answers": None, "output": None,
              "errors": None, "shell": b["tag"] == "shell"}
        if k > 0 and page_blocks[k - 1]["tag"] == "answers" and b["joined"]:
            ex["answers"] = page_blocks[k - 1]["lines"]
        j = k + 1
        while j < len(page_blocks) and page_blocks[j]["joined"] and \
                page_blocks[j]["tag"] in ("output", "errors"):
            ex[page_blocks[j]["tag"]] = page_blocks[j]["lines"]
            j += 1
        result.append(ex)
    return files, result


def matches(expected, actual):
    """Line-for-line match with `...` standing for any run of lines."""
    exp = [e.rstrip() for e in expected]
    act = [a.rstrip() for a in actual]
    while act and not act[-1]:
        act.pop()
    while exp and not exp[-1]:
        exp.pop()

    def at(i, j):
        if i == len(exp):
            return j == len(act)
        if exp[i] == "...":
            return any(at(i + 1, k) for k in range(j, len(act) + 1))
        return j < len(act) and exp[i] == act[j] and at(i + 1, j + 1)
    return at(0, 0)


def contains_in_order(expected, text):
    pos = 0
    for e in expected:
        e = e.strip()
        if not e:
            continue
        k = text.find(e, pos)
        if k < 0:
            return False, e
        pos = k + len(e)
    return True, None


SHOW = False


def copy_folder(src, dst):
    """A copy of a folder whose files are the user's own: writable, whatever the source's modes."""
    shutil.copytree(src, dst)
    os.chmod(dst, 0o755)
    for root, dirs, fs in os.walk(dst):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
        for fn in fs:
            os.chmod(os.path.join(root, fn), 0o644)


def run_page(path, zodavozi, data, fixtures, report):
    with open(path, encoding="utf-8") as f:
        page = f.read()
    files, exs = examples(blocks(page))
    if not exs:
        return 0, 0
    passed = failed = 0
    name = os.path.basename(path)
    with tempfile.TemporaryDirectory(prefix="cv-guide-") as work:
        # The sample data's folders (world/, us/, ...), and the data where a checkout has it
        # (the README's first session opens examples/data/world/countries.tab); then the
        # fixtures' other folders (shape/, text/, ...). Each file comes from one place.
        for entry in sorted(os.listdir(data)):
            if os.path.isdir(os.path.join(data, entry)):
                copy_folder(os.path.join(data, entry), os.path.join(work, entry))
        copy_folder(data, os.path.join(work, "examples", "data"))
        for entry in sorted(os.listdir(fixtures)) if fixtures else []:
            src = os.path.join(fixtures, entry)
            if os.path.isdir(src) and not os.path.exists(os.path.join(work, entry)):
                copy_folder(src, os.path.join(work, entry))
        for fb in files:
            target = os.path.join(work, fb["arg"])
            os.makedirs(os.path.dirname(target) or work, exist_ok=True)
            text = SERVER_VAR.sub(lambda m: os.environ.get(m.group(1), ""), "\n".join(fb["lines"]) + "\n")
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)
        # The user's own folders (preferences, registry values, templates) are the page's:
        # the guide never reads or writes the settings of whoever runs it.
        env = dict(os.environ)
        # Shell examples call `zodavozi` by name and talk over a session bus of the page's own
        # (never the user's, nor one another test uses at the same time).
        env["PATH"] = os.path.dirname(os.path.abspath(zodavozi)) + os.pathsep + env.get("PATH", "")
        # 3D windows draw off screen on the tests' display.
        if env.get("CV_TEST_DISPLAY"):
            env["DISPLAY"] = env["CV_TEST_DISPLAY"]
        bus = None
        if any(ex["shell"] for ex in exs):
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                   stdout=subprocess.PIPE, env=env)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                         ("XDG_DATA_HOME", "home/.local/share"),
                         ("XDG_CACHE_HOME", "home/.cache")):
            env[var] = os.path.join(work, ".user", sub)
            os.makedirs(env[var], exist_ok=True)
        for ex in exs:
            where = f"{name}:{ex['line']}"
            cmd = [zodavozi]
            if ex["shell"]:
                cmd = ["bash", "-e"]
            if ex["answers"] is not None:
                ans = os.path.join(work, ".answers.txt")
                with open(ans, "w", encoding="utf-8") as f:
                    f.write(SERVER_VAR.sub(lambda m: os.environ.get(m.group(1), ""),
                                           "\n".join(ex["answers"]) + "\n"))
                cmd += ["--answers", ans]
            stdin = "\n".join(ex["statements"]) + "\n"
            # ${CV_NAME}: the address of a test server (test.sh starts them), filled in here,
            # in the example's answers and in the page's files.
            used = stdin + "\n".join(ex["answers"] or []) + "".join(
                "\n".join(fb["lines"]) for fb in files)
            missing = [v for v in SERVER_VAR.findall(used) if not os.environ.get(v)]
            if missing:
                report(f"FAIL {where}: the test server it talks to is not running "
                       f"({', '.join(sorted(set(missing)))} is not set; ./test.sh starts it)")
                failed += 1
                continue
            stdin = SERVER_VAR.sub(lambda m: os.environ[m.group(1)], stdin)
            try:
                run = subprocess.run(cmd, input=stdin.encode("utf-8"), cwd=work,
                                     capture_output=True, timeout=120, env=env)
            except subprocess.TimeoutExpired:
                report(f"FAIL {where}: no end within 120 s")
                failed += 1
                continue
            out = run.stdout.decode("utf-8", "replace")
            err = run.stderr.decode("utf-8", "replace")
            if SHOW:
                report(f"---- {where} (exit {run.returncode})\n{out}" +
                       (f"---- standard error\n{err}" if err.strip() else ""))
            problems = []
            want_fail = ex["errors"] is not None
            if want_fail and run.returncode == 0:
                problems.append("the run succeeded where the page shows an error")
            if not want_fail and run.returncode != 0:
                problems.append(f"exit status {run.returncode}")
            if ex["output"] is not None and not matches(ex["output"], out.split("\n")):
                problems.append("standard output differs:\n--- the page\n" +
                                "\n".join(ex["output"]) + "\n--- the run\n" + out)
            if want_fail:
                ok, missing = contains_in_order(ex["errors"], err)
                if not ok:
                    problems.append(f"standard error lacks {missing!r}")
            if problems:
                failed += 1
                report(f"FAIL {where}: " + "; ".join(problems) +
                       ("\n--- standard error\n" + err if err.strip() else ""))
            else:
                passed += 1
                report(f"ok   {where}")
        if bus:
            bus.terminate()
            bus.wait()
    return passed, failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zodavozi", required=True)
    ap.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                   "..", "examples", "data"))
    ap.add_argument("--fixtures")
    ap.add_argument("--page")
    ap.add_argument("--show", action="store_true",
                    help="print what each example wrote (for writing a page)")
    ap.add_argument("guide")
    a = ap.parse_args()
    global SHOW
    SHOW = a.show
    a.zodavozi = os.path.abspath(a.zodavozi)
    a.data = os.path.abspath(a.data)
    if not os.path.isdir(a.data):
        print(f"the sample data folder {a.data} is missing", file=sys.stderr)
        return 1
    if a.fixtures:
        a.fixtures = os.path.abspath(a.fixtures)
        if not os.path.isdir(a.fixtures):
            print(f"the fixtures folder {a.fixtures} is missing", file=sys.stderr)
            return 1
    if os.path.isfile(a.guide):  # one page given by its path (the README's first session)
        folder, pages = os.path.dirname(a.guide), [os.path.basename(a.guide)]
    else:
        folder = a.guide
        pages = sorted(p for p in os.listdir(folder) if p.endswith(".md"))
    if a.page:
        pages = [p for p in pages if a.page in p]
    total_p = total_f = 0
    for p in pages:
        ps, fs = run_page(os.path.join(folder, p), a.zodavozi, a.data, a.fixtures, print)
        total_p += ps
        total_f += fs
    print(f"{total_p} passed, {total_f} failed")
    return 1 if total_f or not total_p else 0


if __name__ == "__main__":
    sys.exit(main())
