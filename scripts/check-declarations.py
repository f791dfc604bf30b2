#!/usr/bin/python3
"""Checks the member tables of the class and control libraries against the C++ declarations they name.

A member's default is written twice: once as the C++ default argument in the header (what a
direct call uses) and once as `opt("pName", value)` in the class table (what a late-bound call
that leaves the argument out receives). This walks every `ZRV_CLASS` table with libclang and
reports
  - an optional parameter whose table default differs from the C++ default (`opt("pName")`
    without a value means the type's zero, or Missing for a Variant);
  - a public upper-case member (method or field) of a declared class that no table line names,
    which would leave it unreachable by late binding.

Usage: check-declarations.py <build dir with compile_commands.json> [source folder ...]
Exit code 1 when anything is reported. Members that are deliberately C++-only are listed in
IGNORED below with the reason.
"""
import json
import multiprocessing
import os
import re
import shlex
import sys

import clang.cindex as ci

for candidate in ("/usr/lib/x86_64-linux-gnu/libclang-14.so.1", "/usr/lib/llvm-14/lib/libclang.so.1"):
    if os.path.exists(candidate):
        ci.Config.set_library_file(candidate)
        break

# "Class.MEMBER": why the member has no table line.
IGNORED = {
}

ZERO = {"0", "0.0", "false", '""', "{}", "nullptr", "string()", "Variant()", "Currency()", "Date()"}
CAPS = re.compile(r"^[A-Z][A-Z0-9_]*$")
WRAPPER = re.compile(r"^(?:int16_t|int32_t|uint8_t|double|float|bool|Currency|Date|Variant|string|string_view)[({](.*)[)}]$")


def kind(c):
    try:
        return c.kind.name
    except ValueError:  # cursor kinds newer than the bindings
        return "UNKNOWN"


def walk(c):
    yield c
    for child in c.get_children():
        yield from walk(child)


def file_of(c, directory):
    f = c.location.file
    return os.path.realpath(os.path.join(directory, f.name)) if f is not None else None


def walk_files(tu, files, directory):
    """The cursors of the declarations that stand in the given files. The headers' declarations are
    never walked, so one source costs little more than its own lines."""
    for child in tu.cursor.get_children():
        if file_of(child, directory) in files:
            yield from walk(child)


def walk_project(c, root, directory):
    """The cursors of c that stand in the project's own files (system headers left out)."""
    yield c
    for child in c.get_children():
        f = file_of(child, directory)
        if f is None or f.startswith(root + os.sep):
            yield from walk_project(child, root, directory)


def normalize(text):
    """A default value's text in one form: qualifiers and type wrappers dropped, numbers as numbers."""
    t = re.sub(r"\s+", "", text)
    t = re.sub(r"(?:\w+::)+", "", t)
    t = re.sub(r"static_cast<[^>]*>\((.*)\)$", r"\1", t)
    while True:
        m = WRAPPER.match(t)
        if not m:
            break
        t = m.group(1) or "{}"
    if t in ("Variant()", "{}", "string()"):
        return "<zero>"
    if t == "missing()":
        return "<missing>"
    try:
        return repr(float(t.rstrip("fFlL")))
    except ValueError:
        pass
    if t in ZERO:
        return "<zero>" if t not in ("false",) else "false"
    return t


def zero_of(param):
    spelling = param.type.spelling
    if re.search(r"\bVariant\b", spelling):
        return "<missing>"
    if spelling.replace("const ", "").strip() == "bool":
        return "false"
    if re.search(r"int|double|float|uint8_t|Currency|Date", spelling):
        return repr(0.0)
    return "<zero>"


def resolve(text, constants):
    """A default that names a constant stands for the constant's value."""
    for _ in range(4):
        if not re.match(r"^-?[A-Za-z_]\w*$", text):
            break
        negative = text.startswith("-")
        value = constants.get(text.lstrip("-"))
        if value is None:
            break
        text = normalize(("-" if negative else "") + value)
    return text


def cxx_default(param, constants):
    tokens = [t.spelling for t in param.get_tokens()]
    if "=" not in tokens:
        return None
    return resolve(normalize("".join(tokens[tokens.index("=") + 1:])), constants)


def collect_constants(tu, root, directory):
    """Name -> value text of the constants and enumerators the project's files declare to a unit."""
    constants = {}
    for c in walk_project(tu.cursor, root, directory):
        k = kind(c)
        if k == "ENUM_CONSTANT_DECL":
            constants[c.spelling] = str(c.enum_value)
        elif k == "VAR_DECL":
            tokens = [t.spelling for t in c.get_tokens()]
            if "constexpr" in tokens and "=" in tokens:
                value = tokens[tokens.index("=") + 1:]
                if value and value[-1] == ";":
                    value = value[:-1]
                constants.setdefault(c.spelling, "".join(value))
    return constants


def table_items(init_list):
    """(name, has_opt, default text or None) for each entry of a table line's parameter list."""
    items = []
    for child in init_list.get_children():
        tokens = [t.spelling for t in child.get_tokens()]
        if not tokens:
            continue
        if tokens[0].startswith('"'):
            items.append((tokens[0].strip('"'), False, None))
            continue
        if "opt" not in tokens:
            items.append(("?", False, None))
            continue
        inner = tokens[tokens.index("opt") + 2:-1]  # between "opt(" and ")"
        name = inner[0].strip('"')
        value = "".join(inner[2:]) if len(inner) > 2 else None
        items.append((name, True, value))
    return items


