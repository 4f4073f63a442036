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

# The skin: every panel pops or slides in this long, with one easing, and shows depth.
MOTION = 0.2
CARD_SHADOW = 36        # blur of a dialog card's shadow
BUTTON_SHADOW = 14      # blur of a button's shadow
BUTTON_EDGE = 9         # how deep a button's edge is, the way it goes down when pressed
BUTTON_SHADING = 0.14   # a button's face, lighter at the top

# Fork Awesome's code points for the icons the screens use (fonts-fork-awesome).
ICONS = {"play": "\uf04b", "forward": "\uf04e", "repeat": "\uf01e", "undo": "\uf0e2", "bars": "\uf0c9",
         "home": "\uf015", "cog": "\uf013", "times": "\uf00d", "star": "\uf005", "chevron_left": "\uf053",
         "chevron_right": "\uf054", "check": "\uf00c", "plus": "\uf067", "question": "\uf128", "video": "\uf03d",
         "gift": "\uf06b", "power": "\uf011", "lock": "\uf023", "shield": "\uf132", "cart": "\uf07a",
         "gamepad": "\uf11b", "map": "\uf279", "trophy": "\uf091", "clock": "\uf017"}


def rect(x=0, y=0, w=100, h=100, ax=0.5, ay=0.5):
    return component("Rect", anchor=[ax, ay], position=[x, y], size=[w, h])


def stretch():
    return component("Rect", stretch=True)


def band(x=0, y=0, w=1920, h=100, ax=0.5, ay=0.5):
    """A rect that reaches across the whole screen however wide it is; what it holds hangs from its ends."""
    return component("Rect", anchor=[ax, ay], position=[x, y], size=[w, h], stretch_x=True)


def image(color, radius=0.0, raycast=True, sprite=None, shadow=0, edge=0, gradient=0):
    c = component("Image", color=color, corner_radius=radius, raycast=raycast)
    if sprite:
        c["sprite"] = sprite
    for key, value in (("shadow", shadow), ("edge", edge), ("gradient", gradient)):
        if value:
            c[key] = value
    return c


def card_image(color=PANEL, radius=40):
    """A dialog card: the panel colour over a soft shadow."""
    return image(color, radius, shadow=CARD_SHADOW, gradient=0.05)


def text(s, size=48, color=WHITE, align="center", bold=False, font=None):
    # Bold texts are titles, buttons and numbers: the display face; the rest is small print.
    return component("Text", text=s, font_size=size, color=color, align=align, bold=bold,
                     font=font if font is not None else ("display" if bold else ""))


def icon_label(name, icon, x=0, y=0, size=48, color=WHITE, w=None, h=None, ax=0.5, ay=0.5, active=True):
    """An icon from the icon font, centred in its box."""
    return Node(name, rect(x, y, w or size * 1.4, h or size * 1.4, ax, ay),
                text(ICONS[icon], int(round(size)), color, font="icon"), active=active)


def label(name, s, x=0, y=0, w=600, h=80, size=48, color=WHITE, align="center", bold=False, ax=0.5, ay=0.5, active=True):
    return Node(name, rect(x, y, w, h, ax, ay), text(s, size, color, align, bold), active=active)


def exit_anim():
    """A card leaves the way it came: shrinking a little and fading, in the skin's time."""
    return component("ExitAnimation", duration=MOTION, scale=0.85)


def pop_tween(duration=MOTION, sound=None):
    extra = {"sound": sound} if sound else {}
    return component("Tween", kind="scale", **{"from": [0.85, 0.85, 1], "to": [1, 1, 1]}, duration=duration,
                     easing="out_back", **extra)


def popping_panel(duration=MOTION):
    """A dialog frame's pop and the whoosh it opens with (an effect: the effects switch silences it), and its
    way out."""
    return [component("AudioSource", clip="whoosh", volume=0.6), pop_tween(duration, sound="whoosh"), exit_anim()]


