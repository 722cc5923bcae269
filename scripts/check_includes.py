#!/usr/bin/env python3
"""Fails on an #include that runs upward: between layers, or between the areas of a layer.

The order is written once, in the "layers" block of docs/architecture.md:

    ```layers
    platform: base fs gdi            <- a layer, bottom first, with its areas bottom first
    engine: text files
    app | comserver                  <- layers of one rank: neither includes the other
    skin                             <- a layer without a list: its areas are not ordered (yet)
    beside: tools fuzz               <- folders beside the layers: they may include any layer
    ```

Rules, for every quoted include that starts with a known top folder:
- a layer includes only layers of a lower rank, and inside the layer only its own area or a
  lower one (files at the layer's root count as its lowest area);
- tests/<layer>/ and bench/<layer>/ mirror that layer: they include that layer or lower ones,
  the tests or benchmarks of those, their support folders and the folders beside;
- no layer includes tests/, bench/ or a folder beside the layers;
- a source folder (one with a CMakeLists.txt) at the top, or an area of a layer with a list, that
  the block does not name is reported, so a new one is placed in the order when it is added.

Usage: check_includes.py [root]   (default: the repository this script lives in)
"""

import os
import re
import sys

DOC = os.path.join("docs", "architecture.md")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".ipp")
MIRRORS = ("tests", "bench")  # trees that mirror the layers
# Folders never read: build output, and the include-check fixtures (which hold planted faults).
SKIPPED = ("build", os.path.join("tests", "includes", "fixture"))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Order:
    def __init__(self):
        self.rank = {}  # layer -> rank
        self.areas = {}  # layer -> {area: rank}, only for layers with a list
        self.beside = set()

    def known(self, folder):
        return folder in self.rank or folder in self.beside or folder in MIRRORS


def read_order(root):
    """The order of the "layers" block of the architecture document."""
    path = os.path.join(root, DOC)
    with open(path, encoding="utf-8") as doc:
        text = doc.read()
    block = re.search(r"^```layers\n(.*?)^```", text, re.S | re.M)
    if not block:
        raise ValueError(f"{path}: no ```layers block")
    order = Order()
    for number, raw in enumerate(block.group(1).splitlines()):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("beside:"):
            order.beside.update(line[len("beside:"):].split())
            continue
        # "a: x y | b | c: z" gives layers a, b and c one rank, each with its own areas.
        for member in line.split("|"):
            layer, _, areas = member.partition(":")
            layer = layer.strip()
            if not layer:
                continue
            if layer in order.rank:
                raise ValueError(f"{path}: layer {layer} is listed twice")
            order.rank[layer] = number
            if areas.split():
                order.areas[layer] = {area: i for i, area in enumerate(areas.split())}
    return order


def place(order, parts):
    """(kind, layer, area) of a path given as its parts; kind is "layer", "mirror", "beside"."""
    top = parts[0]
    if top in order.rank:
        area = parts[1] if len(parts) > 2 else ""
        return "layer", top, area
    if top in MIRRORS:
        if len(parts) > 2 and parts[1] in order.rank:
            return "mirror", parts[1], ""
        return "beside", top, ""
    if top in order.beside:
        return "beside", top, ""
    return None


def area_rank(order, layer, area):
    return -1 if area == "" else order.areas[layer].get(area)


def judge(order, source, target):
    """The fault of `source` including `target` (path parts), or None."""
    here = place(order, source)
    there = place(order, target)
    if here is None or there is None:
        return None
    kind, layer, area = here
    target_kind, target_layer, target_area = there
    if kind == "beside":
        return None
    name = layer if kind == "layer" else f"{source[0]}/{layer}"
    if kind == "layer" and target_kind != "layer":
        return f"layer {layer} includes {target[0]}/"
    if target_kind == "beside":
        return None
    if order.rank[target_layer] > order.rank[layer]:
        return f"{name} includes the upper layer {target_layer}"
    if order.rank[target_layer] == order.rank[layer] and target_layer != layer:
        return f"{name} includes {target_layer}, a layer of the same rank"
    if kind == "layer" and target_layer == layer and layer in order.areas:
        mine = area_rank(order, layer, area)
        theirs = area_rank(order, layer, target_area)
        if mine is not None and theirs is not None and theirs > mine:
            return f"{layer}/{area or '(root)'} includes the upper area {layer}/{target_area}"
    return None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".")
            and os.path.normpath(os.path.join(relative, name)) not in SKIPPED)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(relative, name))


def check(root):
    """Every fault of the tree at `root`, as "file:line: message" lines."""
    order = read_order(root)
    faults = []
    for entry in sorted(os.listdir(root)):
        if (os.path.isfile(os.path.join(root, entry, "CMakeLists.txt"))
                and not order.known(entry) and entry not in SKIPPED):
            faults.append(f"{entry}/: a source folder that the layers block of {DOC} does not name")
    for layer, areas in sorted(order.areas.items()):
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            continue
        for entry in sorted(os.listdir(folder)):
            if os.path.isdir(os.path.join(folder, entry)) and entry not in areas:
                faults.append(f"{layer}/{entry}/: an area that the layers block of {DOC} "
                              f"does not name for {layer}")
    for path in source_files(root):
        source = path.split(os.sep)
        if place(order, source) is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                fault = judge(order, source, match.group(1).split("/"))
                if fault:
                    faults.append(f"{path}:{number}: {fault} (\"{match.group(1)}\")")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the order of {DOC}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
