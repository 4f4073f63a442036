"""UI building blocks for the scene tools: rectangles, images, texts, buttons and the palette."""

from scene_builder import Node, bind, component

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


def band(x=0, y=0, w=1920, h=100, ax=0.5, ay=0.5):
    """A rect that reaches across the whole screen however wide it is; what it holds hangs from its ends."""
    return component("Rect", anchor=[ax, ay], position=[x, y], size=[w, h], stretch_x=True)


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


def settings_panel():
    """The settings panel of the menu and of a level: the Controls behaviour's steering choices and its
    sound and music switches, on a popping frame that carries the panel's click. Returns the panel and
    the frame; the caller adds the frame's bottom row, whose DONE button goes back to its own screen."""
    control_panel = Node("ControlPanel", stretch(), active=False)
    control_panel.add(backdrop())
    control_frame = Node("ControlFrame", rect(0, 40, 1100, 780), image(PANEL, 40), pop_tween(),
                         component("AudioSource", clip="click"))
    control_panel.add(control_frame)
    control_frame.add(label("Title", "SETTINGS", 0, -320, 800, 100, 64, WHITE, bold=True),
                      label("SteeringTitle", "STEERING", 0, -210, 800, 60, 40, MUTED))

    def on_controls(handler):
        return bind(control_frame, "Controls", handler)

    choices = []
    for name, caption, x, handler in [("Buttons", "BUTTONS", -340, "selectBtns"), ("Tilt", "TILT", 0, "selectTilt"),
                                      ("Wheel", "WHEEL", 340, "selectSteering")]:
        choice = button(name, caption, x, -120, 300, 110, GREY, [on_controls(handler)], size=40)
        choice.components[2]["dim_when_off"] = False  # the chosen one cannot be pressed, yet is no disabled button
        badge = Node("Chosen", rect(120, -50, 64, 64), image(GOLD, 32, raycast=False), active=False)
        badge.add(label("Mark", "\u2713", 0, 0, 64, 64, 40, INK, bold=True))
        # A gold bar under the chosen one's name: it stands out before any choice is made too, while the
        # choices are still all grey.
        chosen_bar = Node("ChosenBar", rect(0, 40, 220, 12), image(GOLD, 6, raycast=False), active=False)
        choice.add(badge, chosen_bar)
        choices.append(choice)
    choice_btn, choice_tilt, choice_wheel = choices
    control_frame.add(choice_btn, choice_tilt, choice_wheel)
    tilt_note = label("TiltNote", "no tilt sensor: keyboard or gamepad steer", 0, -45, 520, 40, 26, MUTED, active=False)
    control_frame.add(tilt_note)
    control_frame.components.append(component("SchemeChoices", choices=choices, tiltNote=tilt_note))
    control_frame.add(label("SoundTitle", "SOUND", -250, 0, 400, 60, 40, MUTED),
                      label("MusicTitle", "MUSIC", 250, 0, 400, 60, 40, MUTED))
    sound_on = button("SoundOn", "EFFECTS OFF", -250, 90, 420, 100, RED, [on_controls("soundOnBtn")], size=38)
    sound_off = button("SoundOff", "EFFECTS ON", -250, 90, 420, 100, GREEN, [on_controls("soundOffBtn")], size=38)
    music_on = button("MusicOn", "MUSIC OFF", 250, 90, 420, 100, RED, [on_controls("musicOnBtn")], size=38)
    music_off = button("MusicOff", "MUSIC ON", 250, 90, 420, 100, GREEN, [on_controls("musicOffBtn")], size=38)
    control_frame.add(sound_on, sound_off, music_on, music_off)
    control_frame.components.insert(0, component(
        "Controls", btn=choice_btn, tilt=choice_tilt, steering=choice_wheel, soundOn=sound_on, soundOff=sound_off,
        musicOn=music_on, musicOff=music_off, guiSound=control_frame))
    return control_panel, control_frame


def loading_panel(tip, duration):
    """The loading screen of the menu and of a level: it covers everything and takes every touch, and its
    bar follows the scene load it is given for at least `duration` real seconds."""
    panel = Node("LoadingPanel", stretch(), image([0.06, 0.07, 0.1, 1]), active=False)
    bar_fill = Node("Fill", stretch(), image(ORANGE, 20, raycast=False))
    bar_fill.components[1]["fill"] = 0
    panel.add(label("Title", "STUNTLINE", 0, -120, 1400, 200, 150, GOLD, bold=True),
              Node("Bar", rect(0, 120, 900, 40), image([0.2, 0.22, 0.3, 1], 20, raycast=False), children=[bar_fill]),
              label("Loading", "LOADING", 0, 200, 600, 70, 44, MUTED),
              label("Tip", tip, 0, 400, 1400, 60, 36, MUTED))
    panel.components.append(component("ProgressBar", bar=bar_fill, duration=duration))
    return panel
