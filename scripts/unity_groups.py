#!/usr/bin/env python3
"""Puts the sources that cannot share the ordinary unity batches into groups of their own.

The unity build of the components (CV_UNITY_BATCH > 0, cmake/corvane.cmake) compiles the
files of a component in batches, one translation unit each. A file named in
cmake/unity_alone.cmake keeps file-local names (constants, helpers, types in an anonymous
namespace or static, using-declarations, macros) that another file of its component also
uses, so it cannot join the ordinary batches. Most such files still clash with only a few
others: this script reads each one's names at namespace scope and puts the files of a
component into groups of at most BATCH files in which no two files share such a name. A
file that clashes with every other (each projection keeps its helpers under the same names)
ends in a group of its own, compiled alone as before.

The reading is a light one (comments, texts and preprocessor lines left out, braces and
statements followed, quoted includes followed through core/include, core/src, platform and
the top of the tree), not a compiler's, and it leans to seeing a clash where there is none.
Two files clash when
  - both declare a name at namespace scope (a function defined there, a variable, a
    constant, a type, an enumerator, an alias, a using-declaration);
  - one keeps a name to itself (anonymous namespace, static, const, using-declaration,
    alias, or brought by a file-scope "using namespace" from its headers) that the other, or
    a header the other reads, has as a word at all: in a unit it would meet the other's use;
  - one defines a macro (not undefined again) that the other or its headers have as a word;
  - the headers they read (or the files themselves) declare one name of one namespace in two
    different files, as two headers that cannot be read together do.
The configure step runs it (cmake/corvane.cmake) over the files the list names, so a new
file of the list, or a new clash between two of them, regroups them at the next configure.

Usage: unity_groups.py ROOT BATCH OUTPUT FILE...   (paths from ROOT; OUTPUT: a CMake file
setting CV_UNITY_GROUP_<n> lists, one per group, and CV_UNITY_GROUPS, their count).
"""

import os
import re
import sys

INCLUDE_DIRS = ["core/include", "core/src", "platform", "."]
KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
concept const consteval constexpr constinit const_cast continue co_await co_return
co_yield decltype default delete do double dynamic_cast else enum explicit export extern
false final float for friend goto if inline int long mutable namespace new noexcept not
nullptr operator or override private protected public register reinterpret_cast requires
return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while
""".split())

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|[{}()\[\];,=<>:~&*]|\S")


def strip(text):
    """The text without comments, string and character literals, or line continuations."""
    text = text.replace("\\\n", " ")
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            j = text.find("(", i)
            delim = ")" + text[i + 2:j] + '"'
            k = text.find(delim, j)
            i = n if k < 0 else k + len(delim)
            out.append('""')
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    return "".join(out)


class FileNames:
    """What one file declares at namespace scope, and what else it brings into a unit."""

    def __init__(self):
        self.declared = set()      # names declared at namespace scope
        self.internal = set()      # those a later file of the unit sees unqualified
        self.macros = set()        # macros defined and not undefined again
        self.using_dirs = set()    # namespaces named by file-scope using-directives
        self.words = set()         # every identifier of the file
        self.includes = []         # the quoted includes
        self.namespaces = {}       # namespace name -> names declared in it
        self.qualified = set()     # the same names with their namespaces ("cv::kName")


def read_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    names = FileNames()
    names.includes = re.findall(r'^\s*#\s*include\s+"([^"]+)"', raw, re.M)
    text = strip(raw)
    code = []
    for line in text.split("\n"):
        s = line.strip()
        if s.startswith("#"):
            m = re.match(r"#\s*define\s+(\w+)", s)
            if m:
                names.macros.add(m.group(1))
            m = re.match(r"#\s*undef\s+(\w+)", s)
            if m:
                names.macros.discard(m.group(1))
            continue
        code.append(line)
    tokens = TOKEN.findall("\n".join(code))
    names.words = {t for t in tokens if t[0].isalpha() or t[0] == "_"}
    parse_scope(tokens, 0, len(tokens), names, [])
    return names


def match_close(tokens, i, end):
    """The index just past the bracket group opening at tokens[i]."""
    pairs = {"{": "}", "(": ")", "[": "]"}
    stack = [pairs[tokens[i]]]
    i += 1
    while i < end and stack:
        t = tokens[i]
        if t in pairs:
            stack.append(pairs[t])
        elif t == stack[-1]:
            stack.pop()
        i += 1
    return i


def skip_angles(tokens, i, end):
    """The index past a template's <...> starting at tokens[i] == '<'."""
    depth = 0
    while i < end:
        t = tokens[i]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in "({[":
            i = match_close(tokens, i, end)
            continue
        i += 1
    return i


