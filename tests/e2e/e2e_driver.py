#!/usr/bin/python3
"""End-to-end scenarios of the real lunoris binary.

Every scenario gets its own Xvfb with a window manager (openbox), its own copy of data/ as the
current directory and a faked "today" (faketime). Keys and the mouse go to the program through the
X server (xdotool); results come back through the real clipboard (xclip), screenshots (Pillow) and
the files the program leaves behind.

The program keeps CR LF inside its report; the text view turns line ends into LF, so on Linux
the clipboard holds LF line ends only and the expected texts here are built with LF.

Usage: e2e_driver.py SCENARIO   (LUNORIS_BINARY, LUNORIS_SOURCE_DIR name the program and the
source tree; without them the default build folder of the tree is used.)
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import difflib
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("LUNORIS_SOURCE_DIR") or Path(__file__).resolve().parent / "../..")
BINARY = Path(os.environ.get("LUNORIS_BINARY") or SOURCE_DIR / "build/src/lunoris")
FAKETIME_LIBRARY = next(Path("/usr/lib").glob("*/faketime/libfaketime.so.1"), None)

TITLE = "ЛУНОРИС"  # the message boxes carry exactly this title, the main window starts with it
SEPARATOR = "-" * 68
MONTHS = ("января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа",
          "сентября", "октября", "ноября", "декабря")
# The lines under the date line of the characteristic block, each followed by its value.
BLOCK_LABELS = (
    "по восточному гороскопу- Год:  ",
    "по зодиакальному гороскопу- Созвездие:  ",
    "по гороскопу друидов- Дерево:  ",
    "по цветочному гороскопу- Цветок:  ",
    "правящая планета :  ",
    "камни :  ",
    "счастливое число :  ",
    "цвета :  ",
    "металл :  ",
)
DEFAULT_SETTINGS = (b"0 1 -16777208 12632256 8388608 14 0 14 0 Times New Roman\r\n"
                    b"1 Times New Roman\r\n")
# The shipped texts for 29 February 2024, in the order the report adds them.
TEXTS_29_FEBRUARY_2024 = ("japan/dragon.txt", "China/dragon.txt", "Zodiac/Pisces.txt",
                          "Druid/pine.txt", "Floral/mimosa.txt")
LEAP_DAY = (2024, 2, 29)

STEP_TIMEOUT = 10.0  # seconds any single wait may take before the scenario fails


class Failure(Exception):
    pass


def poll(what, probe, timeout=STEP_TIMEOUT):
    """Calls probe until it returns something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.05)


def require(condition, message):
    if not condition:
        raise Failure(message)


def require_equal(actual, expected, what):
    if actual == expected:
        return
    if isinstance(actual, str) and isinstance(expected, str):
        diff = difflib.unified_diff(expected.split("\n"), actual.split("\n"), "expected",
                                    "actual", lineterm="", n=2)
        raise Failure(f"{what} differs:\n" + "\n".join(list(diff)[:60]))
    raise Failure(f"{what} differs:\n  expected {expected!r}\n  actual   {actual!r}")


def log(message):
    print(message, flush=True)


