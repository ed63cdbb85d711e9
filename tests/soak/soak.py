#!/usr/bin/python3
"""Soak test: the real program, built with AddressSanitizer and UndefinedBehaviorSanitizer, driven
by random keys, clicks, menu walks and dialogs for a given time, started again whenever it closes.

Each start alternates between an X server with the openbox window manager and one without any
(or keeps to one, --window-manager on|off). The program works in a temporary copy of data/ that
lives for the whole soak, so what one run saves the next one reads, as for a user; its home and
configuration folders are temporary too, and it sees no print server.

Every run's standard error is kept in the log folder (named at the start), with the actions of
the run beside it; a folder of its own choosing is removed again when the soak passes. The soak
fails when a run ended with a sanitizer report, a Qt assertion or fatal message, a signal, a
non-zero exit status, or never showed its window; it prints that run's report and the seed, with
which the same random choices come again (their timing is the machine's):

    tests/soak/soak.py --seconds 600 --seed 12345

LUNORIS_BINARY names the program (default: build-sanitize/src/lunoris of this tree).
"""

import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import e2e_driver as e2e  # noqa: E402  (the Session of the end-to-end tests)

SOURCE_DIR = Path(os.environ.get("LUNORIS_SOURCE_DIR") or Path(__file__).resolve().parents[2])
BINARY = Path(os.environ.get("LUNORIS_BINARY") or SOURCE_DIR / "build-sanitize/src/lunoris")
SUPPRESSIONS = SOURCE_DIR / "tests/sanitizers/lsan.supp"

WINDOW_TIMEOUT = 90.0  # a sanitizer build on a loaded machine starts slowly
EXIT_TIMEOUT = 60.0    # LeakSanitizer's scan at exit takes a while too
REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|"
                    r"UndefinedBehaviorSanitizer|ASSERT|QFATAL|^FATAL", re.MULTILINE)

KEYS = (["F%d" % n for n in range(1, 13)] + ["ctrl+c", "ctrl+p", "Escape", "Return", "Up",
        "Down", "Left", "Right", "Tab", "shift+Tab", "space", "Page_Up", "Page_Down", "Home",
        "End", "BackSpace", "Delete", "alt+Down", "alt+Up", "Menu", "alt+f", "alt+F4"] +
        [str(d) for d in range(10)])
MENU_KEYS = ("Down", "Down", "Up", "Left", "Right", "Right", "Return", "Escape")
DIALOG_KEYS = ("Tab", "shift+Tab", "Down", "Up", "Left", "Right", "space", "1", "5", "End",
               "Home", "Page_Down")
# From the first menu of the bar ("Файл"): the items that open a dialog.
COLOUR_KEYS = ("Right", "Down", "Down", "Right")  # "Установки" / "Цвет" / an item
FONT_KEYS = ("Right", "Down", "Down", "Down", "Right")  # "Установки" / "Шрифт" / an item
ABOUT_KEYS = ("Left", "Return")  # "Справка" / "О создателе"


def log(message):
    print(message, flush=True)


class SoakSession(e2e.Session):
    """The end-to-end session with the window manager optional and the program restartable."""

    def __init__(self, logs):
        super().__init__(e2e.LEAP_DAY)
        self.logs = logs
        self.run = 0

    def __enter__(self):
        try:
            self.start_x_server()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def set_window_manager(self, wanted):
        running = self.window_manager is not None and self.window_manager.poll() is None
        if wanted and not running:
            self.start_window_manager()
        elif not wanted and running:
            os.killpg(self.window_manager.pid, signal.SIGTERM)
            self.window_manager.wait()
            self.window_manager = None

    def program_environment(self):
        env = dict(self.env)
        home = self.root / "home"
        for name, folder in (("HOME", home), ("XDG_CONFIG_HOME", home / ".config"),
                             ("XDG_CACHE_HOME", home / ".cache"),
                             ("XDG_DATA_HOME", home / ".local/share")):
            folder.mkdir(parents=True, exist_ok=True)
            env[name] = str(folder)
        env["CUPS_SERVER"] = str(self.root / "no-cups.sock")  # no printer can be reached
        # Full stacks (the default fast unwinder cuts them short in Qt's libraries), halting
        # at the first report; faketime or another preload may come before the ASan runtime.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [
            env.get("ASAN_OPTIONS"), "detect_leaks=1", "halt_on_error=1",
            "verify_asan_link_order=0", "fast_unwind_on_malloc=0", "malloc_context_size=40"]))
        env["LSAN_OPTIONS"] = f"suppressions={SUPPRESSIONS}:print_suppressions=0"
        env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1"
        return env

    def start_program(self):
        self.run += 1
        self.stderr_path = self.logs / f"run-{self.run:03}.stderr"
        with open(self.stderr_path, "wb") as stderr:
            self.program = subprocess.Popen(
                [str(BINARY)], cwd=self.folder, env=self.program_environment(),
                stdin=subprocess.DEVNULL, stdout=stderr, stderr=subprocess.STDOUT,
                start_new_session=True)


