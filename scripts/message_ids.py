#!/usr/bin/env python3
"""The message ids of the resource texts: one name per id, kept in the names files beside
the texts (platform/resources/texts/<area>.names, "<id> <name>  # what ^0.. are"), from
which the build generates foundation/message_ids.h (cmake/generate_message_ids.cmake).

  scripts/message_ids.py count
      Counts the `kMsg... = N` definitions left in the sources, the ids they give more
      than one name and the names they give more than one id.

  scripts/message_ids.py apply [--dry-run] [--name ID=NAME]... [--choices FILE]
      Moves every `kMsg... = N` definition of core/, platform/ and launcher/ into the
      names files and makes the sources use the generated header instead:
        - an id already named keeps its name: uses of the definition's name are renamed
          to it in the files that saw the definition (the defining file, and for a header
          every file that includes it, directly or not);
        - an id not yet named takes the one name its definitions give it, unless that
          name is another id's: then (or when its definitions disagree) the run stops and
          lists it, and a name is given with --name ID=NAME (or a FILE of "ID NAME"
          lines);
        - the definitions are deleted (with an enum, namespace or comment left empty);
        - a use of a name an id had before (scripts/message_id_renames.txt) that no
          definition explains takes the id's one name;
        - each file that uses a name includes "foundation/message_ids.h" (also when
          there is nothing to move: a merged file may use a name without it).
      Re-run it after merging a branch that adds `kMsg... = N` definitions; a run with
      nothing to move changes nothing.
"""
import argparse
import collections
import glob
import os
import re
import sys

ROOTS = ['core', 'platform', 'launcher']
# Where a use may live (the definitions are looked for in ROOTS only).
USE_ROOTS = ROOTS + ['fuzz', 'bench']
TEXTS = 'platform/resources/texts'
INCLUDE = 'foundation/message_ids.h'
RENAMES = 'scripts/message_id_renames.txt'
INCLUDE_DIRS = ['core/include', 'core/src', '.']
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.cc', '.inc', '.def')

DEF = re.compile(r'\b(kMsg\w*)\s*=\s*(\d+)[uU]?\b(?!\s*=)')
DEF_ITEM = re.compile(r'\bkMsg\w*\s*=\s*\d+[uU]?\b(?!\s*=)\s*,?[ \t]*')
NAME_LINE = re.compile(r'^\s*(\d+)\s+(kMsg[A-Z0-9]\w*)\s*(?:#\s?(.*))?$')
DECL_START = re.compile(r'^\s*((static|inline|constexpr|const)\s+)+[\w:]+\s+kMsg\w*\s*=')
EMPTY_DECL = re.compile(r'^\s*((static|inline|constexpr|const)\s+)*[\w:]+\s*;?\s*$')


def repo_root():
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.dirname(here)


def source_files(roots):
    for top in roots:
        for d, dirs, files in os.walk(top):
            dirs[:] = [x for x in dirs if not x.startswith('build')]
            for f in files:
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(d, f)


def read(path):
    with open(path, encoding='utf-8', errors='surrogateescape') as f:
        return f.read()


def write(path, text):
    with open(path, 'w', encoding='utf-8', errors='surrogateescape') as f:
        f.write(text)


def split_comment(line):
    at = line.find('//')
    if at < 0:
        return line, ''
    return line[:at], line[at:]


# ---- the texts and the names files -------------------------------------------------------

def text_ids():
    """id -> the area file (without .txt) whose text line gives it, as the loader reads
    lines: a text line outside a block starts with its id."""
    ids = {}
    for path in sorted(glob.glob(os.path.join(TEXTS, '*.txt'))):
        area = os.path.basename(path)[:-4]
        block = False
        for line in read(path).split('\n'):
            if block:
                if line.startswith('[end]'):
                    block = False
                continue
            if line.startswith('['):
                block = True
                continue
            m = re.match(r'\s*\+?(\d+)(?:[ \t]|$)', line)
            if m:
                ids.setdefault(int(m.group(1)), area)
    return ids


