#!/usr/bin/env python3
"""Finds classes, structs and unions defined more than once in the same namespace.

Scans the project's headers and library sources (tests/ and bench/ folders, which build
programs of their own, and anonymous namespaces are left out), follows namespace and class
nesting, and prints each fully qualified name defined in more than one place. Forward
declarations and template specialisations are not definitions of a new class.
Exit status: 0 when every name is defined once, 1 otherwise.

Usage: tools/check-duplicate-classes.py [--headers-only] [folders...]   (default: the whole tree)
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<pp>^[ \t]*\#(?:[^\n\\]|\\.)*)
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"|(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<scope>::)
  | (?P<punct>.)
""", re.S | re.M | re.X)


def tokens(text):
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("ws", "comment", "pp", "string"):
            continue
        if kind == "delim":
            continue
        yield m.group(0)


def definitions(path):
    """Yields (qualified name, line-less location) of each class defined in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        toks = list(tokens(f.read()))
    scopes = []          # entries: ("ns", name) / ("class", name) / ("anon",) / ("block",)
    pending = None       # scope that the next '{' opens
    i = 0
    n = len(toks)
    while i < n:
        t = toks[i]
        if t == "namespace":
            j = i + 1
            names = []
            while j < n and toks[j] not in ("{", ";", "="):
                if toks[j] != "::" and toks[j] != "inline":
                    names.append(toks[j])
                j += 1
            if j < n and toks[j] == "{":
                pending = [("ns", x) for x in names] or [("anon",)]
                i = j
                continue
            i = j + 1
            continue
        if t in ("enum",):
            # enum / enum class / enum struct: never a class definition.
            j = i + 1
            if j < n and toks[j] in ("class", "struct"):
                j += 1
            i = j
            continue
        if t in ("class", "struct", "union") and (i == 0 or toks[i - 1] not in ("<", ",", "friend", "typename")):
            j = i + 1
            # Skip attributes such as [[nodiscard]] and alignas(...).
            while j < n and toks[j] in ("[", "alignas"):
                depth = 0
                while j < n:
                    if toks[j] in ("[", "("):
                        depth += 1
                    elif toks[j] in ("]", ")"):
                        depth -= 1
                        if depth == 0:
                            j += 1
                            break
                    j += 1
            parts = []
            while j < n and (re.match(r"[A-Za-z_]", toks[j]) or toks[j] == "::") and toks[j] not in ("final",):
                parts.append(toks[j])
                j += 1
            name = "".join(parts)
            if j < n and toks[j] == "final":
                j += 1
            specialisation = j < n and toks[j] == "<"
            if name and not specialisation and j < n and toks[j] in ("{", ":"):
                # A definition: find its opening brace.
                k = j
                while k < n and toks[k] != "{":
                    k += 1
                inside_block = any(s[0] == "block" for s in scopes)
                anonymous = any(s[0] == "anon" for s in scopes)
                if not inside_block and not anonymous:
                    qual = [s[1] for s in scopes if s[0] in ("ns", "class")]
                    yield "::".join(qual + [name])
                pending = [("class", name)]
                i = k
                continue
            i = j
            continue
        if t == "extern" and i + 1 < n and toks[i + 1] == "{":
            pending = []     # extern "C" { ... }: the names inside stay where they are
        elif t == "{":
            opened = pending if pending is not None else [("block",)]
            scopes.extend(opened)
            # A namespace a::b { opens two scopes closed by one brace: remember how many.
            scopes.append(("mark", len(opened)))
            pending = None
        elif t == "}":
            if scopes and scopes[-1][0] == "mark":
                count = scopes.pop()[1]
                if count:
                    del scopes[len(scopes) - count:]
        elif t == ";":
            pending = None
        i += 1


def main(argv):
    headers_only = "--headers-only" in argv
    roots = [a for a in argv if not a.startswith("--")]
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                         check=True).stdout.strip()
    files = subprocess.run(["git", "-C", top, "ls-files", "--cached", "--others", "--exclude-standard",
                            *roots], capture_output=True, text=True, check=True).stdout.split()
    exts = (".h", ".hpp") if headers_only else (".h", ".hpp", ".cpp", ".cc")
    seen = defaultdict(list)
    for rel in files:
        if not rel.endswith(exts) or re.search(r"(^|/)(tests|bench|fuzz|build)/", rel):
            continue
        path = os.path.join(top, rel)
        if not os.path.isfile(path):
            continue
        for name in definitions(path):
            seen[name].append(rel)
    dups = {k: v for k, v in seen.items() if len(v) > 1}
    for name in sorted(dups):
        print(f"{name}: " + ", ".join(dups[name]))
    print(f"{len(seen)} classes checked, {len(dups)} defined more than once", file=sys.stderr)
    return 1 if dups else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
