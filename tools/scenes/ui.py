"""UI building blocks for the scene tools: rectangles, images, texts, buttons and the palette."""

from scene_builder import Node, component

WHITE = [1, 1, 1, 1]
INK = [0.09, 0.1, 0.14, 1]
PANEL = [0.08, 0.1, 0.16, 0.94]
PANEL_LIGHT = [0.16, 0.19, 0.28, 1]
BACKDROP = [0, 0, 0, 0.6]
ORANGE = [1, 0.55, 0.1, 1]
BLUE = [0.2, 0.5, 0.95, 1]
GREEN = [0.2, 0.72, 0.35, 1]
RED = [0.88, 0.26, 0.24, 1]
GREY = [0.45, 0.47, 0.52, 1]
GOLD = [1, 0.82, 0.2, 1]
MUTED = [0.75, 0.78, 0.86, 1]
BACK = "BackButton"  # the tag of the buttons that the device's back key (Esc) presses


def rect(x=0, y=0, w=100, h=100, ax=0.5, ay=0.5):
    return component("Rect", anchor=[ax, ay], position=[x, y], size=[w, h])


def stretch():
    return component("Rect", stretch=True)


def image(color, radius=0.0, raycast=True, sprite=None):
    c = component("Image", color=color, corner_radius=radius, raycast=raycast)
    if sprite:
        c["sprite"] = sprite
    return c


def text(s, size=48, color=WHITE, align="center", bold=False):
    return component("Text", text=s, font_size=size, color=color, align=align, bold=bold)


def label(name, s, x=0, y=0, w=600, h=80, size=48, color=WHITE, align="center", bold=False, ax=0.5, ay=0.5, active=True):
    return Node(name, rect(x, y, w, h, ax, ay), text(s, size, color, align, bold), active=active)


def pop_tween(duration=0.25):
    return component("Tween", kind="scale", **{"from": [0.85, 0.85, 1], "to": [1, 1, 1]}, duration=duration,
                     easing="out_back")


def button(name, caption, x, y, w, h, color, bindings, size=46, ax=0.5, ay=0.5, active=True, radius=26,
           interactable=True, extra=(), tag=None):
    node = Node(name, rect(x, y, w, h, ax, ay), image(color, radius),
                component("Button", interactable=interactable, onClick=bindings), *extra, active=active, tag=tag)
    if caption:
        node.add(Node("Label", stretch(), text(caption, size, WHITE, bold=True)))
    return node


def backdrop(name="Backdrop"):
    # Takes every touch behind a dialog.
    return Node(name, stretch(), image(BACKDROP))