def read_names():
    """(id -> name, name -> id, id -> area) from the names files; exits on a conflict."""
    by_id, by_name, area_of = {}, {}, {}
    bad = []
    for path in sorted(glob.glob(os.path.join(TEXTS, '*.names'))):
        area = os.path.basename(path)[:-6]
        for n, line in enumerate(read(path).split('\n'), 1):
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            m = NAME_LINE.match(line)
            if not m:
                bad.append('%s:%d: not "<id> <name>": %s' % (path, n, line))
                continue
            i, name = int(m.group(1)), m.group(2)
            if i in by_id:
                bad.append('%s:%d: id %d named twice (%s, %s)' % (path, n, i, by_id[i], name))
            if name in by_name:
                bad.append('%s:%d: name %s given twice (%d, %d)' % (path, n, name, by_name[name], i))
            by_id[i], by_name[name], area_of[i] = name, i, area
    if bad:
        sys.exit('\n'.join(bad))
    return by_id, by_name, area_of


def add_names(new, comments, ids):
    """Adds id -> name entries to the names file of the area that holds each id's text,
    each file kept in order of id."""
    per_area = collections.defaultdict(list)
    for i, name in new.items():
        per_area[ids[i]].append(i)
    for area, added in per_area.items():
        path = os.path.join(TEXTS, area + '.names')
        head, entries = [], []
        if os.path.exists(path):
            for line in read(path).rstrip('\n').split('\n'):
                m = NAME_LINE.match(line)
                if m:
                    entries.append((int(m.group(1)), line))
                elif not entries:
                    head.append(line)
        else:
            head = ['# The names of the message ids of %s.txt: "<id> <name>", one name per id,' % area,
                    '# with what the text\'s ^0.. stand for after a #. The build makes',
                    '# foundation/message_ids.h of these files (cmake/generate_message_ids.cmake).']
        for i in added:
            line = '%d %s' % (i, new[i])
            if comments.get(i):
                line = '%d %s  # %s' % (i, new[i], comments[i])
            entries.append((i, line))
        entries.sort(key=lambda e: e[0])
        write(path, '\n'.join(head + [l for _, l in entries]) + '\n')


# ---- definitions in the sources ----------------------------------------------------------

Def = collections.namedtuple('Def', 'path line name id comment')


def join_statements(lines):
    """Lines with a declaration of several message ids over more than one line joined into
    one (so that it is removed whole); returns (logical lines, first physical line of each)."""
    out, first = [], []
    i = 0
    while i < len(lines):
        line = lines[i]
        code, _ = split_comment(line)
        if DECL_START.match(code) and not code.rstrip().endswith(';'):
            j = i
            parts = [line]
            while j + 1 < len(lines) and not split_comment(lines[j])[0].rstrip().endswith(';'):
                j += 1
                parts.append(lines[j])
            if split_comment(lines[j])[0].rstrip().endswith(';') and all(
                    not split_comment(p)[1] for p in parts[:-1]):
                out.append(' '.join(p.strip() if k else p.rstrip() for k, p in enumerate(parts)))
                first.append(i)
                i = j + 1
                continue
        out.append(line)
        first.append(i)
        i += 1
    return out, first


def scan_defs(paths):
    defs = []
    for path in paths:
        text = read(path)
        if 'kMsg' not in text:
            continue
        lines, first = join_statements(text.split('\n'))
        for k, line in enumerate(lines):
            code, comment = split_comment(line)
            for m in DEF.finditer(code):
                note = comment[2:].strip() if len(DEF.findall(code)) == 1 else ''
                # Or the note on the line above ("// ^0 the table"), which goes with it.
                above = lines[k - 1].strip() if k else ''
                if not note and len(DEF.findall(code)) == 1 and above.startswith('// ^'):
                    note = above[2:].strip().rstrip('.')
                defs.append(Def(path, first[k] + 1, m.group(1), int(m.group(2)), note))
    return defs


