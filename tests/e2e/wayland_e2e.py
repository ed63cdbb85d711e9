#!/usr/bin/python3
"""The real lunoris binary as a native Wayland client of weston (QT_QPA_PLATFORM=wayland, no
DISPLAY in its environment).

Two ways of running weston:
- headless (--backend=headless-backend.so): no display at all. Debian's weston 10 gives that
  backend no seat, so no client there gets a key, a click or a clipboard (a Wayland clipboard
  belongs to a seat), and wtype finds no virtual-keyboard protocol in weston. The scenario proves
  what needs no input: the program starts, shows its window, plays its clip. Screenshots come
  from weston's screenshooter (weston --debug).
- nested (--backend=x11-backend.so): weston's output is a window on Xvfb and its seat is fed by
  the keys and clicks that xdotool sends to that window, as a desktop's keyboard feeds a
  compositor. The program is as much a Wayland client as under the headless backend; the keys,
  the clipboard (wl-paste), the dialogs, the window's size and the exit are driven here.

The program's windows are followed through its own protocol log (WAYLAND_DEBUG=client): every
xdg_toplevel it makes, with its title, and every one it destroys.

Usage: wayland_e2e.py SCENARIO
"""

import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
import e2e_driver as e2e  # noqa: E402
from e2e_driver import Failure, log, poll, require, require_equal  # noqa: E402

SKIP = 77
DIALOG_TIMEOUT = 30.0
SILVER = (192, 192, 192)
SCREEN = (1280, 1024)
WESTON_INI = """[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff203040
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[input-method]
path=
"""
MAIN_TITLE_START = e2e.TITLE + "    "
FONT_DIALOG = "Выбор шрифта"
ABOUT_BOX = "О создателе"
PRINT_DIALOG = "Печать"
# A menu of the bar (its place from the window's left edge) and the keys from there: the about
# box from "Справка"; the text font and the text colour from "Файл", through "Установки".
ABOUT_MENU = (165, ("Down", "Return"))
TEXT_FONT_MENU = (20, e2e.TEXT_FONT_KEYS)
TEXT_COLOUR_MENU = (20, ("Right", "Down", "Down", "Right", "Return"))


