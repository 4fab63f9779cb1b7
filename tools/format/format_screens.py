#!/usr/bin/env python3
"""Rewrites the screens' art files so that an artist can read a shape:
numbers, points and short lists stay on one line, objects keep one key a line.
Run with the files to rewrite; the content is unchanged, only the layout."""
import json
import sys

WIDTH = 100


def scalar(v):
    return not isinstance(v, (list, dict))


def flat(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def dump(v, indent):
    pad = "  " * indent
    inner = "  " * (indent + 1)
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f"{inner}{json.dumps(k, ensure_ascii=False)}: {dump(x, indent + 1)}" for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        one_line = flat(v)
        simple = all(scalar(x) or (isinstance(x, list) and all(scalar(y) for y in x)) for x in v)
        if simple and len(one_line) + len(inner) <= WIDTH:
            return one_line
        if simple:
            # Long lists of numbers or points: fill lines to the width.
            lines, line = [], ""
            for x in v:
                part = flat(x)
                if line and len(inner) + len(line) + len(part) + 2 > WIDTH:
                    lines.append(line.rstrip())
                    line = ""
                line += part + ", "
            lines.append(line[:-2])
            return "[\n" + "\n".join(inner + l for l in lines) + "\n" + pad + "]"
        items = [inner + dump(x, indent + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return flat(v)


for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    text = dump(data, 0) + "\n"
    assert json.loads(text) == data
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
