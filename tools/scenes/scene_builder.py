"""A small builder for scene files: objects in a tree, components, references between objects.

References (fields, button targets) are Node objects and become absolute object paths when the
scene is written, so a layout change never leaves a stale path behind.
"""

import json


class Node:
    def __init__(self, name, *components, children=(), active=True, position=None, euler=None, scale=None, tag=None,
                 deferred=False):
        assert "/" not in name and "#" not in name, name
        self.name = name
        self.components = list(components)
        self.children = []
        self.parent = None
        self.active = active
        self.position, self.euler, self.scale, self.tag = position, euler, scale, tag
        # The loader builds the children when first needed (the object switched on, or looked into).
        self.deferred = deferred
        for c in children:
            self.add(c)

    def add(self, *children):
        for child in children:
            if child is None:
                continue
            assert child.parent is None, child.name
            child.parent = self
            self.children.append(child)
        return children[0] if len(children) == 1 else children

    @property
    def path(self):
        parts = []
        node = self
        while node is not None:
            parts.append(node.name)
            node = node.parent
        return "/" + "/".join(reversed(parts))

    def to_json(self):
        out = {"name": self.name}
        if self.tag:
            out["tag"] = self.tag
        if not self.active:
            out["active"] = False
        if self.deferred:
            out["deferred"] = True
        # The loader's defaults (no move, no turn, unit scale) are left out: big scenes read faster.
        for key, default in (("position", 0.0), ("euler", 0.0), ("scale", 1.0)):
            value = getattr(self, key)
            if value is not None:
                rounded = [round(float(v), 4) + 0.0 for v in value]
                if any(v != default for v in rounded):
                    out[key] = rounded
        if self.components:
            out["components"] = [resolve(c) for c in self.components]
        if self.children:
            names = [c.name for c in self.children]
            dupes = {n for n in names if names.count(n) > 1}
            assert not dupes, f"{self.path} has children with the same name: {dupes}"
            out["children"] = [c.to_json() for c in self.children]
        return out


def resolve(value):
    """Turns Nodes (and lists of them) inside component data into object paths."""
    if isinstance(value, Node):
        return value.path
    if isinstance(value, dict):
        return {k: resolve(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [resolve(v) for v in value]
    return value


def component(type_name, **fields):
    # A mesh's default colour is white: saying so on thousands of road pieces only slows loading.
    if type_name == "MeshRenderer" and fields.get("color") == [1, 1, 1, 1]:
        del fields["color"]
    return {"type": type_name, **fields}


def bind(target, cls, handler, arg=None):
    b = {"target": target, "component": cls, "handler": handler}
    if arg is not None:
        b["arg"] = arg
    return b


def write_scene(path, roots):
    doc = {"objects": [r.to_json() for r in roots]}
    with open(path, "w") as f:
        # One value a line keeps diffs readable; no indentation keeps big scenes quick to read.
        json.dump(doc, f, indent=0, separators=(",", ":"))
        f.write("\n")