class WaylandSession(e2e.Session):
    def __init__(self, nested, **kwargs):
        super().__init__(e2e.LEAP_DAY, **kwargs)
        self.nested = nested
        self.socket = "lunoris-e2e"
        self.shots = self.root / "shots"
        self.shots.mkdir()

    # weston and the program.

    def start_x_server(self):
        if self.nested:
            super().start_x_server()
            return
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY")}
        self.env["TZ"] = "UTC"
        runtime = self.root / "xdg"
        runtime.mkdir(mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = str(runtime)

    def start_window_manager(self):
        (self.root / "weston.ini").write_text(WESTON_INI)
        backend = ["--backend=x11-backend.so"] if self.nested else [
            "--backend=headless-backend.so", "--debug"]
        with open(self.root / "weston.log", "wb") as wlog:
            self.window_manager = subprocess.Popen(
                ["weston", *backend, "--use-pixman", f"--socket={self.socket}",
                 f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                 f"--config={self.root / 'weston.ini'}"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=wlog, stderr=subprocess.STDOUT,
                start_new_session=True)
        socket = Path(self.env["XDG_RUNTIME_DIR"]) / self.socket

        def ready():
            require(self.window_manager.poll() is None, "weston ended")
            return socket.exists()
        poll("weston", ready)
        time.sleep(0.5)  # the desktop shell's own client binds after the socket is there
        if self.nested:
            # weston's nested seat drops the first pointer motion the X server reports and then
            # follows the X pointer; moved over the empty desktop first, it tracks the pointer
            # before any click reaches the program's window.
            require(self.x("xdotool", "mousemove", "4", "4", "sleep", "0.2", "mousemove", "8", "8")
                    is not None, "xdotool mousemove")
        log(f"weston ({'nested in Xvfb' if self.nested else 'headless'}) on {socket}")

    def start_program(self):
        year, month, day = self.today
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                   WAYLAND_DEBUG="client")
        if "ASAN_OPTIONS" in env:
            # Qt's Wayland plugin leaves its last clipboard offers (with the copied texts) and
            # its keyboard state behind at exit, reached only through its own objects, which no
            # suppression can name (their stacks stop in Qt Core). Memory errors are still
            # caught; the program's own leaks are looked for in the X11 and offscreen runs.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        env["LD_PRELOAD"] = str(e2e.FAKETIME_LIBRARY)
        env["FAKETIME"] = f"@{year:04}-{month:02}-{day:02} 12:00:00"
        with open(self.root / "program.log", "wb") as plog:
            self.program = subprocess.Popen(
                [str(e2e.BINARY)], cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                stdout=plog, stderr=subprocess.STDOUT, start_new_session=True)

    def wayland(self, *args, timeout=e2e.STEP_TIMEOUT):
        """Runs a Wayland client tool on this compositor; its output, or None when it fails."""
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = self.socket
        try:
            result = subprocess.run(args, env=env, cwd=self.shots, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout if result.returncode == 0 else None

    def print_logs(self):
        super().print_logs()
        path = self.root / "weston.log"
        if path.exists():
            log("--- weston.log:\n" + "\n".join(path.read_text(errors="replace")
                                                .splitlines()[-30:]))

    # The program's windows, as its protocol log tells them.

    def toplevels(self):
        """The program's live toplevel windows: id -> title."""
        live = {}
        text = (self.root / "program.log").read_text(errors="replace")
        for match in re.finditer(
                r'-> xdg_toplevel@(\d+)\.(set_title\("((?:[^"\\]|\\.)*)"\)|destroy\(\))', text):
            if match.group(2) == "destroy()":
                live.pop(match.group(1), None)
            else:
                live[match.group(1)] = match.group(3)
        return live

    def wait_toplevel(self, title):
        def probe():
            self.require_running()
            return [i for i, t in self.toplevels().items() if t == title]
        # A dialog's first opening reads the font list and more: slow in a sanitizer build.
        found = poll(f"a window {title!r}", probe, timeout=DIALOG_TIMEOUT)[0]
        log(f"window {title!r} (xdg_toplevel@{found})")
        return found

    def wait_toplevel_gone(self, title):
        poll(f"the window {title!r} to close",
             lambda: title not in self.toplevels().values())

    def require_main_window(self):
        titles = list(self.toplevels().values())
        require(any(t.startswith(MAIN_TITLE_START) for t in titles),
                f"no main window among {titles}")

    # The screen.

    def grab(self, box):
        if self.nested:
            return super().grab(box)
        from PIL import Image
        for old in self.shots.glob("*.png"):
            old.unlink()
        require(self.wayland("weston-screenshooter") is not None, "weston-screenshooter failed")
        shot = next(self.shots.glob("*.png"))
        return Image.open(shot).convert("RGB").crop(box)

    def view_box(self):
        """The horoscope view's silver area on the screen (left, top, right, bottom), or None."""
        import numpy
        image = numpy.asarray(self.grab((0, 0) + SCREEN), dtype=numpy.int16)
        silver = numpy.all(image == SILVER, axis=2)
        rows = numpy.where(silver.sum(axis=1) > 300)[0]
        columns = numpy.where(silver.sum(axis=0) > 200)[0]
        if not len(rows) or not len(columns):
            return None
        return (int(columns.min()), int(rows.min()), int(columns.max()) + 1, int(rows.max()) + 1)

    def wait_view(self):
        def probe():
            self.require_running()
            return self.view_box()
        box = poll("the horoscope view on the screen", probe, timeout=20)
        log(f"the view is at {box}")
        self.first_view = box
        return box

    def origin(self):
        """Where the window's central area began on the screen: the view's silver area begins
        177, 54 inside it (its place 175, 52 and its frame). Taken from the first view, before
        a copy highlighted its text."""
        left, top, _, _ = self.first_view
        return left - 177, top - 54

    # Keys and the clipboard (nested only).

    def activate(self):
        """Clicks the empty end of the menu bar, where the window takes the keyboard if it has
        not got it, and waits until the program has taken it."""
        x, y = self.origin()
        self.click(x + 600, y - 10)
        self.wait_keyboard()

    def keyboard(self):
        """The program's protocol log, and how often the window lost the keyboard."""
        text = (self.root / "program.log").read_text(errors="replace")
        return text, len(re.findall(r"\] wl_keyboard@\d+\.leave\(", text))

    def keyboard_state(self, leaves=0):
        """"active" when the window has the keyboard (after losing it at least leaves times)
        and the program has taken it; "inactive" when the program has settled but Qt left the
        window inactive; "waiting" before that.

        Qt makes the window active only when a round trip to the compositor, asked for as the
        focus came, is answered. When the answer to the round trip asked for as the focus went
        comes between the two, Qt 6.4 queues the deactivation, compares the window with the
        still active one, and leaves the window inactive although it has the keyboard: the
        window's shortcuts are then dead (Ctrl+C copies the date picker's selected day) until
        the focus moves again. The program's text input, which Qt turns on for the date picker
        only in an active window, tells the two apart."""
        text, left = self.keyboard()
        if left < leaves:
            return "waiting"
        focus = [(m.start(), m.group(1)) for m in
                 re.finditer(r"\] wl_keyboard@\d+\.(enter|leave)\(", text)]
        if not focus or focus[-1][1] != "enter":
            return "waiting"
        pending = set()
        answered = False
        for match in re.finditer(r"-> wl_display@1\.sync\(new id wl_callback@(\d+)\)|"
                                 r"\] wl_callback@(\d+)\.done\(", text):
            if match.group(1):
                pending.add(match.group(1))
            elif match.group(2) in pending:
                pending.discard(match.group(2))
                answered = answered or match.start() > focus[-1][0]
        if not answered:
            return "waiting"
        inputs = re.findall(r"-> zwp_text_input_v1@\d+\.(activate|deactivate)\(", text)
        return "active" if inputs and inputs[-1] == "activate" else "inactive"

    def wait_keyboard(self, leaves=0):
        """Waits until the program has taken the keyboard; where Qt left the window inactive,
        moves the focus away and back (wl-paste takes it for a moment), as a user would click
        elsewhere and back."""
        for attempt in range(4):
            states = []

            def settled():
                states[:] = [self.keyboard_state(leaves)]
                return states[0] == "active"
            try:
                poll("the window to take the keyboard", settled, timeout=3 if states else 10)
                return
            except Failure:
                if not states or states[0] != "inactive":
                    raise
            log("Qt left the window inactive with the keyboard; the focus moves away and back")
            _, leaves = self.keyboard()
            self.wayland("wl-paste", "--no-newline")
            leaves += 1
        raise Failure("the window stays inactive with the keyboard")

    def clipboard(self):
        """The clipboard's text, read with wl-paste. wl-paste takes the keyboard to read (weston
        has no clipboard-manager protocol) and the compositor gives it back as wl-paste ends:
        this waits until the program has it again."""
        _, leaves = self.keyboard()
        text = self.wayland("wl-paste", "--no-newline")
        self.wait_keyboard(leaves + 1)
        return None if text is None else text.decode("utf-8")

    def selections(self):
        """How often the program has offered the clipboard a text (its protocol log)."""
        text = (self.root / "program.log").read_text(errors="replace")
        return len(re.findall(r"-> wl_data_device@\d+\.set_selection\(wl_data_source", text))

    def copy(self, *keys, expected=None):
        """Presses keys and Ctrl+C in the window, waits until the program has offered the
        clipboard a text and returns what wl-paste reads there (once it reads expected, when
        given: the offer may still be on its way to the compositor)."""
        before = self.selections()
        self.activate()
        self.keys(*keys, "ctrl+c")
        what = " ".join(keys) or "no key"

        def offered():
            self.require_running()
            return self.selections() > before
        poll(f"the program to copy after {what}", offered)
        last = []

        def read():
            last[:] = [self.clipboard()]
            return last[0] if last[0] and expected in (None, last[0]) else None
        try:
            text = poll(f"the clipboard after {what}", read)
        except Failure:
            log(f"the clipboard holds {str(last[0])[:200]!r}")
            require_equal(last[0], expected, f"the clipboard after {what}")
        log(f"clipboard after {what}: {len(text.splitlines())} lines")
        return text

    def copy_text(self, *keys, expected):
        self.copy(*keys, expected=expected)

    def menu(self, place, keys):
        """Opens a menu of the bar with a click and, once the program has opened it (a popup
        grabbing the seat), walks it with keys."""
        def popups():
            text = (self.root / "program.log").read_text(errors="replace")
            return len(re.findall(r"-> xdg_popup@\d+\.grab\(", text))
        before = popups()
        x, y = self.origin()
        self.click(x + place, y - 10)
        poll("the menu to open", lambda: popups() > before, timeout=DIALOG_TIMEOUT)
        for key in keys:
            if key != "Right":
                self.keys(key)
                continue
            # Right opens the next menu or a submenu. weston lets a popup grab the keyboard only
            # with the serial of the seat's latest key event, so the key is held until the
            # program has asked for the new popup (a slow program would otherwise ask after
            # the release, and weston would close the popup at once).
            before = popups()
            require(self.x("xdotool", "keydown", key) is not None, "xdotool keydown")
            try:
                poll("the next menu to open", lambda: popups() > before, timeout=DIALOG_TIMEOUT)
            finally:
                self.x("xdotool", "keyup", key)


# Scenarios.

def clip_plays(s, view):
    """The corner of the window shows the shipped clip's frames, exactly, moving on."""
    import numpy
    frames = e2e.clip_frames(e2e.SOURCE_DIR / "data/Divezuro.avi")
    width, height = frames[0].size
    pictures = numpy.stack([numpy.asarray(f, dtype=numpy.int16) for f in frames])
    left, top = view[0] - 177, view[1] - 54
    box = (left - 8, top - 8, left + width + 16, top + height + 16)

    def frame_in(region):
        worst = numpy.abs(pictures - region).reshape(len(frames), -1).max(axis=1)
        return int(worst.argmin()) if worst.min() == 0 else None

    def located():
        # Each place is first tried on the frames' middle row alone.
        shot = numpy.asarray(s.grab(box), dtype=numpy.int16)
        middle = height // 2
        for y in range(shot.shape[0] - height + 1):
            for x in range(shot.shape[1] - width + 1):
                row = shot[y + middle, x:x + width]
                if numpy.abs(pictures[:, middle] - row).reshape(len(frames), -1) \
                        .max(axis=1).min() == 0 and \
                        frame_in(shot[y:y + height, x:x + width]) is not None:
                    return x, y
        return None
    x, y = poll("a frame of the clip in the window's corner", located)

    seen = []
    for _ in range(12):
        shot = numpy.asarray(s.grab(box), dtype=numpy.int16)[y:y + height, x:x + width]
        index = frame_in(shot)
        require(index is not None, "the corner shows no frame of the clip")
        seen.append(index)
        time.sleep(0.1)
    log(f"clip frames seen: {seen}")
    # A screenshot from weston takes long enough for the clip to move on by many frames, so
    # only that it moves on is checked here (the order is, under X11).
    require(len(set(seen)) >= 3, f"the corner shows too few frames of the clip: {seen}")


def wayland_headless_start():
    with WaylandSession(nested=False) as s:
        view = s.wait_view()
        s.require_main_window()
        s.screenshot("headless")
        clip_plays(s, view)
        protocol = (s.root / "program.log").read_text(errors="replace")
        require("xdg_wm_base" in protocol, "the program is no Wayland client")
        s.require_running()


def wayland_keys_and_dialogs():
    texts = [e2e.shipped_text(f) for f in e2e.TEXTS_29_FEBRUARY_2024]
    blocks = [e2e.horoscope_block(t) for t in texts]
    with WaylandSession(nested=True) as s:
        s.wait_view()
        s.require_main_window()
        start = s.copy()
        e2e.check_block(start, s.today)

        # F1-F5 show one horoscope each, F6 the report, F7-F11 mark and unmark, F12 adds all.
        for key, text in zip(("F1", "F2", "F3", "F4", "F5"), texts):
            s.copy_text(key, expected=text)
        s.copy_text("F6", expected=start)
        for count, key in enumerate(("F7", "F8", "F9", "F10", "F11"), 1):
            s.copy_text(key, expected=start + "".join(blocks[:count]))
        for count, key in enumerate(("F7", "F8", "F9", "F10", "F11"), 1):
            s.copy_text(key, expected=start + "".join(blocks[count:]))
        s.copy_text("F12", expected=start + "".join(blocks))

        # Each dialog opens as a window of its own and closes from the keyboard (the about box
        # has no cancel: its button closes it).
        for menu, title, close in ((ABOUT_MENU, ABOUT_BOX, "Return"),
                                   (TEXT_FONT_MENU, FONT_DIALOG, "Escape"),
                                   (TEXT_COLOUR_MENU, None, "Escape"),
                                   (None, PRINT_DIALOG, "Escape")):
            before = set(s.toplevels())
            s.activate()
            if menu is None:
                s.keys("ctrl+p")
            else:
                s.menu(*menu)
            if title is None:
                opened = poll("the colour dialog", lambda: set(s.toplevels()) - before,
                              timeout=DIALOG_TIMEOUT)
                title = s.toplevels()[next(iter(opened))]
            s.wait_toplevel(title)
            time.sleep(0.5)
            s.screenshot(f"dialog {title}")
            s.keys(close)
            s.wait_toplevel_gone(title)
            s.require_running()
            s.require_main_window()

        # Escape ends the program, and the settings are written as it closes.
        (s.folder / "basa/Save.Bmp").unlink()
        s.activate()
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")
        require_equal((s.folder / "basa/Save.Bmp").read_bytes(), e2e.DEFAULT_SETTINGS,
                      "basa/Save.Bmp")


def wayland_window_size():
    """The compositor sizes the window: maximised, the view fills it; restored, the view is at
    its design size; dragged larger, the view grows with the window; the window never gets
    smaller than its design size."""
    with WaylandSession(nested=True) as s:
        design = s.wait_view()
        width, height = design[2] - design[0], design[3] - design[1]
        s.activate()

        def view_when(test, what):
            def probe():
                s.require_running()
                box = s.view_box()
                return box if box and test(box) else None
            box = poll(what, probe)
            log(f"{what}: view {box}")
            return box

        s.keys("super+shift+m")  # weston's key for maximise
        full = view_when(lambda b: b[2] >= SCREEN[0] - 40, "the maximised window")
        require(full[3] >= SCREEN[1] - 40, f"the maximised view ends at {full[3]}")
        s.screenshot("maximised")
        s.keys("super+shift+m")
        view_when(lambda b: (b[2] - b[0], b[3] - b[1]) == (width, height), "the restored window")

        # weston resizes with Super+Shift and a drag, from the quarter of the window grabbed.
        def drag(dx, dy):
            left, top, right, bottom = s.view_box()
            x, y = right - 40, bottom - 40
            require(s.x("xdotool", "mousemove", str(x), str(y), "keydown", "super",
                        "keydown", "shift", "mousedown", "1", "mousemove", str(x + dx // 2),
                        str(y + dy // 2), "sleep", "0.2", "mousemove", str(x + dx), str(y + dy),
                        "sleep", "0.3", "mouseup", "1", "keyup", "shift", "keyup", "super")
                    is not None, "xdotool drag")
        drag(150, 100)
        grown = view_when(lambda b: b[2] - b[0] > width + 100, "the window dragged larger")
        require(abs((grown[2] - grown[0]) - (width + 150)) <= 4 and
                abs((grown[3] - grown[1]) - (height + 100)) <= 4,
                f"the view grew to {grown}, not with the window (+150, +100)")
        s.screenshot("dragged larger")
        drag(-400, -300)
        view_when(lambda b: (b[2] - b[0], b[3] - b[1]) == (width, height),
                  "the window dragged smaller, back at its design size")
        s.screenshot("dragged smaller")
        s.require_running()


SCENARIOS = {
    "wayland_headless_start": wayland_headless_start,
    "wayland_keys_and_dialogs": wayland_keys_and_dialogs,
    "wayland_window_size": wayland_window_size,
}


def main(argv):
    if len(argv) != 2 or argv[1] not in SCENARIOS:
        print(f"usage: {argv[0]} {{{'|'.join(SCENARIOS)}}}", file=sys.stderr)
        return 2
    plugin = Path("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so")
    if not shutil.which("weston") or not shutil.which("wl-paste") or not plugin.exists():
        log("weston, wl-clipboard or qt6-wayland is not installed (scripts/setup installs them)")
        return 1 if os.environ.get("CI") == "true" else SKIP
    log(f"scenario {argv[1]}, program {e2e.BINARY}")
    try:
        require(e2e.BINARY.is_file(), f"no program at {e2e.BINARY}")
        require(e2e.FAKETIME_LIBRARY is not None, "libfaketime is not installed")
        SCENARIOS[argv[1]]()
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