def button(name, caption, x, y, w, h, color, bindings, size=46, ax=0.5, ay=0.5, active=True, radius=26,
           interactable=True, extra=(), tag=None, icon=None):
    """A button with depth: a shaded face on a darker edge over a soft shadow; pressed, the face goes
    down onto the edge. `icon` puts an icon before the caption (or alone, without one)."""
    small = h < 70
    node = Node(name, rect(x, y, w, h, ax, ay),
                image(color, radius, shadow=BUTTON_SHADOW * (0.6 if small else 1), edge=BUTTON_EDGE * (0.6 if small else 1),
                      gradient=BUTTON_SHADING),
                component("Button", interactable=interactable, onClick=bindings), *extra, active=active, tag=tag)
    if caption:
        label_node = Node("Label", stretch(), text(caption, size, WHITE, bold=True))
        node.add(label_node)
        if icon:
            # The caption moves right to make room; the icon sits just before its first letter.
            shift = size * 0.45
            label_node.components[0] = rect(shift, 0, w - shift, h)
            caption_width = sum(0.28 if ch in " .,:;!'" else 0.66 for ch in caption) * size
            node.add(icon_label("Icon", icon, shift / 2 - caption_width / 2 - size * 0.6, 0, max(28, size * 0.8)))
    elif icon:
        node.add(icon_label("Icon", icon, 0, 0, size, w=w, h=h))
    return node


def backdrop(name="Backdrop"):
    # Takes every touch behind a dialog.
    return Node(name, stretch(), image(BACKDROP))


def settings_panel():
    """The settings panel of the menu and of a level: the Controls behaviour's steering choices, its
    sound and music switches and the ghost's switch, on a popping frame that carries the panel's click. Returns the panel and
    the frame; the caller adds the frame's bottom row (at y 380), whose DONE button goes back to its own
    screen."""
    control_panel = Node("ControlPanel", stretch(), active=False)
    control_panel.add(backdrop())
    control_frame = Node("ControlFrame", rect(0, 40, 1100, 900), card_image(), pop_tween(sound="whoosh"), exit_anim(),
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
        # The skin's colours over the choice handlers' green and white, which stay underneath.
        face = Node("Face", stretch(), image(PANEL_LIGHT, 26, raycast=False, edge=BUTTON_EDGE, gradient=BUTTON_SHADING))
        face.parent = choice
        choice.children.insert(0, face)
        badge = Node("Chosen", rect(120, -50, 64, 64), image(WHITE, 32, raycast=False, shadow=8), active=False)
        badge.add(icon_label("Mark", "check", 0, 0, 34, INK, w=64, h=64))
        # A gold bar under the chosen one's name: it stands out before any choice is made too, while the
        # choices are still all grey.
        chosen_bar = Node("ChosenBar", rect(0, 40, 220, 12), image(GOLD, 6, raycast=False), active=False)
        choice.add(badge, chosen_bar)
        choices.append(choice)
    choice_btn, choice_tilt, choice_wheel = choices
    control_frame.add(choice_btn, choice_tilt, choice_wheel)
    tilt_note = label("TiltNote", "no tilt sensor: keyboard or gamepad steer", 0, -42, 1000, 44, 30, MUTED, active=False)
    control_frame.add(tilt_note)
    control_frame.components.append(component("SchemeChoices", choices=choices, tiltNote=tilt_note, chosenColor=GOLD,
                                              otherColor=PANEL_LIGHT))
    control_frame.add(label("SoundTitle", "SOUND", -250, 22, 400, 50, 38, MUTED),
                      label("MusicTitle", "MUSIC", 250, 22, 400, 50, 38, MUTED))
    sound_on = button("SoundOn", "EFFECTS OFF", -250, 102, 420, 96, RED, [on_controls("soundOnBtn")], size=38)
    sound_off = button("SoundOff", "EFFECTS ON", -250, 102, 420, 96, GREEN, [on_controls("soundOffBtn")], size=38)
    music_on = button("MusicOn", "MUSIC OFF", 250, 102, 420, 96, RED, [on_controls("musicOnBtn")], size=38)
    music_off = button("MusicOff", "MUSIC ON", 250, 102, 420, 96, GREEN, [on_controls("musicOffBtn")], size=38)
    control_frame.add(sound_on, sound_off, music_on, music_off)
    # The ghost of the best run, kept in the save store.
    control_frame.add(label("GhostsTitle", "GHOST OF THE BEST RUN", 0, 175, 800, 60, 40, MUTED))
    ghosts_on = button("GhostsOn", "GHOST OFF", 0, 255, 420, 90, RED, [on_controls("ghostsOnBtn")], size=38)
    ghosts_off = button("GhostsOff", "GHOST ON", 0, 255, 420, 90, GREEN, [on_controls("ghostsOffBtn")], size=38)
    control_frame.add(ghosts_on, ghosts_off)
    control_frame.components.insert(0, component(
        "Controls", btn=choice_btn, tilt=choice_tilt, steering=choice_wheel, soundOn=sound_on, soundOff=sound_off,
        musicOn=music_on, musicOff=music_off, ghostsOn=ghosts_on, ghostsOff=ghosts_off, guiSound=control_frame))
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