def remove_defs(text):
    """The text without its message id definitions, and whether any was removed."""
    raw = text.split('\n')
    lines, _ = join_statements(raw)
    if len(lines) == len(raw) and not any(DEF.search(split_comment(l)[0]) for l in lines):
        return text, False
    keep = []          # (line, dropped?) per logical line
    k = 0
    while k < len(lines):
        line = lines[k]
        code, comment = split_comment(line)
        if not DEF.search(code):
            keep.append((line, False))
            k += 1
            continue
        rest = DEF_ITEM.sub('', code)
        rest = re.sub(r',\s*;', ';', rest)
        rest = re.sub(r',(\s*)\}', r'\1}', rest)
        rest = re.sub(r'\{\s*,', '{ ', rest)
        if not rest.strip() or EMPTY_DECL.match(rest):
            keep.append((None, True))
            # A trailing comment carried on below, aligned with the removed one.
            col = len(code) if comment else -1
            k += 1
            while col >= 0 and k < len(lines):
                c2, m2 = split_comment(lines[k])
                if c2.strip() or not m2 or len(c2) != col:
                    break
                keep.append((None, True))
                k += 1
            continue
        keep.append((rest.rstrip() + (('  ' + comment) if comment and not rest.rstrip().endswith('{') else
                                      (' ' + comment if comment else '')), False))
        k += 1
    out = [l for l in keep]
    # Enums left with no member.
    changed = True
    while changed:
        changed = False
        live = [i for i, (l, d) in enumerate(out) if l is not None]
        for idx, i in enumerate(live):
            l = out[i][0]
            if re.match(r'^\s*enum\b[^{;]*\{\s*\}\s*;\s*$', l):
                out[i] = (None, True)
                changed = True
                break
            if re.match(r'^\s*enum\b[^{;]*\{\s*(//.*)?$', l):
                body = []
                for j in live[idx + 1:]:
                    t = out[j][0]
                    if re.match(r'^\s*\}\s*;\s*$', t):
                        if all(not out[b][0].strip() or out[b][0].lstrip().startswith('//') for b in body):
                            for b in [i] + body + [j]:
                                out[b] = (None, True)
                            changed = True
                        break
                    body.append(j)
                if changed:
                    break
    # Comments left above nothing; anonymous namespaces left empty.
    def is_comment(l):
        return l is not None and l.lstrip().startswith('//')
    i = 0
    while i < len(out):
        if out[i][1] and out[i][0] is None:
            j = i
            while j < len(out) and out[j][0] is None:
                j += 1
            after = out[j][0] if j < len(out) else ''
            if after is None or not after.strip() or after.lstrip().startswith(('}', '#')):
                c = i - 1
                while c >= 0 and is_comment(out[c][0]):
                    c -= 1
                above = out[c][0] if c >= 0 else None
                if c + 1 < i and c >= 0 and (above is None or not above.strip() or above.rstrip().endswith("{")):
                    for b in range(c + 1, i):
                        out[b] = (None, True)
            i = j
        else:
            i += 1
    live = [i for i, (l, d) in enumerate(out) if l is not None]
    for idx, i in enumerate(live):
        if out[i][0] is not None and re.match(r'^\s*namespace\s*\{\s*$', out[i][0]):
            j = idx + 1
            while j < len(live) and out[live[j]][0] is not None and not out[live[j]][0].strip():
                j += 1
            if j < len(live) and re.match(r'^\s*\}\s*//\s*namespace\s*$', out[live[j]][0] or '') and \
                    any(out[b][0] is None for b in range(i, live[j])):
                for b in range(i, live[j] + 1):
                    out[b] = (None, True)
    # Blank lines doubled where something was removed.
    result = []
    prev_dropped = False
    for l, d in out:
        if l is None:
            prev_dropped = True
            continue
        if not l.strip() and result and not result[-1].strip() and prev_dropped:
            continue
        if not l.strip() and result and result[-1].rstrip().endswith('{') and prev_dropped and \
                result[-1].lstrip().startswith('enum'):
            continue
        result.append(l)
        if l.strip():
            prev_dropped = False
    return '\n'.join(result), True


# ---- includes ---------------------------------------------------------------------------

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Includes:
    def __init__(self):
        self.direct = {}
        self.memo = {}

    def resolve(self, path, name):
        for base in [os.path.dirname(path)] + INCLUDE_DIRS:
            p = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(p):
                return p
        return None

    def of(self, path):
        if path not in self.direct:
            try:
                text = read(path)
            except OSError:
                text = ''
            self.direct[path] = [r for r in (self.resolve(path, n) for n in INCLUDE_LINE.findall(text)) if r]
        return self.direct[path]

    def visible(self, path, local, stack=()):
        """name -> id of the definitions path sees: its own, then its includes' in order."""
        if path in self.memo:
            return self.memo[path]
        seen = {}
        if path in stack:
            return seen
        for h in self.of(path):
            for name, i in self.visible(h, local, stack + (path,)).items():
                seen.setdefault(name, i)
        seen.update(local.get(path, {}))
        if not stack:
            self.memo[path] = seen
        else:
            self.memo.setdefault(path, seen)
        return seen