def declare(names, scope, name, internal=False):
    if name and name not in KEYWORDS and (name[0].isalpha() or name[0] == "_"):
        names.declared.add(name)
        if internal or "(anonymous)" in scope:
            names.internal.add(name)
        names.namespaces.setdefault(scope[-1] if scope else "", set()).add(name)
        names.qualified.add("::".join(list(scope) + [name]))


def parse_scope(tokens, i, end, names, scope):
    """Reads the declarations of a namespace body tokens[i:end]."""
    while i < end:
        t = tokens[i]
        if t == ";" or t == "}":
            i += 1
            continue
        if t == "namespace":
            j = i + 1
            parts = []
            while j < end and tokens[j] not in ("{", "=", ";"):
                if tokens[j] != "::" and tokens[j] != "inline":
                    parts.append(tokens[j])
                j += 1
            if j < end and tokens[j] == "=":
                declare(names, scope, parts[0] if parts else "", True)
                while j < end and tokens[j] != ";":
                    j += 1
                i = j + 1
                continue
            if j < end and tokens[j] == "{":
                close = match_close(tokens, j, end)
                parse_scope(tokens, j + 1, close - 1, names, scope + (parts or ["(anonymous)"]))
                i = close
                continue
            i = j + 1
            continue
        if t == "extern" and i + 2 < end and tokens[i + 1] == '""' and tokens[i + 2] == "{":
            close = match_close(tokens, i + 2, end)
            parse_scope(tokens, i + 3, close - 1, names, scope)
            i = close
            continue
        i = parse_declaration(tokens, i, end, names, scope)


