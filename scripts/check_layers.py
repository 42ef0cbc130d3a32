#!/usr/bin/env python3
"""The layer table checked against the includes of the tree.

docs/layers.txt names each layer, its folders and the layers it may include (and, through
them, what those may include). Every quoted include of core/src, platform and launcher is
read: an include of a header of a layer the including file's layer may not see is an upward
edge, allowed only while it stands in docs/layers_upward_includes.txt ("file -> header"),
a list that may only shrink.

  check_layers.py ROOT             fail (1) on an upward edge not in the list, on a list entry
                                   that no longer occurs, on a core/src header included by
                                   other than its path from core/src, and on a layer table in
                                   docs/ARCHITECTURE.md that says otherwise than the data
  check_layers.py ROOT --count     print the cross-layer and upward edges, and the pairs of
                                   layers that include each other
  check_layers.py ROOT --shrink    drop from the list the entries that no longer occur
  check_layers.py ROOT --visible   for each component folder, the folders of core/src its
                                   compiles may see (its layer's, those its layer may include,
                                   and those its allowed includes reach): "folder: a b c"
"""
import collections
import os
import re
import sys

TOPS = ('core/src', 'platform', 'launcher')
EXTS = ('.cpp', '.cc', '.c', '.h', '.hpp', '.def', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIST = 'docs/layers_upward_includes.txt'


class Table:
    def __init__(self, root):
        self.order, self.folders, self.may = [], {}, {}
        with open(os.path.join(root, 'docs/layers.txt')) as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if not line:
                    continue
                name, folders, may = line.split()
                self.order.append(name)
                self.folders[name] = folders.split(',')
                self.may[name] = set() if may == '-' else set(may.split(','))
        for name, may in self.may.items():
            unknown = may - set(self.order)
            if unknown:
                sys.exit(f'docs/layers.txt: {name} may include unknown layers {sorted(unknown)}')
        self.sees = {}
        for name in self.order:
            seen, todo = set(), list(self.may[name])
            while todo:
                n = todo.pop()
                if n not in seen:
                    seen.add(n)
                    todo.extend(self.may[n])
            if name in seen:
                sys.exit(f'docs/layers.txt: {name} may include itself through {sorted(self.may[name])}')
            self.sees[name] = seen

    def layer_of(self, relative):
        for name in self.order:
            for folder in self.folders[name]:
                if relative == folder or relative.startswith(folder + '/'):
                    return name
        return None


def files(root):
    for top in TOPS:
        for d, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for n in sorted(names):
                if n.endswith(EXTS):
                    yield os.path.relpath(os.path.join(d, n), root)


def includes(root, relative):
    with open(os.path.join(root, relative), errors='replace') as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                yield m.group(1)


def target_of(root, relative, name):
    """The included file's path from ROOT, or None for a header outside the layers (core/include,
    generated or test headers); and whether it is named as it should be."""
    if name.startswith('platform/'):
        return name, True
    if os.path.isfile(os.path.join(root, 'core/src', name)):
        return 'core/src/' + name, True
    local = os.path.normpath(os.path.join(os.path.dirname(relative), name))
    if os.path.isfile(os.path.join(root, local)) and local.startswith('core/src/'):
        return local, False
    return None, True


def edges(root, table):
    """(file, included path, file's layer, header's layer) of each include across layers, and the
    includes of core/src headers not named by their path from core/src."""
    out, misnamed = [], []
    for relative in files(root):
        a = table.layer_of(relative)
        for name in includes(root, relative):
            target, named_well = target_of(root, relative, name)
            if target is None:
                continue
            if not named_well:
                misnamed.append(f'{relative}: "{name}" (write "{os.path.relpath(target, "core/src")}")')
            b = table.layer_of(target)
            if a and b and a != b:
                out.append((relative, target, a, b))
    return out, misnamed


def upward(table, all_edges):
    return [(f, t) for f, t, a, b in all_edges if b not in table.sees[a]]


def read_list(root):
    path = os.path.join(root, LIST)
    entries = []
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                f_, t = [x.strip() for x in line.split('->')]
                entries.append((f_, t))
    return entries


def write_list(root, entries):
    path = os.path.join(root, LIST)
    with open(path) as f:
        head = [line for line in f if line.startswith('#')]
    with open(path, 'w') as f:
        f.writelines(head)
        for a, b in sorted(set(entries)):
            f.write(f'{a} -> {b}\n')


def doc_table(root):
    """{layer: (folders, may)} of the layer table in docs/ARCHITECTURE.md."""
    rows = {}
    with open(os.path.join(root, 'docs/ARCHITECTURE.md')) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if len(cells) != 4 or not line.startswith('|') or cells[0] in ('layer', '---'):
                continue
            folders = [x.rstrip('/') for x in re.findall(r'`([^`]+)`', cells[1])]
            may = set() if cells[3] == '-' else {x.strip() for x in cells[3].split(',')}
            rows[cells[0]] = (folders, may)
    return rows


def visible(root, table):
    """Component folder -> the folders of core/src its compiles must see."""
    headers_seen = {}

    def reach(path, acc):
        for name in includes(root, path):
            target, _ = target_of(root, path, name)
            if target and target.startswith('core/src/') and target not in acc:
                acc.add(target)
                reach(target, acc)

    components = collections.defaultdict(set)
    for relative in files(root):
        parts = relative.split('/')
        key = '/'.join(parts[:3]) if relative.startswith('core/src/') else '/'.join(parts[:2])
        if relative.startswith('launcher/'):
            key = 'launcher'
        components[key].add(relative)
    result = {}
    for key, members in sorted(components.items()):
        layer = table.layer_of(key)
        folders = set()
        for n in table.sees.get(layer, set()) | {layer}:
            for f in table.folders.get(n, []):
                if f.startswith('core/src/'):
                    folders.add(f.split('/')[2])
        acc = set()
        for m in members:
            reach(m, acc)
        folders.update(t.split('/')[2] for t in acc)
        result[key] = sorted(folders)
    return result


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    if len(args) != 1:
        sys.exit(__doc__)
    root = os.path.abspath(args[0])
    table = Table(root)
    if '--visible' in sys.argv:
        for key, folders in visible(root, table).items():
            print(f'{key}: {" ".join(folders)}')
        return 0
    all_edges, misnamed = edges(root, table)
    up = upward(table, all_edges)
    if '--count' in sys.argv:
        pairs = collections.Counter((a, b) for _, _, a, b in all_edges)
        mutual = sorted((a, b) for (a, b) in pairs if a < b and pairs[(b, a)])
        print(f'{len(all_edges)} includes across layers, {len(up)} of them upward')
        print(f'{len(mutual)} pairs of layers include each other: '
              + ', '.join(f'{a}/{b}' for a, b in mutual))
        by_pair = collections.Counter((table.layer_of(f), table.layer_of(t)) for f, t in up)
        for (a, b), n in by_pair.most_common():
            print(f'  {n:4} {a} -> {b}')
        return 0
    listed = read_list(root)
    now = set(up)
    if '--shrink' in sys.argv:
        write_list(root, [e for e in listed if e in now])
        print(f'{len(listed) - len([e for e in listed if e in now])} entries dropped')
        return 0
    failures = []
    for f, t in sorted(now - set(listed)):
        failures.append(f'{f} includes {t}: layer {table.layer_of(f)} may not include '
                        f'layer {table.layer_of(t)} (docs/layers.txt)')
    for f, t in sorted(set(listed) - now):
        failures.append(f'{LIST}: "{f} -> {t}" no longer occurs: take it out of the list')
    for m in misnamed:
        failures.append(f'a header of core/src included by other than its path from core/src: {m}')
    doc = doc_table(root)
    for name in table.order:
        want = (table.folders[name], table.may[name])
        have = doc.get(name)
        if have is None:
            failures.append(f'docs/ARCHITECTURE.md: the layer table has no row "{name}"')
        elif have != want:
            failures.append(f'docs/ARCHITECTURE.md: the row of "{name}" says {have[0]} may include '
                            f'{sorted(have[1])}; docs/layers.txt says {want[0]}, {sorted(want[1])}')
    for name in set(doc) - set(table.order):
        failures.append(f'docs/ARCHITECTURE.md: the layer table\'s row "{name}" is not in docs/layers.txt')
    for line in failures:
        print(line)
    print(f'{len(all_edges)} includes across layers, {len(up)} upward (all listed)' if not failures
          else f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