class Run:
    """One start of the program: its random actions until it closes or the time is up."""

    def __init__(self, session, rng, deadline, with_window_manager):
        self.s = session
        self.rng = rng
        self.deadline = deadline
        self.wm = with_window_manager
        self.actions = 0
        self.main = None
        self.shown = False
        self.killed = False
        self.journal = open(session.logs / f"run-{session.run:03}.actions", "w")

    def note(self, text):
        self.journal.write(f"{time.monotonic():.2f} {text}\n")
        self.journal.flush()

    def alive(self):
        return self.s.program.poll() is None

    def wait_window(self):
        """Waits for the main window; meanwhile keys and clicks go where it is about to open,
        as from a user who does not wait for it."""
        end = time.monotonic() + WINDOW_TIMEOUT
        while time.monotonic() < end and self.alive():
            found = self.s.main_windows()
            if found:
                self.main = found[0]
                self.shown = True
                self.note(f"main window {self.main}")
                return True
            if self.rng.random() < 0.3:
                if self.rng.random() < 0.5:
                    self.keys(self.rng.choice(KEYS))
                else:
                    width, height = self.s.screen
                    self.click(width // 2 + self.rng.randrange(-390, 390),
                               height // 2 + self.rng.randrange(-270, 270))
                self.actions += 1
            time.sleep(self.rng.uniform(0.05, 0.2))
        return False

    def others(self):
        """The program's visible windows other than the main window (dialogs, menus)."""
        found = (self.s.x("xdotool", "search", "--onlyvisible", "--pid",
                          str(self.s.program.pid)) or b"").decode().split()
        return [w for w in found if w != self.main]

    def focus_main(self):
        """Focuses the main window, or the dialog over it: a modal dialog takes no keys through
        the window it blocks, and without a window manager nothing moves the focus to it."""
        if self.main is None:
            return
        target = (self.others() or [self.main])[-1]
        if self.wm:
            self.s.x("xdotool", "windowactivate", target)
        else:
            self.s.x("xdotool", "windowfocus", target)

    def box(self):
        """The main window's client area (x, y, width, height), or None once it is gone."""
        try:
            return self.s.geometry(self.main)
        except (KeyError, ValueError):
            return None

    def keys(self, *names):
        self.note("keys " + " ".join(names))
        self.s.x("xdotool", "key", "--delay", "40", *names)

    def click(self, x, y, button=1, repeat=1):
        self.note(f"click {button} at {x},{y} x{repeat}")
        self.s.x("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(repeat),
                 "--delay", "90", str(button))

    def open_menu(self, *keys):
        box = self.box()
        if box:
            self.click(box[0] + 20, box[1] + 8)  # the first menu of the bar
            time.sleep(0.2)
            self.keys(*keys)

    def pause(self, low=0.02, high=0.3):
        time.sleep(self.rng.uniform(low, high))

    # The actions, chosen by weight.

    def random_keys(self):
        self.keys(*self.rng.choices(KEYS, k=self.rng.randint(1, 4)))

    def random_click(self):
        box = self.box()
        rng = self.rng
        if box and rng.random() < 0.85:
            x, y = box[0] + rng.randrange(box[2]), box[1] + rng.randrange(box[3])
            button = rng.choice((1, 1, 1, 1, 3))
        else:  # the left button alone off the window: no menu of the window manager's
            x, y = rng.randrange(self.s.screen[0]), rng.randrange(self.s.screen[1])
            button = 1
        self.click(x, y, button, rng.choice((1, 1, 1, 2)))

    def menu_walk(self):
        self.open_menu(*self.rng.choices(MENU_KEYS, k=self.rng.randint(1, 6)))

    def calendar(self):
        """The drop-down calendar, opened by Alt+Down or its arrow, and typed into."""
        box = self.box()
        if not box:
            return
        rng = self.rng
        top = box[1] + box[3] - 537  # the client area under the menu bar
        if rng.random() < 0.5:
            self.focus_main()
            self.keys("alt+Down")
        else:
            self.click(box[0] + 176 + 244 + 325 - 12, top + 4 + 19)
        self.pause(0.3, 1.0)
        self.keys(*rng.choices("0123456789", k=rng.randint(1, 4)))
        self.pause(0.0, 0.4)
        ending = rng.choice(("return", "escape", "day", "outside", "outside-escape", "wait"))
        if ending == "return":
            self.keys("Return")
        elif ending == "escape":
            self.keys("Escape")
        elif ending == "day":
            self.click(box[0] + 176 + 244 + rng.randrange(60, 300),
                       top + 43 + rng.randrange(60, 200))
        elif ending.startswith("outside"):
            self.click(rng.randrange(10, 150), self.s.screen[1] - rng.randrange(10, 100))
            if ending == "outside-escape":
                self.focus_main()
                self.keys("Escape")  # closes the program while the calendar's typing is fresh
        else:
            self.pause(0.5, 2.0)

    def dialog(self):
        rng = self.rng
        which = rng.choice(("colour", "font", "print", "about"))
        self.note(f"dialog {which}")
        if which == "colour":
            self.open_menu(*COLOUR_KEYS, *["Down"] * rng.randint(0, 2), "Return")
        elif which == "font":
            self.open_menu(*FONT_KEYS, *["Down"] * rng.randint(0, 1), "Return")
        elif which == "print":
            self.focus_main()
            self.keys("ctrl+p")
        else:
            self.open_menu(*ABOUT_KEYS)
        self.pause(0.5, 2.0)  # dialogs open slowly in a sanitizer build
        self.keys(*rng.choices(DIALOG_KEYS, k=rng.randint(0, 5)))
        self.pause()
        # The print dialog only ever cancelled: no print server, but no job either.
        self.keys("Escape" if which == "print" or rng.random() < 0.6 else "Return")

    ACTIONS = ((random_keys, 40), (random_click, 25), (menu_walk, 12), (calendar, 10),
               (dialog, 8))

    def drive(self):
        functions, weights = zip(*self.ACTIONS)
        self.focus_main()
        while self.alive() and time.monotonic() < self.deadline:
            self.rng.choices(functions, weights)[0](self)
            self.actions += 1
            self.pause()
        return self.alive()

    def close(self):
        """Asks the program to close (Escape closes its dialogs, the calendar, then the window),
        so that LeakSanitizer looks at its exit; killed when it will not."""
        end = time.monotonic() + EXIT_TIMEOUT
        while self.alive() and time.monotonic() < end:
            # Each other window of the program first: a modal dialog blocks the main window.
            for wid in self.others() + [self.main] * bool(self.main):
                self.s.x("xdotool", "windowfocus", wid)
                self.keys("Escape")
                time.sleep(0.3)
                if not self.alive():
                    break
            try:
                self.s.program.wait(timeout=3)
            except subprocess.TimeoutExpired:
                pass
        if self.alive():
            self.note("killed: it would not close")
            self.killed = True
            os.killpg(self.s.program.pid, signal.SIGKILL)
        self.s.program.wait()

    def verdict(self):
        """None for a clean run, else what went wrong."""
        code = self.s.program.returncode
        text = self.s.stderr_path.read_text(errors="replace")
        report = REPORT.search(text)
        if report:
            return f"a report on its standard error ({report.group(0).strip()})"
        if code < 0 and not self.killed:
            return f"signal {signal.Signals(-code).name}"
        if code > 0:
            return f"exit status {code}"
        if not self.shown:
            return f"no main window within {WINDOW_TIMEOUT:.0f} s"
        return None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0, help="how long to drive (60)")
    parser.add_argument("--seed", type=int, default=None, help="default: from the clock")
    parser.add_argument("--window-manager", choices=("alternate", "on", "off"),
                        default="alternate", help="openbox for every other start (default), "
                        "for every start, or for none")
    parser.add_argument("--logs", type=Path, default=None,
                        help="the folder for every run's standard error, kept (default: a new "
                        "one in the temporary folder, removed when the soak passes)")
    args = parser.parse_args(argv[1:])

    seed = args.seed if args.seed is not None else int(time.time() * 1000) % 1_000_000_007
    rng = random.Random(seed)
    logs = args.logs or Path(tempfile.mkdtemp(prefix=f"lunoris-soak-{seed}-"))
    logs.mkdir(parents=True, exist_ok=True)
    log(f"soak: seed {seed}, {args.seconds:.0f} s, window manager {args.window_manager}, "
        f"program {BINARY}")
    log(f"soak: the standard error of every run goes to {logs}")
    if not BINARY.is_file():
        log(f"soak: no program at {BINARY}")
        return 2

    # Stopped from outside (a timeout, kill), it still takes its X server and program down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    failures = []
    runs = actions = 0
    deadline = time.monotonic() + args.seconds
    with SoakSession(logs) as session:
        while time.monotonic() < deadline:
            wm = {"on": True, "off": False}.get(args.window_manager, runs % 2 == 0)
            session.set_window_manager(wm)
            session.start_program()
            run = Run(session, rng, deadline, wm)
            runs += 1
            if run.wait_window():
                if run.drive():
                    run.close()
            elif run.alive():
                run.killed = True
                os.killpg(session.program.pid, signal.SIGKILL)
            session.program.wait()
            actions += run.actions
            run.journal.close()
            problem = run.verdict()
            where = "with" if wm else "without"
            log(f"run {session.run}: {where} a window manager, {run.actions} actions, "
                f"exit status {session.program.returncode}" + (f": {problem}" if problem else ""))
            if problem:
                failures.append((session.run, problem, session.stderr_path))

    log(f"soak: {runs} starts, {actions} actions, seed {seed}")
    # What the runs said without failing (Qt's warnings), once each.
    said = {}
    failed = {path for _, _, path in failures}
    for path in sorted(set(logs.glob("run-*.stderr")) - failed):
        for line in path.read_text(errors="replace").splitlines():
            if line.strip():
                said.setdefault(line, path.name)
    for line, first in list(said.items())[:20]:
        log(f"soak: said ({first} first): {line}")
    for number, problem, path in failures:
        log(f"FAILED: run {number} ended with {problem}; seed {seed}; log {path}")
        log(path.read_text(errors="replace")[-20000:])
    if not failures and args.logs is None:
        shutil.rmtree(logs, ignore_errors=True)  # a folder asked for is kept
        log(f"soak: passed; {logs} removed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