def add_include(text, path):
    line = '#include "%s"' % INCLUDE
    if line in text:
        return text
    lines = text.split('\n')
    quoted = [i for i, l in enumerate(lines) if re.match(r'^#\s*include\s*"', l)]
    angled = [i for i, l in enumerate(lines) if re.match(r'^#\s*include\s*<', l)]
    own = os.path.splitext(os.path.basename(path))[0] + '.h'
    if quoted:
        # The last group of quoted includes (not a source's own header alone at the top).
        group = [quoted[-1]]
        while group[0] - 1 in quoted:
            group.insert(0, group[0] - 1)
        if len(group) == 1 and lines[group[0]].rstrip().endswith('/' + own + '"') or \
                len(group) == 1 and lines[group[0]].rstrip().endswith('"' + own + '"'):
            if angled and angled[-1] > group[-1]:
                lines[angled[-1] + 1:angled[-1] + 1] = ['', line]
                return '\n'.join(lines)
        at = group[-1] + 1
        for i in group:
            name = re.match(r'^#\s*include\s*"([^"]+)"', lines[i]).group(1)
            if name > INCLUDE and not name.endswith('/' + own) and name != own:
                at = i
                break
        lines.insert(at, line)
        return '\n'.join(lines)
    if angled:
        lines[angled[-1] + 1:angled[-1] + 1] = ['', line]
        return '\n'.join(lines)
    for i, l in enumerate(lines):
        if l.startswith('#pragma once'):
            lines[i + 1:i + 1] = ['', line]
            return '\n'.join(lines)
    # After the header comment.
    i = 0
    while i < len(lines) and lines[i].startswith('//'):
        i += 1
    lines[i:i] = ['', line] if i else [line, '']
    return '\n'.join(lines)


# ---- the commands -------------------------------------------------------------------------

def count():
    defs = scan_defs(source_files(ROOTS))
    by_id = collections.defaultdict(set)
    by_name = collections.defaultdict(set)
    for d in defs:
        by_id[d.id].add(d.name)
        by_name[d.name].add(d.id)
    cpp = [d for d in defs if not d.path.endswith(('.h', '.hpp'))]
    print('kMsg definitions: %d (%d in %d source files)' % (len(defs), len(cpp), len({d.path for d in cpp})))
    print('ids with several names: %d' % sum(1 for v in by_id.values() if len(v) > 1))
    print('names with several ids: %d' % sum(1 for v in by_name.values() if len(v) > 1))
    named, _, _ = read_names()
    print('ids named in %s/*.names: %d' % (TEXTS, len(named)))