class Session:
    """One Xvfb with its window manager, one copy of the data folder and one run of the program.

    settings: the bytes of basa/Save.Bmp to start with; texts: {relative path under basa/: bytes}
    written over the shipped ones; screen: the X screen's size; environment: variables for the
    program; accessibility: a private session bus, on which the program's accessibility tree
    can be read (accessible())."""

    def __init__(self, today, with_basa=True, settings=None, texts=None, screen=(1280, 1024),
                 environment=None, accessibility=False):
        self.today = today
        self.screen = screen
        self.environment = dict(environment or {})
        self.accessibility = accessibility
        self.session_bus = None
        self.root = Path(tempfile.mkdtemp(prefix="lunoris-e2e-"))
        self.folder = self.root / "run"
        shutil.copytree(SOURCE_DIR / "data", self.folder,
                        ignore=None if with_basa else shutil.ignore_patterns("basa"))
        if settings is not None:
            (self.folder / "basa/Save.Bmp").write_bytes(settings)
        for relative, content in (texts or {}).items():
            (self.folder / "basa" / relative).write_bytes(content)
        self.files_before = self.listing()
        self.xvfb = None
        self.window_manager = None
        self.program = None
        self.clipboard_server = None

    def __enter__(self):
        try:
            self.start_x_server()
            self.start_window_manager()
            if self.accessibility:
                self.start_session_bus()
            self.start_program()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in (self.program, self.clipboard_server, self.window_manager,
                        self.session_bus):
            if process is not None and process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        if exc and exc[0] is not None:
            self.print_logs()
        if os.environ.get("LUNORIS_E2E_SHOTS"):  # a folder to keep the screenshots in
            for shot in self.root.glob("*.png"):
                shutil.copy(shot, Path(os.environ["LUNORIS_E2E_SHOTS"]) / shot.name)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def print_logs(self):
        for name in ("program.log", "xvfb.log", "openbox.log"):
            path = self.root / name
            if path.exists() and path.stat().st_size:
                log(f"--- {name}:\n" + path.read_text(errors="replace").rstrip())

    # The X server and the program.

    def start_x_server(self):
        # Xvfb picks a free display itself and names it on the pipe once it accepts clients.
        reader, writer = os.pipe()
        with open(self.root / "xvfb.log", "wb") as xlog:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-nolisten", "tcp", "-noreset", "-screen", "0",
                 f"{self.screen[0]}x{self.screen[1]}x24"],
                pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=xlog, stderr=xlog)
        os.close(writer)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        with os.fdopen(reader, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([pipe], [], [], max(left, 0))
                chunk = pipe.read(16) if ready else b""
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env["TZ"] = "UTC"
        runtime = self.root / "xdg"
        runtime.mkdir(mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = str(runtime)
        log(f"Xvfb on {self.env['DISPLAY']}, folder {self.folder}")

    def start_window_manager(self):
        # openbox runs its --startup command once it manages the screen; a window mapped before
        # that (openbox names itself on the root window earlier) can stay unmanaged and unmapped.
        ready = self.root / "openbox-ready"
        with open(self.root / "openbox.log", "wb") as wlog:
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", f"touch {ready}"], env=self.env,
                stdin=subprocess.DEVNULL, stdout=wlog, stderr=subprocess.STDOUT,
                start_new_session=True)
        # A loaded machine (the suite runs two at a time) may take a while to start it.
        poll("the window manager", ready.exists, timeout=3 * STEP_TIMEOUT)

    def start_session_bus(self):
        """A session bus of this session's own; the accessibility bus is started on it when the
        program asks for it."""
        reader, writer = os.pipe()
        self.session_bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--print-address={writer}"],
            pass_fds=(writer,), env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(writer)
        with os.fdopen(reader, "rb") as pipe:
            address = pipe.readline().decode().strip()
        require(address, "the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def start_program(self):
        year, month, day = self.today
        # libfaketime is preloaded directly: the faketime wrapper keys a named semaphore by its
        # process id, and one left by a killed run makes a later run with that id fail.
        env = dict(self.env)
        env.update(self.environment)
        env["LD_PRELOAD"] = ":".join(filter(None, [str(FAKETIME_LIBRARY), env.get("LD_PRELOAD")]))
        env["FAKETIME"] = f"@{year:04}-{month:02}-{day:02} 12:00:00"
        with open(self.root / "program.log", "wb") as plog:
            self.program = subprocess.Popen(
                [str(BINARY)],
                cwd=self.folder, env=env, stdin=subprocess.DEVNULL, stdout=plog,
                stderr=subprocess.STDOUT, start_new_session=True)

    def x(self, *args):
        """Runs an X tool on this session's display; None when it fails."""
        try:
            result = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout if result.returncode == 0 else None

    def require_running(self):
        code = self.program.poll()
        require(code is None, f"the program ended unexpectedly (exit status {code})")

    def wait_exit(self):
        try:
            code = self.program.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end; windows shown: {self.windows()}")
        log(f"program ended with status {code}")
        return code

    # Windows and keys.

    def windows(self):
        """The visible windows of the program: id -> title."""
        found = {}
        for wid in (self.x("xdotool", "search", "--onlyvisible", "--name", TITLE) or b"").split():
            name = self.x("xdotool", "getwindowname", wid)
            if name is not None:
                found[wid.decode()] = name.decode().rstrip("\n")
        return found

    def message_boxes(self):
        return [wid for wid, name in self.windows().items() if name == TITLE]

    def main_windows(self):
        return [wid for wid, name in self.windows().items()
                if name.startswith(TITLE) and name != TITLE]

    def wait_main_window(self):
        def probe():
            self.require_running()
            return self.main_windows()
        try:
            wid = poll("the main window", probe)[0]
        except Failure:
            tree = (self.x("xwininfo", "-root", "-tree") or b"").decode(errors="replace")
            log("windows on the display:\n" + "\n".join(tree.splitlines()[:40]))
            raise
        log(f"main window {wid}: {self.windows()[wid]!r}")
        return wid

    def wait_message_box(self):
        def probe():
            self.require_running()
            return self.message_boxes()
        boxes = poll("a message box", probe)
        require(len(boxes) == 1, f"one message box expected, shown: {boxes}")
        log(f"message box {boxes[0]}")
        return boxes[0]

    def wait_gone(self, wid):
        poll(f"window {wid} to close", lambda: wid not in self.windows())

    def focus(self, wid):
        require(self.x("xdotool", "windowactivate", "--sync", wid) is not None,
                f"window {wid} did not take the focus")

    def wait_window(self, title):
        """A visible window of the program with exactly this title."""
        def probe():
            self.require_running()
            return [wid for wid, name in self.windows_named(title).items()]
        wid = poll(f"a window {title!r}", probe)[0]
        log(f"window {wid}: {title!r}")
        return wid

    def windows_named(self, title):
        found = {}
        for wid in (self.x("xdotool", "search", "--onlyvisible", "--name", title) or b"").split():
            name = self.x("xdotool", "getwindowname", wid)
            if name is not None and name.decode().rstrip("\n") == title:
                found[wid.decode()] = title
        return found

    def geometry(self, wid):
        """The window's client area on the screen: x, y, width, height."""
        info = (self.x("xwininfo", "-id", wid) or b"").decode()
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                              "Width", "Height"))

    def popup_over(self, box, main):
        """The screen box of a visible window of the program other than main (a menu, say)
        that overlaps box (left, top, right, bottom), or None."""
        found = (self.x("xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid))
                 or b"").split()
        for wid in found:
            if wid.decode() == main:
                continue
            x, y, w, h = self.geometry(wid.decode())
            if x < box[2] and box[0] < x + w and y < box[3] and box[1] < y + h:
                return (x, y, x + w, y + h)
        return None

    def frame(self, wid):
        """The window manager's frame around the window: x, y, width, height."""
        tree = (self.x("xwininfo", "-children", "-id", wid) or b"").decode()
        parent = next(line.split()[3] for line in tree.splitlines()
                      if line.strip().startswith("Parent window id"))
        return self.geometry(parent)

    def click(self, x, y, button=1, repeat=1):
        log(f"click {button} at {x},{y}" + (f" x{repeat}" if repeat > 1 else ""))
        # No --sync: it waits for the pointer to move, for ever when it is already there.
        require(self.x("xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click",
                       "--repeat", str(repeat), "--delay", "120", str(button)) is not None,
                "xdotool click")

    def drag(self, start, end):
        log(f"drag from {start} to {end}")
        (x0, y0), (x1, y1) = start, end
        steps = [(x0 + (x1 - x0) * i // 4, y0 + (y1 - y0) * i // 4) for i in range(1, 5)]
        args = ["xdotool", "mousemove", str(x0), str(y0), "sleep", "0.1", "mousedown", "1"]
        for x, y in steps:
            args += ["mousemove", str(x), str(y), "sleep", "0.1"]
        require(self.x(*args, "mouseup", "1") is not None, "xdotool drag")

    def menu(self, main, *path):
        """Opens main window menu path[0] (by its place in the bar) and walks the keys given."""
        x, y, _, _ = self.geometry(main)
        self.click(x + 20, y + 8)  # the first menu of the bar
        self.keys(*path)

    def grab(self, box):
        """The screen's pixels in box (left, top, right, bottom) as an RGB picture."""
        from PIL import ImageGrab
        return ImageGrab.grab(bbox=box, xdisplay=self.env["DISPLAY"]).convert("RGB")

    def screenshot(self, name):
        """The whole screen as an RGB picture, also kept as name.png beside the scenario's logs."""
        image = self.grab((0, 0) + tuple(self.screen))
        image.save(self.root / f"{name}.png")
        return image

    # What the window manager says of a window, and what the program pays.

    def atoms(self, wid, name):
        """The values of a window property (of the root window for wid None), as strings."""
        args = ["xprop", "-notype"] + (["-root"] if wid is None else ["-id", wid]) + [name]
        text = (self.x(*args) or b"").decode()
        _, _, values = text.partition("=")
        return [v.strip() for v in values.split(",") if v.strip()]

    def frame_extents(self, wid):
        """The frame the window manager draws around the window: left, right, top, bottom."""
        values = self.atoms(wid, "_NET_FRAME_EXTENTS")
        require(len(values) == 4, f"no _NET_FRAME_EXTENTS on {wid}: {values}")
        return tuple(int(v) for v in values)

    def outer(self, wid):
        """The window with its frame, from the frame extents: left, top, width, height."""
        x, y, width, height = self.geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return x - left, y - top, width + left + right, height + top + bottom

    def work_area(self):
        values = [int(v) for v in self.atoms(None, "_NET_WORKAREA")[:4]]
        require(len(values) == 4, "no _NET_WORKAREA on the root window")
        return tuple(values)

    def peak_memory(self):
        """The program's peak resident memory so far, in kB."""
        for line in Path(f"/proc/{self.program.pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        raise Failure("no VmHWM for the program")

    def sizes_seen(self, wid):
        """Records every size the window is given (its ConfigureNotify events) until stopped."""
        return SizeWatch(self.env["DISPLAY"], int(wid))

    def accessible(self, name):
        """The names of the children of the first node of the program's accessibility tree that
        bears name (a list's rows, say), or None."""
        import dbus
        session = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
            dbus_interface="org.a11y.Bus")
        bus = dbus.bus.BusConnection(address)
        accessible = "org.a11y.atspi.Accessible"

        def node(reference):
            return bus.get_object(str(reference[0]), str(reference[1]))

        def label(obj):
            return str(obj.Get(accessible, "Name", dbus_interface=dbus.PROPERTIES_IFACE))

        def children(obj):
            return [node(r) for r in obj.GetChildren(dbus_interface=accessible)]

        registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        pending = [app for app in children(registry) if label(app) == "lunoris"]
        while pending:
            obj = pending.pop(0)
            if label(obj) == name:
                return [label(child) for child in children(obj)]
            pending.extend(children(obj))
        return None

    def popups(self):
        """The windows shown on the root window: the frames of the windows, and the window
        manager's own menus."""
        from Xlib import X, display as xdisplay, error
        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            shown = set()
            for child in connection.screen().root.query_tree().children:
                try:
                    if child.get_attributes().map_state == X.IsViewable:
                        shown.add(child.id)
                except error.BadWindow:  # gone meanwhile
                    pass
            return shown
        finally:
            connection.close()

    def window_menu_resize(self):
        """Opens the window manager's window menu (Alt+Space) and chooses its Resize, by keys."""
        before = self.popups()
        self.keys("alt+space")
        poll("the window menu", lambda: self.popups() - before)
        self.keys("z")  # openbox's "Resi_ze"
        poll("the window menu to close", lambda: not (self.popups() - before))
        time.sleep(0.2)

    def move_resize(self, wid, direction):
        """Asks the window manager, as another program may, to move or resize the window
        (_NET_WM_MOVERESIZE; direction 9 is a resize by the keyboard)."""
        from Xlib import X, display as xdisplay, protocol
        connection = xdisplay.Display(self.env["DISPLAY"])
        window = connection.create_resource_object("window", int(wid))
        message = protocol.event.ClientMessage(
            window=window, client_type=connection.intern_atom("_NET_WM_MOVERESIZE"),
            data=(32, [0, 0, direction, 1, 1]))
        connection.screen().root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        connection.sync()
        connection.close()

    def keys(self, *names):
        log("keys: " + " ".join(names))
        require(self.x("xdotool", "key", *names) is not None, f"xdotool could not press {names}")

    # The clipboard.

    def clipboard(self):
        text = self.x("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING")
        return None if text is None else text.decode("utf-8")

    def own_clipboard(self, marker):
        """Puts marker on the clipboard, so that a copy by the program shows as a change."""
        if self.clipboard_server is not None and self.clipboard_server.poll() is None:
            os.killpg(self.clipboard_server.pid, signal.SIGKILL)
            self.clipboard_server.wait()
        # -quiet keeps xclip in the foreground until the program takes the clipboard over.
        self.clipboard_server = subprocess.Popen(
            ["xclip", "-i", "-quiet", "-selection", "clipboard"], env=self.env,
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.clipboard_server.stdin.write(marker.encode())
        self.clipboard_server.stdin.close()
        poll("xclip to own the clipboard", lambda: self.clipboard() == marker)

    def copy(self, *keys):
        """Presses keys, then Ctrl+C, and returns what the program put on the clipboard."""
        marker = f"lunoris-e2e-marker-{time.monotonic_ns()}"
        self.own_clipboard(marker)
        self.keys(*keys, "ctrl+c")

        def probe():
            self.require_running()
            text = self.clipboard()
            return text if text not in (None, marker) else None
        text = poll("the program to copy to the clipboard", probe)
        log(f"clipboard: {len(text.splitlines())} lines")
        return text

    # Files.

    def listing(self):
        return {str(p.relative_to(self.folder)) for p in self.folder.rglob("*")}


class SizeWatch:
    """The sizes a window is given, read from its ConfigureNotify events on a thread of its own
    (python3-xlib)."""

    def __init__(self, display, wid):
        import threading
        from Xlib import X, display as xdisplay
        self.sizes = []
        self.done = threading.Event()
        self.connection = xdisplay.Display(display)
        window = self.connection.create_resource_object("window", wid)
        window.change_attributes(event_mask=X.StructureNotifyMask)
        self.connection.sync()

        def run():
            while not self.done.is_set():
                while self.connection.pending_events():
                    event = self.connection.next_event()
                    if event.type == X.ConfigureNotify:
                        self.sizes.append((event.width, event.height))
                time.sleep(0.002)
        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()

    def stop(self):
        self.done.set()
        self.thread.join()
        self.connection.close()
        return self.sizes


# Expected texts.

def shipped_text(relative):
    """A text of data/basa as the text view shows it: decoded, with LF line ends."""
    raw = (SOURCE_DIR / "data/basa" / relative).read_bytes().decode("cp1251")
    return raw.replace("\r\n", "\n").replace("\r", "\n")


def horoscope_block(text):
    # In the report every text stands between separators, with a line end of its own.
    return f"{SEPARATOR}\n{text}\n{SEPARATOR}\n"


def check_block(text, today):
    """Checks the characteristic block of the date today, as copied from the view."""
    year, month, day = today
    lines = text.split("\n")
    require(len(lines) == 14 and lines[-1] == "",
            f"a block of 13 lines ending with a line end expected, got {text!r}")
    date_line = f"Дате  ({day} {MONTHS[month - 1]} {year} г.) соответствует:"
    require_equal(lines[:3], [SEPARATOR, date_line, " "], "the head of the block")
    for label, line in zip(BLOCK_LABELS, lines[3:12]):
        require(line.startswith(label) and line[len(label):].strip(),
                f"a line {label!r} with a value expected, got {line!r}")
    require_equal(lines[12], SEPARATOR, "the last line of the block")


def started(session):
    """Waits for the main window, focuses it and returns the checked block of the start."""
    main = session.wait_main_window()
    session.focus(main)
    block = session.copy()
    check_block(block, session.today)
    return block


# Scenarios.

def date_block(today):
    def scenario():
        with Session(today) as s:
            started(s)
    return scenario


def all_horoscopes():
    with Session(LEAP_DAY) as s:
        block = started(s)
        expected = block + "".join(horoscope_block(shipped_text(f))
                                   for f in TEXTS_29_FEBRUARY_2024)
        require_equal(s.copy("F12"), expected, "the report with all horoscopes")


def japanese_mark_twice():
    with Session(LEAP_DAY) as s:
        block = started(s)
        japanese = horoscope_block(shipped_text(TEXTS_29_FEBRUARY_2024[0]))
        require_equal(s.copy("F7"), block + japanese, "the report after F7")
        require_equal(s.copy("F7"), block, "the report after F7 twice")


def zodiac_view():
    with Session(LEAP_DAY) as s:
        started(s)
        require_equal(s.copy("F3"), shipped_text("Zodiac/Pisces.txt"), "the view after F3")


def escape_saves_defaults():
    with Session(LEAP_DAY) as s:
        started(s)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")
        require_equal((s.folder / "basa/Save.Bmp").read_bytes(), DEFAULT_SETTINGS,
                      "basa/Save.Bmp")
        require_equal(s.listing() - s.files_before, {"basa/Save.Bmp"}, "the files left behind")


def no_data_folder():
    with Session(LEAP_DAY, with_basa=False) as s:
        # The settings file cannot be made at start: one error box, then the window.
        box = s.wait_message_box()
        s.focus(box)
        s.keys("Return")
        s.wait_gone(box)
        main = s.wait_main_window()

        def close_request():
            # Saving fails first (an error box), then the program asks whether to close anyway.
            require(not s.message_boxes(), f"no message box expected, shown: {s.windows()}")
            s.focus(main)
            s.keys("Escape")
            error = s.wait_message_box()
            s.focus(error)
            s.keys("Return")
            s.wait_gone(error)
            question = s.wait_message_box()
            s.focus(question)
            return question

        # Return takes the default answer, No: the window stays.
        question = close_request()
        s.keys("Return")
        s.wait_gone(question)
        s.require_running()
        require(main in s.main_windows(), "the main window closed after the answer No")

        # Tab moves from No to Yes; Yes ends the program.
        close_request()
        s.keys("Tab", "space")
        require_equal(s.wait_exit(), 0, "the exit status")
        require_equal(s.listing(), s.files_before, "the files of the folder")


# What a user meets on the desktop: the window's frame, the font dialogs, the button faces, the
# clipboard and the calendar, each through the real thing.

FONT_DIALOG = "Выбор шрифта"  # Qt's own title of the font dialog, in Russian
# From the first menu of the bar: "Установки" / "Шрифт" / its first or second item.
TEXT_FONT_KEYS = ("Right", "Down", "Down", "Down", "Right", "Return")
BUTTON_FONT_KEYS = ("Right", "Down", "Down", "Down", "Right", "Down", "Return")
NAVY, SILVER, MAROON, GREY = (0, 0, 128), (192, 192, 192), (128, 0, 0), (160, 160, 164)


def pixels(image, box, test):
    """How many pixels inside box (left, top, right, bottom) pass test(r, g, b)."""
    left, top, right, bottom = box
    data = image.load()
    return sum(1 for x in range(max(left, 0), min(right, image.width))
               for y in range(max(top, 0), min(bottom, image.height)) if test(*data[x, y]))


def near(colour, tolerance=12):
    return lambda r, g, b: all(abs(a - b_) <= tolerance for a, b_ in zip((r, g, b), colour))


def client_top(session, main):
    """The screen position of the window's client area, under its menu bar."""
    x, y, _, height = session.geometry(main)
    return x, y + height - 537


MEMORY_ALLOWANCE = 8 * 1024  # kB: the pixels of a window as large as a 1280 x 1024 screen, 5 MB


def off_centre(box, area):
    """How far box (left, top, width, height) is from being centred on area."""
    return (box[0] + box[2] / 2 - (area[0] + area[2] / 2),
            box[1] + box[3] / 2 - (area[1] + area[3] / 2))


def framed(session, wid):
    """The window with its frame once the window manager has framed it."""
    return poll(f"the frame of {wid}", lambda: session.atoms(wid, "_NET_FRAME_EXTENTS")
                and session.outer(wid))


def centred(session, wid, area, what):
    """The window with its frame, once it stands centred on area (within 2 px); the program
    places a window again when the window manager tells its frame."""
    def probe():
        box = framed(session, wid)
        off = off_centre(box, area())
        return box if abs(off[0]) <= 2 and abs(off[1]) <= 2 else None
    try:
        box = poll(f"{what} centred", probe, timeout=3)
    except Failure:
        box = framed(session, wid)
        raise Failure(f"{what} is off centre by {off_centre(box, area())}: {box} on {area()}")
    off = off_centre(box, area())
    log(f"{what}: {box} on {area()}, {off[0]:+.1f}, {off[1]:+.1f} px off centre")
    return box


def window_frame():
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        s.focus(main)
        design = s.geometry(main)[2:]
        require_equal(design[0], 787, "the width of the client area")
        work = s.work_area()
        placed = centred(s, main, lambda: work, "the window on the work area")
        memory = s.peak_memory()

        def put_back(what, *steps):
            """Each step has the window manager resize the window: it must reach the program
            (the window is given other sizes), none larger than the work area, and the window
            must end at its design size where it stood."""
            s.focus(main)
            before = s.outer(main)
            watch = s.sizes_seen(main)
            for step in steps:
                step()
            time.sleep(0.5)
            try:
                poll(f"the design size after {what}", lambda: s.outer(main) == before)
            finally:
                sizes = watch.stop()
                log(f"after {what}: {s.outer(main)}; sizes given: {sizes}")
            require_equal(s.outer(main), before, f"the window after {what}")
            grown = [size for size in sizes if size != design]
            require(grown, f"{what}: the window manager did not resize the window")
            largest = (max(w for w, _ in sizes), max(h for _, h in sizes))
            require(largest[0] <= work[2] and largest[1] <= work[3],
                    f"{what}: the window grew to {largest}, beyond the work area {work[2:]}")
            log(f"{what}: given {len(grown)} other sizes, at most {largest}; back at {before}")

        fx, fy, fw, fh = s.frame(main)
        # The border dragged by its side, its corner or its bottom.
        put_back("drags of the border",
                 lambda: s.drag((fx + fw - 1, fy + fh // 2), (fx + fw + 150, fy + fh // 2)),
                 lambda: s.drag((fx + fw - 1, fy + fh - 1), (fx + fw + 150, fy + fh + 80)),
                 lambda: s.drag((fx + fw // 2, fy + fh - 1), (fx + fw // 2, fy + fh - 300)))
        # Alt and the right button anywhere in the window resize it from the nearest corner.
        put_back("Alt+right-drag", lambda: s.x(
            "xdotool", "mousemove", str(fx + 100), str(fy + 100), "keydown", "alt", "sleep", "0.1",
            "mousedown", "3", "mousemove", str(fx + 40), str(fy + 60), "sleep", "0.1",
            "mousemove", str(fx - 30), str(fy - 20), "sleep", "0.1", "mouseup", "3",
            "keyup", "alt"))
        # The window menu's Resize, by keys: the right and bottom edges out, then the left and
        # top ones (which move the window).
        put_back("the window menu's Resize by keys", s.window_menu_resize,
                 lambda: s.keys(*["Right"] * 12, *["Down"] * 6, "Return"))
        put_back("the window menu's Resize by keys, from the top-left corner",
                 s.window_menu_resize, lambda: s.keys(*["Left"] * 12, *["Up"] * 6, "Return"))
        # Another program's requests: a huge size, and a keyboard resize begun for the window.
        put_back("a request for 50000 x 50000",
                 lambda: s.x("xdotool", "windowsize", main, "50000", "50000"))
        put_back("a _NET_WM_MOVERESIZE request",
                 lambda: s.move_resize(main, 9), lambda: time.sleep(0.3),
                 lambda: s.keys(*["Right"] * 10, *["Down"] * 10, "Return"))
        grown = s.peak_memory() - memory
        log(f"peak memory {memory} kB at the start, {grown:+} kB after the resizes")
        # AddressSanitizer keeps what is freed in quarantine: its memory says nothing here.
        if "libasan" not in Path(f"/proc/{s.program.pid}/maps").read_text():
            require(grown <= MEMORY_ALLOWANCE, f"the resizes cost {grown} kB of memory")

        # A double click on the title bar maximises: the view grows to the screen's right edge.
        fx, fy, fw, fh = s.frame(main)
        s.click(fx + fw // 2, fy + 8, repeat=2)
        poll("the maximised window", lambda: s.geometry(main)[2] >= 1200)
        x, y = client_top(s, main)
        time.sleep(0.5)
        image = s.screenshot("maximised")
        width = s.geometry(main)[2]
        require(pixels(image, (x + width - 60, y + 300, x + width - 30, y + 310), near(SILVER))
                == 300, "the view does not reach the right edge of the maximised window")

        # And again restores the design size where the window stood, the view within it.
        fx, fy, fw, _ = s.frame(main)
        s.click(fx + fw // 2, fy + 8, repeat=2)
        poll("the restored window", lambda: s.geometry(main)[2:] == design)
        poll("the window where it stood", lambda: s.outer(main) == placed)
        x, y = client_top(s, main)
        time.sleep(0.5)
        image = s.screenshot("restored")
        require(pixels(image, (x + 175 + 560, y + 300, x + 175 + 580, y + 310), near(SILVER))
                == 200, "the view is not at its design place in the restored window")
        require(pixels(image, (x + 800, y + 300, x + 820, y + 310), near(SILVER)) == 0,
                "the view reaches past the restored window")


def large_scale():
    # At twice the size the design does not fit a 1280 x 1024 screen: the window opens at the
    # work area's top-left corner, its title bar on the screen.
    with Session(LEAP_DAY, environment={"QT_SCALE_FACTOR": "2"}) as s:
        main = s.wait_main_window()
        work = s.work_area()
        try:
            left, top, width, height = poll(
                "the window at the work area's corner",
                lambda: (lambda box: box if box[:2] == work[:2] else None)(framed(s, main)),
                timeout=3)
        except Failure:
            raise Failure(f"the window with its frame stands at {framed(s, main)}, the work "
                          f"area at {work}")
        log(f"the window with its frame: {(left, top, width, height)}, the work area {work}")
        require(width > work[2] and height > work[3], "the design fits the screen at scale 2")
        title = s.frame_extents(main)[2]
        require(title > 0, "no title bar")
        image = s.screenshot("scale 2")
        # The title bar is drawn by openbox across the top of the screen, in its own colours.
        bar = image.crop((40, top + 2, 600, top + title - 2))
        colours = {bar.getpixel((x, y)) for x in range(0, bar.width, 7) for y in range(bar.height)}
        require(len(colours) > 3 and (0, 0, 0) not in colours,
                "no title bar at the top of the screen")
        # The about box, centred over a window larger than the screen, stays on the screen.
        s.focus(main)
        s.menu(main, *ABOUT_KEYS)
        box = s.wait_window(ABOUT_BOX)

        def inside():
            left, top, width, height = framed(s, box)
            return (left >= work[0] and top >= work[1] and left + width <= work[0] + work[2]
                    and top + height <= work[1] + work[3])
        try:
            poll("the about box on the screen", inside, timeout=3)
        except Failure:
            raise Failure(f"the about box reaches off the screen: {framed(s, box)}")
        log(f"the about box: {framed(s, box)}")
        s.screenshot("scale 2, about box")
        s.focus(box)
        s.keys("Return")
        s.wait_gone(box)
        s.focus(main)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")


ABOUT_BOX = "О создателе"
# From the first menu of the bar, round to the last, "Справка", and its one item "О создателе".
ABOUT_KEYS = ("Left", "Return")


def about_box():
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        s.focus(main)
        window = framed(s, main)

        def open_box(opening):
            s.menu(main, *ABOUT_KEYS)
            box = s.wait_window(ABOUT_BOX)
            return box, centred(s, box, lambda: s.outer(main), f"the about box, {opening} opening")

        for opening, elsewhere in (("first", (60, 90)), ("second", (330, 150)),
                                   ("third", (0, 0))):
            before = s.grab((0, 0, 1280, 1024))
            box, placed = open_box(opening)
            # The window manager draws no title bar, so no window-menu icon and no buttons: the
            # main window shows unchanged above the box, where a title bar would be.
            require_equal(s.frame_extents(box), (0, 0, 0, 0), "the about box's frame")
            above = (placed[0], placed[1] - 24, placed[0] + placed[2], placed[1])
            time.sleep(0.3)
            shot = s.screenshot(f"about box {opening}")
            require(shot.crop(above).tobytes() == before.crop(above).tobytes(),
                    "something is drawn above the about box")
            s.grab((placed[0] - 10, placed[1] - 30, placed[0] + placed[2] + 10,
                    placed[1] + 40)).save(s.root / f"about box {opening} top.png")
            actions = set(s.atoms(box, "_NET_WM_ALLOWED_ACTIONS"))
            log(f"allowed actions: {sorted(actions)}")
            for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                           "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_SHADE"):
                require(action not in actions, f"the about box allows {action}")
            s.focus(box)
            s.keys("Return")
            s.wait_gone(box)
            # Wherever the window stands, the box opens over it.
            s.x("xdotool", "windowmove", main, *map(str, elsewhere))
            poll("the window moved", lambda: s.outer(main) != window)
            window = s.outer(main)

        # Minimised by another program, the box takes the window with it, never alone; the
        # window brought back brings the box back, still open over it.
        box, placed = open_box("fourth")
        s.x("xdotool", "windowminimize", box)
        poll("both windows minimised",
             lambda: not s.windows() and not s.windows_named(ABOUT_BOX))
        s.x("xdotool", "windowactivate", main)
        poll("both windows back",
             lambda: box in s.windows_named(ABOUT_BOX) and main in s.windows())
        require_equal(s.outer(box), placed, "the about box brought back")
        s.focus(box)
        s.keys("Return")
        s.wait_gone(box)
        s.focus(main)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")


FONT_STYLES = ["Обычный", "Курсив", "Полужирный", "Полужирный курсив"]


def font_dialogs():
    with Session(LEAP_DAY, accessibility=True) as s:
        main = s.wait_main_window()
        s.focus(main)
        # Confirmed as they open, both dialogs change nothing. A screen reader hears the four
        # styles by their Russian names, and only the sizes of each dialog's range.
        for keys, name, largest in ((TEXT_FONT_KEYS, "text font", "24"),
                                    (BUTTON_FONT_KEYS, "button font", "16")):
            s.menu(main, *keys)
            dialog = s.wait_window(FONT_DIALOG)
            s.focus(dialog)
            styles = poll("the styles in the accessibility tree",
                          lambda: s.accessible("Начертание"))
            require_equal(styles, FONT_STYLES, f"the styles of the {name} dialog")
            sizes = s.accessible("Размеры")
            log(f"{name} dialog: styles {styles}, sizes {sizes}")
            require(sizes and sizes[0] == "8" and sizes[-1] == largest,
                    f"the sizes of the {name} dialog: {sizes}")
            s.screenshot(f"{name} dialog")
            s.keys("Return")
            s.wait_gone(dialog)

        # A size outside the range cannot be had: of "72" only the 2 is typed, which OK refuses
        # with a message; 16 is taken.
        s.menu(main, *TEXT_FONT_KEYS)
        dialog = s.wait_window(FONT_DIALOG)
        s.focus(dialog)
        s.keys("Tab", "Tab", "7", "2", "Return")  # from the families to the size field
        poll("the message on the size", lambda: len(s.windows_named(FONT_DIALOG)) == 2)
        s.screenshot("size refused")
        s.keys("Return")
        poll("the message to close", lambda: len(s.windows_named(FONT_DIALOG)) == 1)
        s.keys("1", "6", "Return")
        s.wait_gone(dialog)

        s.focus(main)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")
        require_equal((s.folder / "basa/Save.Bmp").read_bytes(),
                      DEFAULT_SETTINGS.replace(b" 14 0 14 0 ", b" 16 0 14 0 "), "basa/Save.Bmp")


def glyph_faces():
    # A button style the program does not know keeps the design's glyph buttons in view.
    with Session(LEAP_DAY, settings=DEFAULT_SETTINGS.replace(b"\r\n1 ", b"\r\n7 ")) as s:
        main = s.wait_main_window()
        x, y = client_top(s, main)
        rows = [(x + 9, y + 46 + top, x + 9 + 124, y + 46 + top + 25)
                for top in (24, 56, 88, 120, 152, 184)]

        def lettering():
            image = s.screenshot("glyph buttons")
            return all(pixels(image, row, near(NAVY, 40)) >= 20 for row in rows)
        poll("the lettering of all six glyph buttons", lettering)


def copy_plain_text():
    text = "Рыбы\u00a0— знак воды\r\nи второй строки\r\n"
    with Session(LEAP_DAY, texts={"Zodiac/Pisces.txt": text.encode("cp1251")}) as s:
        started(s)
        require_equal(s.copy("F3"), text.replace("\r\n", "\n"), "the copied text")
        targets = set(s.x("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS").decode()
                      .split())
        log(f"clipboard targets: {sorted(targets)}")
        require("UTF8_STRING" in targets, "no plain text on the clipboard")
        formatted = {t for t in targets if "/" in t and not t.startswith("text/plain")}
        require(not formatted, f"formatted flavours on the clipboard: {sorted(formatted)}")


def utf8_text():
    # A text the user saved from a Linux editor, in UTF-8, reads as written, in the view and in
    # the report.
    text = "Рыбы — знак воды.\nЁлка, «кавычки» и №\n"
    with Session(LEAP_DAY, texts={"Zodiac/Pisces.txt": text.encode("utf-8")}) as s:
        block = started(s)
        require_equal(s.copy("F3"), text, "the UTF-8 text as the view shows it")
        require_equal(s.copy("F9"), block + horoscope_block(text), "the report with the text")


def calendar_popup():
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        s.focus(main)
        x, y = client_top(s, main)
        s.keys("alt+Down")  # the date picker has the focus
        below = (x + 176 + 244 - 250, y + 43, x + 176 + 244 + 325 + 250, y + 43 + 400)

        def popup():
            image = s.screenshot("calendar")
            return image if pixels(image, below, near(MAROON, 8)) > 500 else None
        image = poll("the drop-down calendar", popup)
        require(pixels(image, below, near(GREY, 6)) > 5000, "no grey ground in the calendar")
        require(pixels(image, below, near((0, 0, 255), 40)) > 200, "no blue days in the calendar")
        require(pixels(image, below, lambda r, g, b: r > 200 and g < 80 and b < 80) == 0,
                "red days in the calendar")
        s.keys("Escape")  # closes the calendar, not the program
        time.sleep(0.5)
        s.require_running()



def calendar_typing():
    # Digits typed into the open drop-down calendar do nothing: the day picked with the mouse
    # stays (Qt's calendar would apply the typed date a moment later, even after the pick),
    # and the window may close at once (a sanitizer build: nothing of the typing is leaked).
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        s.focus(main)
        x, y = client_top(s, main)
        picker = (x + 176 + 244, y + 4, x + 176 + 244 + 325, y + 43)

        def open_calendar():
            s.focus(main)
            s.keys("alt+Down")
            box = poll("the drop-down calendar", lambda: s.popup_over(
                (picker[0] - 250, picker[3], picker[2] + 250, picker[3] + 400), main))
            time.sleep(0.5)
            return box

        calendar = open_calendar()
        s.keys("1", "5")
        # The last row of February 2024 (weeks from Monday) holds 4 to 10 March.
        s.click(calendar[0] + (calendar[2] - calendar[0]) * 3 // 10, calendar[3] - 12)
        poll("the calendar to close", lambda: s.popup_over(calendar, main) is None)
        s.focus(main)
        picked = s.copy().split("\n")[1]
        require("марта 2024" in picked, f"a day of March 2024 picked, the view shows {picked!r}")
        time.sleep(2.5)  # Qt's calendar applies a typed date 1.5 s after the last digit
        require_equal(s.copy().split("\n")[1], picked, "the date line 2.5 s after the pick")

        calendar = open_calendar()
        s.keys("2", "0")
        s.click(5, 1000)  # outside: the calendar closes, the window stays
        poll("the calendar to close", lambda: s.popup_over(calendar, main) is None)
        s.focus(main)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")


def clip_frames(path):
    """The frames of the shipped AVI clip, uncompressed 24-bit (rows bottom-up, blue, green,
    red), read here independently of the program's reader."""
    from PIL import Image
    data = path.read_bytes()
    frames = []
    header = {}

    def walk(start, end):
        pos = start
        while pos + 8 <= end:
            fourcc, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
            body = data[pos + 8:pos + 8 + size]
            if fourcc == b"LIST":
                walk(pos + 12, pos + 8 + size)
            elif fourcc == b"strf" and not header:
                width, height, _, bits, compression = struct.unpack("<iiHHI", body[4:20])
                require((bits, compression) == (24, 0), "the clip is not uncompressed 24-bit")
                header.update(width=width, height=height)
            elif fourcc == b"00db":
                frames.append(Image.frombytes("RGB", (header["width"], header["height"]), body,
                                              "raw", "BGR", 0, -1))
            pos += 8 + size + (size & 1)

    walk(12, len(data))
    return frames


class ClipCorner:
    """The corner of the main window where the shipped clip plays, read from screenshots."""

    def __init__(self, session, main):
        import numpy
        self.numpy = numpy
        self.frames = clip_frames(SOURCE_DIR / "data/Divezuro.avi")
        require(len(self.frames) > 3, f"the clip has {len(self.frames)} frames")
        self.width, self.height = self.frames[0].size
        self.pictures = numpy.stack([numpy.asarray(f, dtype=numpy.int16) for f in self.frames])
        self.session = session
        self.main = main
        left, top = session.geometry(main)[:2]
        # The player lies in the top-left corner, under the menu bar.
        self.box = (left, top, left + 200, top + 110)
        self.x, self.y = poll("a frame of the clip in the window's corner", self._locate)
        log(f"the clip shows at {self.x},{self.y} of the window")

    def frame_in(self, region):
        """The index of the clip frame that region shows exactly, or None."""
        if region.shape[:2] != (self.height, self.width):
            return None
        worst = self.numpy.abs(self.pictures - region).reshape(len(self.frames), -1).max(axis=1)
        best = int(worst.argmin())
        return best if worst[best] == 0 else None

    def _locate(self):
        # Each place is first tried on the frames' middle row alone: a whole-frame comparison at
        # every place takes seconds on a busy machine.
        self.session.require_running()
        numpy = self.numpy
        middle = self.height // 2
        rows = self.pictures[:, middle]
        shot = numpy.asarray(self.session.grab(self.box), dtype=numpy.int16)
        for y in range(0, shot.shape[0] - self.height + 1):
            for x in range(0, 12):
                row = shot[y + middle, x:x + self.width]
                if numpy.abs(rows - row).reshape(len(self.frames), -1).max(axis=1).min() > 0:
                    continue
                if self.frame_in(shot[y:y + self.height, x:x + self.width]) is not None:
                    return x, y
        return None

    def grab(self):
        return self.session.grab(self.box)

    def frame_at(self, shot):
        """The index of the clip frame the screenshot of the corner shows, or None."""
        region = self.numpy.asarray(shot, dtype=self.numpy.int16)
        return self.frame_in(region[self.y:self.y + self.height, self.x:self.x + self.width])

    def shown(self):
        """The frame in the corner as a one-element list (frame 0 counts), or None."""
        index = self.frame_at(self.grab())
        return None if index is None else [index]


def title_clip_plays():
    """Under openbox, the corner of the window plays the shipped clip: screenshots taken one
    after another show its frames, exactly, moving on in order."""
    shots_folder = os.environ.get("LUNORIS_E2E_SHOTS")
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        corner = ClipCorner(s, main)
        left, top = s.geometry(main)[:2]
        x, y, width, height = corner.x, corner.y, corner.width, corner.height
        count = len(corner.frames)

        seen = []
        for i in range(16):
            shot = corner.grab()
            index = corner.frame_at(shot)
            require(index is not None, f"screenshot {i}: the corner shows no frame of the clip")
            if shots_folder:
                shot.save(Path(shots_folder) / f"corner_{i:02d}_frame_{index:02d}.png")
            seen.append(index)
            time.sleep(0.09)
        log(f"frames seen: {seen}")
        distinct = set(seen)
        require(len(distinct) >= 5, f"the corner changed too little: frames {seen}")
        steps = [(b - a) % count for a, b in zip(seen, seen[1:])]
        require(all(step < count // 2 for step in steps),
                f"the frames do not follow each other in order: {seen}")

        # A menu dropped over the corner must stay as it is drawn while the clip plays beneath
        # it, and the corner must play again once it closes.
        s.click(left + 20, top + 8)  # the first menu of the bar
        popup = poll("the menu over the clip", lambda: s.popup_over(
            (left + x, top + y, left + x + width, top + y + height), main))
        cover = (max(popup[0], left + x), max(popup[1], top + y),
                 min(popup[2], left + x + width), min(popup[3], top + y + height))
        log(f"the menu covers {cover} of the clip")
        time.sleep(0.3)
        before = s.grab(cover)
        time.sleep(0.5)  # seven frames
        after = s.grab(cover)
        if shots_folder:
            corner.grab().save(Path(shots_folder) / "corner_under_menu.png")
        require(before.tobytes() == after.tobytes(), "the clip painted over the open menu")
        s.keys("Escape")
        poll("the menu to close", lambda: s.popup_over(cover, main) is None)
        again = poll("the clip in the corner again", corner.shown)[0]
        time.sleep(0.3)
        later = corner.frame_at(corner.grab())
        require(later is not None and later != again,
                f"after the menu the corner shows frames {again} and then {later}")

        s.focus(main)
        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")
        require_equal((s.folder / "basa/Save.Bmp").read_bytes(), DEFAULT_SETTINGS,
                      "basa/Save.Bmp (the clip played: AnimationOff stays 0)")


def process_counters(pid):
    """CPU time in nanoseconds (schedstat) and voluntary context switches (each time a thread
    went to sleep, so one per wake-up), summed over the threads of a process."""
    cpu_ns = voluntary = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            cpu_ns += int((task / "schedstat").read_text().split()[0])
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    voluntary += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return cpu_ns, voluntary


def title_clip_minimised():
    """Under openbox, a minimised window costs nothing: for 10 s no thread of the program wakes
    up and it takes no CPU time. Restored, the corner plays the clip again."""
    minimised_s = 10
    with Session(LEAP_DAY) as s:
        main = s.wait_main_window()
        corner = ClipCorner(s, main)
        pid = s.program.pid
        playing = process_counters(pid)
        time.sleep(2)
        cpu, wakeups = (a - b for a, b in zip(process_counters(pid), playing))
        log(f"playing: {cpu / 1e6:.1f} ms of CPU and {wakeups} wake-ups in 2 s")
        require(wakeups > 0, "the clip woke the program up not once in 2 s of playing")

        last = poll("a frame before minimising", corner.shown)[0]
        require(s.x("xdotool", "windowminimize", "--sync", main) is not None,
                "xdotool windowminimize")
        poll("the window to be minimised", lambda: main not in s.windows())
        log(f"minimised after frame {last}")
        time.sleep(1)  # the unmapping and the loss of focus are handled
        before = process_counters(pid)
        time.sleep(minimised_s)
        cpu, wakeups = (a - b for a, b in zip(process_counters(pid), before))
        log(f"minimised: {cpu / 1e6:.3f} ms of CPU and {wakeups} wake-ups in {minimised_s} s")
        require(wakeups == 0, f"{wakeups} wake-ups in {minimised_s} s while minimised")
        require(cpu == 0, f"{cpu / 1e6:.3f} ms of CPU in {minimised_s} s while minimised")
        s.require_running()

        # Which frame shows first depends on how soon the program hears of each change of the
        # window (the test of the player checks that it goes on from the frame it showed); here
        # the corner must show the clip and play on.
        s.focus(main)  # _NET_ACTIVE_WINDOW: openbox maps the window again
        first = poll("the clip in the corner after the restore", corner.shown)[0]
        log(f"restored at frame {first}")
        time.sleep(0.3)
        later = corner.frame_at(corner.grab())
        require(later is not None and later != first,
                f"after the restore the corner shows frames {first} and then {later}")

        s.keys("Escape")
        require_equal(s.wait_exit(), 0, "the exit status")


SCENARIOS = {
    "block_29_february_2024": date_block(LEAP_DAY),
    "block_21_december_2023": date_block((2023, 12, 21)),
    "block_1_january_2024": date_block((2024, 1, 1)),
    "all_horoscopes": all_horoscopes,
    "japanese_mark_twice": japanese_mark_twice,
    "zodiac_view": zodiac_view,
    "escape_saves_defaults": escape_saves_defaults,
    "no_data_folder": no_data_folder,
    "window_frame": window_frame,
    "large_scale": large_scale,
    "about_box": about_box,
    "font_dialogs": font_dialogs,
    "glyph_faces": glyph_faces,
    "copy_plain_text": copy_plain_text,
    "utf8_text": utf8_text,
    "calendar_popup": calendar_popup,
    "calendar_typing": calendar_typing,
    "title_clip_plays": title_clip_plays,
    "title_clip_minimised": title_clip_minimised,
}


def main(argv):
    if len(argv) != 2 or argv[1] not in SCENARIOS:
        print(f"usage: {argv[0]} {{{'|'.join(SCENARIOS)}}}", file=sys.stderr)
        return 2
    log(f"scenario {argv[1]}, program {BINARY}")
    try:
        require(BINARY.is_file(), f"no program at {BINARY}")
        require(FAKETIME_LIBRARY is not None, "libfaketime is not installed")
        SCENARIOS[argv[1]]()
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