def parse_declaration(tokens, i, end, names, scope):
    """Reads one declaration at namespace scope from tokens[i]; returns the index past it."""
    start = i
    while i < end and tokens[i] == "template":
        i += 1
        if i < end and tokens[i] == "<":
            i = skip_angles(tokens, i, end)
    if i < end and tokens[i] == "using":
        j = i + 1
        if j < end and tokens[j] == "namespace":
            k = j + 1
            ns = []
            while k < end and tokens[k] != ";":
                if tokens[k] != "::":
                    ns.append(tokens[k])
                k += 1
            if ns:
                names.using_dirs.add(ns[-1])
            return k + 1
        k = j
        last = None
        while k < end and tokens[k] not in (";", "="):
            if tokens[k][0].isalpha() or tokens[k][0] == "_":
                last = tokens[k]
            k += 1
        if k < end and tokens[k] == "=":
            declare(names, scope, tokens[j], True)
        else:
            declare(names, scope, last, True)
        while k < end and tokens[k] != ";":
            k = match_close(tokens, k, end) if tokens[k] in "({[" else k + 1
        return k + 1
    if i < end and tokens[i] == "static_assert":
        k = i + 1
        while k < end and tokens[k] != ";":
            k = match_close(tokens, k, end) if tokens[k] in "({[" else k + 1
        return k + 1
    if i < end and tokens[i] == "typedef":
        k = i
        last = None
        while k < end and tokens[k] != ";":
            if tokens[k] in "({[":
                # typedef int (*Name)(...): the name is inside the first parentheses.
                inner = tokens[k + 1:match_close(tokens, k, end) - 1]
                for w in inner:
                    if w[0].isalpha() or w[0] == "_":
                        last = w
                k = match_close(tokens, k, end)
                if last:
                    break
                continue
            if tokens[k][0].isalpha() or tokens[k][0] == "_":
                last = tokens[k]
            k += 1
        declare(names, scope, last, True)
        while k < end and tokens[k] != ";":
            k = match_close(tokens, k, end) if tokens[k] in "({[" else k + 1
        return k + 1
    # A class, struct, union or enum with a body (a forward declaration declares nothing new).
    j = i
    while j < end and tokens[j] in ("static", "inline", "constexpr", "const", "extern", "typedef"):
        j += 1
    if j < end and tokens[j] in ("class", "struct", "union", "enum"):
        kind = tokens[j]
        k = j + 1
        if kind == "enum" and k < end and tokens[k] in ("class", "struct"):
            k += 1
            kind = "scoped enum"
        while k < end and tokens[k] in ("alignas",):
            k = match_close(tokens, k + 1, end)
        name = tokens[k] if k < end and (tokens[k][0].isalpha() or tokens[k][0] == "_") else None
        # Find its body, if any, before a ';' or a '(' (a function returning "struct X").
        m = k
        while m < end and tokens[m] not in ("{", ";", "(", "="):
            m += 1
        if m < end and tokens[m] == "{":
            if name and name != "final":
                declare(names, scope, name)
            close = match_close(tokens, m, end)
            if kind == "enum":
                body = tokens[m + 1:close - 1]
                expect = True
                depth = 0
                for w in body:
                    if w in "({[":
                        depth += 1
                    elif w in ")}]":
                        depth -= 1
                    elif depth == 0 and w == ",":
                        expect = True
                    elif expect and depth == 0 and (w[0].isalpha() or w[0] == "_"):
                        declare(names, scope, w)
                        expect = False
            # Variables declared with the type: "struct X {...} a, b;".
            k = close
            last = None
            while k < end and tokens[k] != ";":
                if tokens[k] in "({[":
                    k = match_close(tokens, k, end)
                    continue
                if tokens[k] == ",":
                    declare(names, scope, last)
                elif tokens[k][0].isalpha() or tokens[k][0] == "_":
                    last = tokens[k]
                k += 1
            declare(names, scope, last)
            return k + 1
        if m < end and tokens[m] == ";":
            return m + 1
    if i < end and tokens[i] == "extern":
        # A declaration of something defined elsewhere.
        k = i
        while k < end and tokens[k] != ";":
            k = match_close(tokens, k, end) if tokens[k] in "({[" else k + 1
        return k + 1
    # A function or a variable: the name before the first '(' (a function) or before '=',
    # '[', '{', ',' or ';' (a variable). A qualified name ("Type::Member(" or "ns::Name(")
    # defines something declared elsewhere: not a name of this file.
    k = i
    last = None
    qualified = False
    while k < end:
        w = tokens[k]
        if w == "<" and last is not None:
            k = skip_angles(tokens, k, end)
            continue
        if w == "operator":
            last = None
            # Skip to the parameter list.
            k += 1
            while k < end and tokens[k] != "(":
                k += 1
            if k + 1 < end and tokens[k + 1] == ")" and tokens[k - 1] == "operator":
                k += 2
            w = "("
            qualified = True
        if w == "(":
            close = match_close(tokens, k, end)
            inner = tokens[k + 1:close - 1]
            # "int (*name)(...)" and "Type (name)": a declarator in parentheses.
            if last is None or (inner and inner[0] in ("*", "&")):
                words = [x for x in inner if x[0].isalpha() or x[0] == "_"]
                if words and inner and inner[0] in ("*", "&"):
                    last = words[0]
            # Past the parameters: a body, "= ...", ';' or trailing qualifiers.
            m = close
            while m < end and tokens[m] not in ("{", ";", "="):
                if tokens[m] in "([":
                    m = match_close(tokens, m, end)
                    continue
                m += 1
            if m < end and tokens[m] == "{":
                if not qualified:
                    declare(names, scope, last, "static" in tokens[i:k])
                return match_close(tokens, m, end)
            if m < end and tokens[m] == "=":
                # A variable initialised "Type name(args) = " is not C++; "= default/delete"
                # or "= 0" belong to a function, a declaration only.
                while m < end and tokens[m] != ";":
                    m = match_close(tokens, m, end) if tokens[m] in "({[" else m + 1
                return m + 1
            # A prototype: declares nothing of its own, unless it is a variable made with
            # parentheses ("const Type name(1, 2);"), which cannot be told apart here.
            return m + 1
        if w in ("=", "[", "{", ";", ","):
            if not qualified:
                declare(names, scope, last, internal_variable(tokens[i:k]))
            # The rest of the declaration: initialisers, further declarators.
            m = k
            while m < end and tokens[m] != ";":
                if tokens[m] in "({[":
                    m = match_close(tokens, m, end)
                    continue
                if tokens[m] == ",":
                    # "int a = 1, b = 2;": the next declarator's name.
                    n = m + 1
                    while n < end and tokens[n] in ("*", "&"):
                        n += 1
                    if n < end and not qualified:
                        declare(names, scope, tokens[n], internal_variable(tokens[i:k]))
                m += 1
            return m + 1
        if w == "::":
            qualified = True
        elif w[0].isalpha() or w[0] == "_":
            if last is not None and tokens[k - 1] != "::":
                qualified = False
            last = w
        elif w == "}":
            return k + 1
        k += 1
    return max(k, start + 1)


