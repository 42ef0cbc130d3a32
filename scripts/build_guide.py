#!/usr/bin/env python3
"""The user's guide as HTML: the program's help.

Build:  build_guide.py --out DIR --topics TABLE GUIDE_DIR
        turns each page of GUIDE_DIR (Markdown) into DIR/<page>.html, the README into
        DIR/index.html (links between pages follow), each heading with an id (the
        Markdown library's "toc" names), and copies the table of help topics beside them
        as DIR/help_topics.txt, where the program reads it.
Check:  build_guide.py --check DIR
        every page and anchor the table of DIR names exists; exit status 1 naming each
        that does not.

The table: one line per help id or span of ids, "KIND NUMBER[-LAST] PAGE [ANCHOR]"
(# comments), KIND one of dialog (a dialog template's id), command (a menu command),
window (a window kind) or topic (a help id as it is). The page is a page's name without
".md" ("index" the contents); the first line that holds an id gives its topic.
"""
import argparse
import html
import os
import re
import sys

KINDS = ("dialog", "command", "window", "topic")


def read_topics(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            span = re.fullmatch(r"(\d+)(?:-(\d+))?", words[1]) if len(words) > 1 else None
            if len(words) not in (3, 4) or words[0] not in KINDS or not span:
                raise SystemExit(f"{path}:{number}: expected KIND NUMBER[-LAST] PAGE [ANCHOR]: {line}")
            rows.append((number, words[0], words[1], words[2], words[3] if len(words) == 4 else ""))
    return rows


def convert(guide, out, topics):
    try:
        import markdown
    except ImportError:
        raise SystemExit("build_guide.py: the Markdown library is missing (python3-markdown; run scripts/deps.sh)")
    os.makedirs(out, exist_ok=True)
    link = re.compile(r'href="([^":#]+)\.md(#[^"]*)?"')
    for name in sorted(os.listdir(guide)):
        if not name.endswith(".md"):
            continue
        stem = name[:-3]
        target = "index" if stem == "README" else stem
        with open(os.path.join(guide, name), encoding="utf-8") as f:
            text = f.read()
        title_line = next((l for l in text.splitlines() if l.startswith("# ")), "# " + stem)
        body = markdown.markdown(text, extensions=["toc", "fenced_code", "tables"], output_format="html")

        def relink(m):
            page = m.group(1)
            anchor = m.group(2) or ""
            if "/" in page:  # outside the guide: left as written
                return m.group(0)
            return f'href="{"index" if page == "README" else page}.html{anchor}"'

        body = link.sub(relink, body)
        page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                f"<title>{html.escape(title_line[2:].strip())}</title>\n</head>\n<body>\n"
                + ("" if target == "index" else '<p><a href="index.html">Contents</a></p>\n')
                + body + "\n</body>\n</html>\n")
        write_whole(os.path.join(out, target + ".html"), page)
    with open(topics, encoding="utf-8") as f:
        write_whole(os.path.join(out, "help_topics.txt"), f.read())


def write_whole(path, text):
    # Beside and renamed over, so that a reader never meets half a page.
    new = path + ".new"
    with open(new, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(new, path)


def check(out):
    faults = []
    rows = read_topics(os.path.join(out, "help_topics.txt"))
    if not rows:
        faults.append("the table names no topic")
    ids = {}
    for number, kind, value, page, anchor in rows:
        path = os.path.join(out, page + ".html")
        if page not in ids:
            try:
                with open(path, encoding="utf-8") as f:
                    ids[page] = set(re.findall(r'\sid="([^"]+)"', f.read()))
            except OSError:
                ids[page] = None
        if ids[page] is None:
            faults.append(f"line {number}: {kind} {value}: no page {page}.html")
        elif anchor and anchor not in ids[page]:
            faults.append(f"line {number}: {kind} {value}: no anchor {anchor} in {page}.html")
    seen = set()
    for number, kind, value, _, _ in rows:
        if (kind, value) in seen:
            faults.append(f"line {number}: {kind} {value} named twice")
        seen.add((kind, value))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out")
    p.add_argument("--topics")
    p.add_argument("--check")
    p.add_argument("guide", nargs="?")
    a = p.parse_args()
    if a.check:
        return check(a.check)
    if not (a.out and a.topics and a.guide):
        p.error("--out, --topics and the guide's folder are needed")
    read_topics(a.topics)
    convert(a.guide, a.out, a.topics)
    return 0


if __name__ == "__main__":
    sys.exit(main())