def apply(args):
    names_by_id, id_by_name, _ = read_names()
    ids = text_ids()
    chosen = {}
    for given in args.name or []:
        i, _, n = given.partition('=')
        chosen[int(i)] = n.strip()
    if args.choices:
        for line in read(args.choices).split('\n'):
            line = line.split('#')[0].strip()
            if line:
                i, n = line.split()
                chosen[int(i)] = n
    defs = scan_defs(source_files(ROOTS))
    if not defs:
        print('no kMsg definitions left to move')
    by_id = collections.defaultdict(set)
    by_name = collections.defaultdict(set)
    for d in defs:
        by_id[d.id].add(d.name)
        by_name[d.name].add(d.id)
    problems = []
    canonical = dict(names_by_id)
    new = {}
    for i in sorted(by_id):
        if i not in ids:
            where = sorted({'%s:%d' % (d.path, d.line) for d in defs if d.id == i})
            problems.append('id %d (%s) has no text in %s: %s' % (i, ', '.join(sorted(by_id[i])), TEXTS, ' '.join(where)))
            continue
        if i in canonical:
            if i in chosen and chosen[i] != canonical[i]:
                problems.append('id %d is already named %s (not %s)' % (i, canonical[i], chosen[i]))
            continue
        if i in chosen:
            name = chosen[i]
        elif len(by_id[i]) == 1:
            name = next(iter(by_id[i]))
            if len(by_name[name]) > 1 or (name in id_by_name and id_by_name[name] != i):
                problems.append('name %s means ids %s: give id %d a name (--name %d=kMsg...)' % (
                    name, ', '.join(str(x) for x in sorted(by_name[name] | ({id_by_name[name]} if name in id_by_name else set()))), i, i))
                continue
        else:
            problems.append('id %d has several names (%s): choose one (--name %d=kMsg...)' % (
                i, ', '.join(sorted(by_id[i])), i))
            continue
        if not re.match(r'^kMsg[A-Z0-9]\w*$', name):
            problems.append('id %d: %s is not a kMsg name' % (i, name))
            continue
        canonical[i] = name
        new[i] = name
    taken = collections.defaultdict(set)
    for i, n in canonical.items():
        taken[n].add(i)
    for n, s in taken.items():
        if len(s) > 1:
            problems.append('name %s would name ids %s' % (n, ', '.join(str(x) for x in sorted(s))))
    if problems:
        print('\n'.join(problems), file=sys.stderr)
        return 1
    comments = {}
    for d in defs:
        if d.id in new and d.comment and d.name == new[d.id]:
            comments.setdefault(d.id, d.comment)
    for d in defs:
        if d.id in new and d.comment:
            comments.setdefault(d.id, d.comment)

    # Which definition each file sees, to rename its uses.
    local = collections.defaultdict(dict)
    for d in defs:
        local[d.path].setdefault(d.name, d.id)
    includes = Includes()
    # A name no file can be shown to see is renamed only when it has one meaning.
    global_rename = {n: canonical[next(iter(s))] for n, s in by_name.items()
                     if len(s) == 1 and canonical.get(next(iter(s)), n) != n}
    all_names = set(canonical.values())
    ambiguous = set()
    # The names ids had before they had one each, for uses a merged branch brings.
    if os.path.exists(RENAMES):
        for line in read(RENAMES).split('\n'):
            m = re.match(r'^#\s+(kMsg\w+):', line)
            if m and m.group(1) not in all_names:
                ambiguous.add(m.group(1))
            parts = line.split('#')[0].split()
            if len(parts) == 2 and parts[0] not in all_names and parts[1] in all_names:
                global_rename.setdefault(parts[0], parts[1])
    touched = []
    name_use = re.compile(r'\bkMsg\w*\b')
    for path in sorted(set(source_files(USE_ROOTS))):
        text = read(path)
        if 'kMsg' not in text:
            continue
        original = text
        text, _ = remove_defs(text)
        seen = includes.visible(path, local)
        rename = {n: canonical[i] for n, i in seen.items() if i in canonical and canonical[i] != n}
        unresolved = set()

        def swap(m):
            n = m.group(0)
            if n in rename:
                return rename[n]
            if n in seen:
                return n
            if n in global_rename:
                return global_rename[n]
            if (n in by_name and len(by_name[n]) > 1 or n in ambiguous) and n not in all_names:
                unresolved.add(n)
            return n
        text = name_use.sub(swap, text)
        # A name that was defined in a namespace or class of its own is now cv's.
        text = re.sub(r'\b(?!cv::)[A-Za-z_]\w*::(kMsg\w*)\b',
                      lambda m: m.group(1) if m.group(1) in all_names else m.group(0), text)
        if unresolved:
            print('%s: cannot tell which id %s means here' % (path, ', '.join(sorted(unresolved))), file=sys.stderr)
        used = {n for n in name_use.findall(text) if n in all_names}
        code_uses = [n for n in used if re.search(r'^(?!\s*//).*\b%s\b' % n, text, re.M)]
        if code_uses and not path.endswith(('.def', '.inc')):
            text = add_include(text, path)
        if text != original:
            touched.append(path)
            if not args.dry_run:
                write(path, text)
    if not args.dry_run and new:
        add_names(new, comments, ids)
    print('moved %d definitions (%d ids newly named), changed %d files' % (len(defs), len(new), len(touched)))
    if args.dry_run:
        for p in touched:
            print('  ' + p)
    return 0


def main():
    os.chdir(repo_root())
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest='command', required=True)
    sub.add_parser('count')
    a = sub.add_parser('apply')
    a.add_argument('--dry-run', action='store_true')
    a.add_argument('--name', action='append', metavar='ID=NAME')
    a.add_argument('--choices', metavar='FILE')
    args = parser.parse_args()
    if args.command == 'count':
        count()
        return 0
    return apply(args)


if __name__ == '__main__':
    sys.exit(main())