def internal_variable(prefix):
    return any(t in ("static", "const", "constexpr") for t in prefix)


def resolve_include(root, src, inc):
    for base in [os.path.dirname(src)] + [os.path.join(root, d) for d in INCLUDE_DIRS]:
        p = os.path.normpath(os.path.join(base, inc))
        if os.path.isfile(p):
            return p
    return None


def brought_names(root, path, names, cache):
    """The names a file's using-directives bring from the namespaces its headers declare."""
    found = set()
    if not names.using_dirs:
        return found
    for inc in names.includes:
        p = resolve_include(root, path, inc)
        if not p:
            continue
        if p not in cache:
            cache[p] = read_file(p)
        for ns in names.using_dirs:
            found |= cache[p].namespaces.get(ns, set())
    found |= set().union(*(names.namespaces.get(ns, set()) for ns in names.using_dirs))
    return found


def header_closure(root, path, names, cache):
    """Every header a file reads (its quoted includes, followed), as {path: names}."""
    seen = {}
    stack = [(path, names)]
    while stack:
        p, n = stack.pop()
        for inc in n.includes:
            h = resolve_include(root, p, inc)
            if not h or h in seen or h == path:
                continue
            if h not in cache:
                cache[h] = read_file(h)
            seen[h] = cache[h]
            stack.append((h, cache[h]))
    return seen


def defined_where(path, names, headers):
    """Each qualified name the file and its headers declare -> the files declaring it."""
    where = {}
    for p, n in list(headers.items()) + [(path, names)]:
        for q in n.qualified:
            where.setdefault(q, set()).add(p)
    return where


def component_of(rel):
    parts = rel.split("/")
    if parts[0] == "core" and len(parts) > 3:
        return "core/src/" + parts[2]
    return "/".join(parts[:2])


def clashes(a, b, na, nb, ba, bb, wa, wb):
    # One name declared by two different files the two read (two headers that cannot meet).
    for q in wa.keys() & wb.keys():
        if wa[q] != wb[q]:
            return True
    if na.declared & nb.declared:
        return True
    if na.macros & nb.words or nb.macros & na.words:
        return True
    if (na.internal | ba) & nb.words or (nb.internal | bb) & na.words:
        return True
    return False


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    root, batch, output = argv[1], int(argv[2]), argv[3]
    files = sorted(set(argv[4:]))
    cache = {}
    info = {}
    brought = {}
    where = {}
    for rel in files:
        path = os.path.join(root, rel)
        info[rel] = read_file(path)
        brought[rel] = brought_names(root, path, info[rel], cache)
        headers = header_closure(root, path, info[rel], cache)
        where[rel] = defined_where(path, info[rel], headers)
        # A macro of an earlier file of the unit meets the words of the headers too.
        for h in headers.values():
            info[rel].words |= h.words
    groups = []  # (component, [files])
    for rel in files:
        comp = component_of(rel)
        for g in groups:
            if g[0] != comp or len(g[1]) >= batch:
                continue
            if not any(clashes(rel, o, info[rel], info[o], brought[rel], brought[o], where[rel], where[o]) for o in g[1]):
                g[1].append(rel)
                break
        else:
            groups.append((comp, [rel]))
    lines = ["# Made by scripts/unity_groups.py at configure time: the files of "
             "cmake/unity_alone.cmake in", "# groups without a shared file-local name.",
             f"set(CV_UNITY_GROUPS {len(groups)})"]
    for n, (comp, members) in enumerate(groups):
        lines.append(f"set(CV_UNITY_GROUP_{n}")
        lines.extend(f"  {m}" for m in members)
        lines.append(")")
    text = "\n".join(lines) + "\n"
    old = None
    if os.path.exists(output):
        with open(output) as f:
            old = f.read()
    if old != text:
        with open(output, "w") as f:
            f.write(text)
    sizes = [len(m) for _, m in groups]
    print(f"unity groups: {len(files)} files in {len(groups)} groups "
          f"({sum(1 for s in sizes if s == 1)} alone)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