def compile_args(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a == entry["file"] or a.endswith(os.path.basename(entry["file"])) or a.startswith("-fsanitize"):
            continue
        out.append(a)
    # A precompiled header is bound to the compiler flags left out above; its header is read as text.
    while "-include-pch" in out:
        i = out.index("-include-pch")
        del out[i - 1:i + 3]  # -Xclang -include-pch -Xclang <file>
    return out


def units(entries, folders, root):
    """(compile entry, the project sources it compiles) of each unit that compiles a source of the
    given folders holding a class table. A unity batch compiles the sources it includes."""
    work, done = [], set()
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        sources = [path]
        if os.sep + "unity" + os.sep in path:
            sources = [os.path.realpath(os.path.join(root, line.split('"')[1]))
                       for line in open(path) if line.startswith("#include")]
        sources = [p for p in sources if p not in done and any(p.startswith(f + os.sep) for f in folders)
                   and "ZRV_CLASS" in open(p, encoding="latin-1").read()]
        done.update(sources)
        if sources:
            work.append((entry, sources))
    return work


def check_unit(entry, sources, root):
    """(problems, {class: [public upper-case members without a table line]}) of the class tables in
    the given sources of one compiled unit."""
    problems, unnamed = [], {}
    directory = entry["directory"]
    tu = ci.Index.create().parse(os.path.join(directory, entry["file"]), args=compile_args(entry))
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        problems.append(f"{entry['file']}: cannot be read: {errors[0]}")
        return problems, unnamed
    constants = None
    for fn in walk_files(tu, set(sources), directory):
        if kind(fn) != "FUNCTION_DECL" or not fn.spelling.startswith("zrv_describe_") or not fn.is_definition():
            continue
        source = file_of(fn, directory)
        cls_name = fn.spelling[len("zrv_describe_"):]
        named = set()
        cls_cursor = None
        for call in walk(fn):
            if kind(call) != "CALL_EXPR" or call.spelling not in ("method", "get", "prop", "propSet", "field", "event"):
                continue
            members, lists = [], []
            for node in walk(call):
                k = kind(node)
                if k in ("DECL_REF_EXPR", "MEMBER_REF_EXPR") and node.referenced is not None:
                    ref = node.referenced
                    parent = ref.semantic_parent.spelling if ref.semantic_parent is not None else ""
                    if kind(ref) in ("CXX_METHOD", "FIELD_DECL") and not parent.startswith("ClassBuilder"):
                        members.append(ref)
                        named.add(ref.spelling)
                        if cls_cursor is None and ref.semantic_parent is not None and ref.semantic_parent.spelling == cls_name:
                            cls_cursor = ref.semantic_parent
                elif k == "INIT_LIST_EXPR":
                    lists.append(node)
            methods = [m for m in members if kind(m) == "CXX_METHOD"]
            if not methods or not lists:
                continue
            method = methods[0].canonical  # the declaration in the header, where defaults are written
            params = [p for p in method.get_children() if kind(p) == "PARM_DECL"]
            where = f"{os.path.relpath(source, root)}: {cls_name}.{method.spelling}"
            for param, (name, optional, value) in zip(params, table_items(lists[0])):
                if not optional:
                    continue
                if constants is None:
                    constants = collect_constants(tu, root, directory)
                expected = cxx_default(param, constants)
                given = resolve(normalize(value), constants) if value is not None else zero_of(param)
                if expected is None:
                    continue  # a direct caller passes every argument: only the table states a default
                if given != expected:
                    problems.append(f"{where}: {name} defaults to {value or '(type zero)'} late-bound "
                                    f"but to {expected} in C++")
        if cls_cursor is None:
            continue
        unnamed[cls_name] = []
        for member in cls_cursor.get_children():
            k = kind(member)
            if k not in ("CXX_METHOD", "FIELD_DECL") or member.access_specifier != ci.AccessSpecifier.PUBLIC:
                continue
            if k == "CXX_METHOD" and member.is_static_method():
                continue
            if not CAPS.match(member.spelling) or member.spelling in named:
                continue
            if f"{cls_name}.{member.spelling}" in IGNORED:
                continue
            loc = member.location
            unnamed[cls_name].append(f"{os.path.relpath(loc.file.name, root)}:{loc.line}: {cls_name}."
                                     f"{member.spelling} is public but has no line in the class table")
    return problems, unnamed


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    folders = [os.path.join(root, f) for f in (sys.argv[2:] or ["classlib", "controls", "engineclasses"])]
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    work = units(entries, folders, root)
    problems, seen = [], set()
    with multiprocessing.Pool(len(os.sched_getaffinity(0))) as pool:
        for found, unnamed in pool.starmap(check_unit, [(e, sources, root) for e, sources in work]):
            problems += found
            for cls_name, lines in unnamed.items():
                if cls_name not in seen:  # a class whose table is split over files is judged once
                    seen.add(cls_name)
                    problems += lines
    for p in sorted(set(problems)):
        print(p)
    print(f"declarations: {len(seen)} classes checked, {len(set(problems))} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
