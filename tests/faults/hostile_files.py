#!/usr/bin/python3
"""Hostile files on the real program: every file lunoris touches, made into something a user's
folder may hold instead of the file it expects (a folder, a FIFO, a dangling link, a link loop,
an empty file, a 1 GB sparse file, a file of NUL bytes, a link to a device or out of the folder,
a hard link to a shipped text, two names differing only by case, a read-only folder).

Each case runs the real binary under Xvfb and openbox (e2e_driver's Session, one X server for a
group of cases) on a fresh copy of data/ and checks: the main window appears, the peak memory
stays small, every message box says what it should (read through the accessibility tree: a
QMessageBox copies its text with Ctrl+C on Windows only), the program closes on Esc as it
should, and every file it was not meant to write is as it was, down to its bytes and its kind.
Every wait is bounded, so a hang is a failure of its case, named with where the program sleeps.

Usage: hostile_files.py GROUP [CASE...]   (LUNORIS_BINARY, LUNORIS_SOURCE_DIR as for e2e_driver)
"""

import hashlib
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import e2e_driver as e2e  # noqa: E402
from e2e_driver import Failure, log, poll, require, require_equal  # noqa: E402

SKIP = 77
MEMORY_LIMIT_KB = 200 * 1024
GIB = 1 << 30
QUESTION = "Закрыть программу без сохранения настроек?"
SETTINGS = "run/basa/Save.Bmp"
REPORT = "run/horoscope.Dat"
PISCES = "run/basa/Zodiac/Pisces.txt"
CLIP = "run/Divezuro.avi"
SHIPPED = "run/basa/japan/dragon.txt"
OUTSIDE_TEXT = b"a file of the user's, outside the data folder\r\n"
# What an empty or blank settings file becomes at close: zeros, the counter calendar (any style
# but 1 is made 2), the clip shown, empty names.
BLANK_SAVED = b"0 2 0 0 0 0 0 0 0 \r\n0 \r\n"
DAMAGED_SAVED = b"0 0 0 0 0 0 0 0 0 \r\n0 \r\n"  # a refused file: all zero, nothing applied
COUNTER_SETTINGS = e2e.DEFAULT_SETTINGS.replace(b"0 1 ", b"0 0 ", 1)
COUNTER_SAVED = e2e.DEFAULT_SETTINGS.replace(b"0 1 ", b"0 2 ", 1)


# The entries a case puts where the program looks for a file.

def make_entry(kind, path, outside):
    if path.exists() or path.is_symlink():
        path.unlink()
    if kind == "directory":
        path.mkdir()
        (path / "kept.txt").write_bytes(b"kept\r\n")
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "dangling_link":
        os.symlink(outside / f"missing-{path.name}", path)
    elif kind == "link_loop":
        os.symlink(path.name, path)
    elif kind == "empty":
        path.write_bytes(b"")
    elif kind == "sparse_1g":
        with open(path, "wb") as f:
            f.truncate(GIB)
    elif kind == "nul_bytes":
        path.write_bytes(bytes(4096))
    elif kind == "link_to_dev_zero":
        os.symlink("/dev/zero", path)
    elif kind == "link_outside":
        os.symlink(outside / "outside.txt", path)
    elif kind == "link_to_directory":
        os.symlink(outside / "folder", path)
    elif kind == "hard_link_shipped":
        os.link(path.parent / SHIPPED.removeprefix("run/"), path)
    else:
        raise ValueError(kind)


def entry_kind(path):
    """What stands at path, without following a link: a word, or None."""
    try:
        mode = os.lstat(path).st_mode
    except FileNotFoundError:
        return None
    for test, word in ((stat.S_ISLNK, "link"), (stat.S_ISDIR, "directory"),
                       (stat.S_ISFIFO, "fifo"), (stat.S_ISREG, "file"), (stat.S_ISCHR, "device")):
        if test(mode):
            return word
    return "other"


def snapshot(root):
    """Every entry under root, links not followed, FIFOs never opened: path -> what it is."""
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = Path(folder) / name
            st = os.lstat(path)
            kind = entry_kind(path)
            if kind == "file" and st.st_size <= 64 << 20:
                value = (kind, hashlib.sha256(path.read_bytes()).hexdigest())
            elif kind == "file":
                value = (kind, st.st_size, st.st_blocks)
            elif kind == "link":
                value = (kind, os.readlink(path))
            else:
                value = (kind,)
            state[str(path.relative_to(root))] = value
    return state


def differences(before, after, in_play):
    changed = sorted(p for p in before.keys() & after.keys()
                     if p not in in_play and before[p] != after[p])
    added = sorted(p for p in after.keys() - before.keys() if p not in in_play)
    removed = sorted(p for p in before.keys() - after.keys() if p not in in_play)
    return [f"{what}: {', '.join(paths)}" for what, paths in
            (("changed", changed), ("added", added), ("removed", removed)) if paths]


# What the program does, seen from outside.

def box_text(s):
    """The text of the one message box shown, from the accessibility tree: its icon and its row
    of buttons have no name of their own, its text label has the text."""
    def probe():
        s.require_running()
        try:
            names = s.accessible(e2e.TITLE)
        except Exception:  # the tree changes while it is walked: the box is still coming
            return None
        return names and [n for n in names if n]
    return "\n".join(poll("the text of the message box", probe))


def answer_box(s, keys=("Return",)):
    """Reads the message box shown, answers it with keys and returns its text."""
    box = s.wait_message_box()
    text = box_text(s)
    log(f"message box: {text!r}")
    s.focus(box)
    s.keys(*keys)
    if s.program.poll() is None:
        s.wait_gone(box)
    return text


def copy_view(s, main):
    """The text of the horoscope view, by Ctrl+C; an empty view copies as an empty text."""
    s.focus(main)
    marker = f"lunoris-hostile-marker-{time.monotonic_ns()}"
    s.own_clipboard(marker)
    s.keys("ctrl+c")

    def probe():
        s.require_running()
        if s.message_boxes():
            raise Failure(f"a message box after Ctrl+C: {box_text(s)!r}")
        text = s.clipboard()
        return None if text in (None, marker) else [text]
    return poll("the program to copy the view", probe)[0]


def boxes_until(s, done):
    """Answers the message boxes shown until done() is true; their texts."""
    texts = []
    while True:
        def probe():
            if s.message_boxes():
                return "box"
            if done():
                return "done"
            s.require_running()
            return None
        if poll("a message box or the next state", probe) == "done":
            return texts
        texts.append(answer_box(s))


def memory_verdict(s):
    peak = s.peak_memory()
    if "libasan" in Path(f"/proc/{s.program.pid}/maps").read_text():
        return peak, None  # AddressSanitizer's quarantine says nothing of the program
    return peak, None if peak <= MEMORY_LIMIT_KB else f"peak memory {peak // 1024} MB"


def diagnosis(pid):
    """Where a program that does not answer is: its state, kernel wait and CPU time."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        wchan = Path(f"/proc/{pid}/wchan").read_text().strip() or "-"
        status = Path(f"/proc/{pid}/status").read_text().splitlines()
    except (FileNotFoundError, ProcessLookupError):
        return "the program is gone"
    peak = next((line.split()[1] for line in status if line.startswith("VmHWM:")), "?")
    cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return (f"state {fields[0]}, waiting in {wchan}, {cpu:.1f} s of CPU, "
            f"peak memory {int(peak) // 1024} MB")


# The cases.

@dataclass
class Step:
    keys: str
    boxes: tuple = ()
    view: Callable = None  # block of the start -> the text the view then shows; None: unchecked


@dataclass
class Case:
    name: str
    prepare: Callable  # (run folder, outside folder)
    start_boxes: tuple = ()
    start_view: str = "block"  # "block": the date's characteristic; "": nothing shown
    steps: tuple = ()
    close_boxes: tuple = ()  # a failed save: its boxes, then the question, answered Yes
    in_play: frozenset = frozenset()  # paths the program may write, besides the settings file
    check: Callable = None  # (case root) -> raises Failure
    as_nobody: bool = False


def expect_kind(relative, kind, target=None):
    def check(root):
        require_equal(entry_kind(root / relative), kind, relative)
        if target is not None:
            require_equal(os.readlink(root / relative), str(target(root)), f"the link {relative}")
    return check


def expect_bytes(relative, content):
    def check(root):
        require_equal(entry_kind(root / relative), "file", relative)
        require_equal((root / relative).read_bytes(), content, relative)
    return check


def all_of(*checks):
    def check(root):
        for c in checks:
            c(root)
    return check


def settings_cases():
    """basa/Save.Bmp: read at start, written at close."""
    def entry(kind):
        return lambda run, outside: make_entry(kind, run / "basa/Save.Bmp", outside)
    denied = ("File access denied.",)
    loop = ("Invalid filename.",)
    return [
        Case("directory", entry("directory"), denied, "", close_boxes=denied,
             check=expect_kind(SETTINGS, "directory")),
        Case("fifo", entry("fifo"), denied, "", close_boxes=denied, check=expect_kind(SETTINGS, "fifo")),
        Case("link_to_dev_zero", entry("link_to_dev_zero"), denied, "", close_boxes=denied,
             check=all_of(expect_kind(SETTINGS, "link", lambda root: "/dev/zero"),
                          lambda root: require(stat.S_ISCHR(os.stat("/dev/zero").st_mode),
                                               "/dev/zero is no longer a device"))),
        Case("dangling_link", entry("dangling_link"),
             in_play=frozenset({"outside/missing-Save.Bmp"}),
             check=all_of(expect_kind(SETTINGS, "link",
                                      lambda root: root / "outside/missing-Save.Bmp"),
                          expect_bytes("outside/missing-Save.Bmp", e2e.DEFAULT_SETTINGS))),
        Case("link_loop", entry("link_loop"), loop, "", close_boxes=loop,
             check=expect_kind(SETTINGS, "link", lambda root: "Save.Bmp")),
        Case("empty", entry("empty"), check=expect_bytes(SETTINGS, BLANK_SAVED)),
        Case("sparse_1g", entry("sparse_1g"), ("Invalid numeric input.",), "",
             check=expect_bytes(SETTINGS, DAMAGED_SAVED)),
        Case("nul_bytes", entry("nul_bytes"), check=expect_bytes(SETTINGS, BLANK_SAVED)),
    ]


def horoscope_text_cases():
    """basa/Zodiac/Pisces.txt (the sign of 29 February), shown by F3 and added to the report by
    F9. The entry itself is never written; a report that stops leaves horoscope.Dat."""
    def entry(kind):
        return lambda run, outside: make_entry(kind, run / "basa/Zodiac/Pisces.txt", outside)

    def refused(kind, reason):
        message = f'Cannot open file "{{run}}/basa/Zodiac/Pisces.txt". {reason}.'
        return Case(kind, entry(kind),
                    steps=(Step("F3", (message,), lambda block: block),
                           Step("F9", (message,), lambda block: block)),
                    in_play=frozenset({REPORT}))

    def shown(kind, text):
        return Case(kind, entry(kind),
                    steps=(Step("F3", (), lambda block: text),
                           Step("F9", (), lambda block: block + e2e.horoscope_block(text))))

    capacity = ("Text exceeds memo capacity.",)
    return [
        refused("directory", "Is a directory"),
        refused("fifo", "Permission denied"),
        refused("link_to_dev_zero", "Permission denied"),
        refused("dangling_link", "No such file or directory"),
        refused("link_loop", "Too many levels of symbolic links"),
        shown("empty", ""),
        Case("sparse_1g", entry("sparse_1g"),
             steps=(Step("F3", capacity, lambda block: block),
                    Step("F9", capacity, lambda block: block)),
             in_play=frozenset({REPORT})),
        shown("nul_bytes", "\0" * 4096),
    ]


def report_file_cases():
    """horoscope.Dat in the current folder, written, read and deleted by every report, the one
    at start included. Whatever has the name is removed, never followed; a folder or a FIFO is
    not the program's to remove."""
    def entry(kind):
        return lambda run, outside: make_entry(kind, run / "horoscope.Dat", outside)
    denied = ("File access denied.",)
    pisces = e2e.horoscope_block(e2e.shipped_text("Zodiac/Pisces.txt"))

    def replaced(kind):
        return Case(kind, entry(kind), steps=(Step("F9", (), lambda block: block + pisces),),
                    in_play=frozenset({REPORT}), check=expect_kind(REPORT, None))

    def kept(kind):
        # Refused at start and by every later report; the view stays empty.
        return Case(kind, entry(kind), denied, "", steps=(Step("F9", denied, lambda block: ""),),
                    in_play=frozenset({REPORT}), check=expect_kind(REPORT, kind))
    return [
        kept("directory"),
        kept("fifo"),
        replaced("dangling_link"),
        replaced("link_loop"),
        replaced("empty"),
        replaced("sparse_1g"),
        replaced("nul_bytes"),
        replaced("link_outside"),
        replaced("link_to_directory"),
        replaced("hard_link_shipped"),
    ]


def clip_cases():
    """Divezuro.avi, the title clip: one that cannot be played is no error, the logo shows and
    the close stores AnimationOff 1."""
    def check(root):
        saved = (root / SETTINGS).read_bytes()
        require(saved.split(b" ", 1)[0] == b"1",
                f"AnimationOff is not 1 in the saved settings: {saved!r}")
    return [Case(kind, lambda run, outside, kind=kind: make_entry(kind, run / "Divezuro.avi",
                                                                  outside), check=check)
            for kind in ("directory", "fifo", "dangling_link", "link_loop", "empty", "sparse_1g",
                         "nul_bytes")]


def read_only_folder_cases():
    """The data folder read-only, as nobody (root ignores modes): the start reads the settings,
    the close cannot replace them, unless the file itself may be written: then in place."""
    def prepare(writable):
        def make(run, outside):
            (run / "basa/Save.Bmp").write_bytes(COUNTER_SETTINGS)
            if not writable:
                os.chmod(run / "basa/Save.Bmp", 0o444)
            os.chmod(run / "basa", 0o555)
        return make
    denied = ("File access denied.",)
    return [
        Case("settings_read_only", prepare(False), close_boxes=denied, as_nobody=True,
             check=expect_bytes(SETTINGS, COUNTER_SETTINGS)),
        Case("settings_writable", prepare(True), as_nobody=True,
             check=expect_bytes(SETTINGS, COUNTER_SAVED)),
    ]


def case_names_cases():
    """Two names differing only by case: the exact name wins."""
    def settings(run, outside):
        (run / "basa/Save.Bmp").write_bytes(COUNTER_SETTINGS)
        (run / "basa/save.bmp").write_bytes(e2e.DEFAULT_SETTINGS.replace(b" 14 0 14 ", b" 9 0 9 "))

    def zodiac(run, outside):
        (run / "basa/zodiac").mkdir()
        (run / "basa/zodiac/Pisces.txt").write_bytes("Не тот текст\r\n".encode("cp1251"))
    return [
        Case("settings_file", settings, check=expect_bytes(SETTINGS, COUNTER_SAVED)),
        Case("zodiac_folder", zodiac,
             steps=(Step("F3", (), lambda block: e2e.shipped_text("Zodiac/Pisces.txt")),)),
    ]


GROUPS = {
    "settings": settings_cases,
    "horoscope_text": horoscope_text_cases,
    "report_file": report_file_cases,
    "clip": clip_cases,
    "read_only_folder": read_only_folder_cases,
    "case_names": case_names_cases,
}


# Running a case.

def run_case(s, case, root):
    """Runs the program on the case's folder; (failure or None, what was seen)."""
    run, outside = root / "run", root / "outside"
    shutil.copytree(e2e.SOURCE_DIR / "data", run)
    (outside / "folder").mkdir(parents=True)
    (outside / "folder/kept.txt").write_bytes(b"kept\r\n")
    (outside / "outside.txt").write_bytes(OUTSIDE_TEXT)
    case.prepare(run, outside)
    before = snapshot(root)
    folder = str(run.resolve())
    seen = {"boxes": []}
    failure = None
    s.folder = run
    started = time.monotonic()
    s.start_program()
    try:
        def texts(expected):
            return tuple(t.replace("{run}", folder) for t in expected)

        boxes = boxes_until(s, s.main_windows)
        seen["window"] = f"{time.monotonic() - started:.1f} s"
        seen["boxes"] += boxes
        require_equal(tuple(boxes), texts(case.start_boxes), "the message boxes at start")
        main = s.wait_main_window()
        block = copy_view(s, main)
        if case.start_view == "block":
            e2e.check_block(block, e2e.LEAP_DAY)
        else:
            require_equal(block, case.start_view, "the view after the start")
        for step in case.steps:
            s.focus(main)
            s.keys(step.keys)
            if step.boxes:
                boxes = [answer_box(s) for _ in step.boxes]
            else:
                time.sleep(0.3)  # a box would be up by now
                boxes = [answer_box(s) for _ in s.message_boxes()]
            seen["boxes"] += boxes
            require_equal(tuple(boxes), texts(step.boxes), f"the message boxes after {step.keys}")
            if step.view is not None:
                require_equal(copy_view(s, main), step.view(block), f"the view after {step.keys}")

        peak, verdict = memory_verdict(s)
        seen["memory"] = f"{peak // 1024} MB"
        require(verdict is None, verdict)

        s.focus(main)
        s.keys("Escape")
        if case.close_boxes:
            boxes = [answer_box(s) for _ in case.close_boxes]
            seen["boxes"] += boxes
            require_equal(tuple(boxes), texts(case.close_boxes), "the message boxes at close")
            question = answer_box(s, ("Tab", "space"))  # from No to Yes
            require_equal(question, QUESTION, "the question at close")
        else:
            boxes = boxes_until(s, lambda: s.program.poll() is not None)
            seen["boxes"] += boxes
            require_equal(tuple(boxes), (), "the message boxes at close")
        require_equal(s.wait_exit(), 0, "the exit status")
        if case.check is not None:
            case.check(root)
    except Failure as error:
        failure = str(error)
        if s.program.poll() is None:
            failure += f" [{diagnosis(s.program.pid)}]"
    finally:
        if s.program.poll() is None:
            os.killpg(s.program.pid, signal.SIGKILL)
            s.program.wait()
    in_play = case.in_play | {SETTINGS}
    damage = differences(before, snapshot(root), in_play)
    if damage:
        seen["damaged"] = "; ".join(damage)
        failure = (failure + "; " if failure else "") + "files not the program's changed: " + \
            "; ".join(damage)
    program_log = s.root / "program.log"
    if failure and program_log.stat().st_size:
        log("--- program.log:\n" + program_log.read_text(errors="replace").rstrip())
    return failure, seen


def run_group(group, names):
    cases = [c for c in GROUPS[group]() if not names or c.name in names]
    require(cases, f"no case {names} in {group}")
    s = e2e.Session(e2e.LEAP_DAY)
    results = []
    try:
        s.start_x_server()
        s.start_window_manager()
        s.start_session_bus()  # the message boxes are read through the accessibility tree
        for case in cases:
            log(f"=== {group}/{case.name}")
            started = time.monotonic()
            root = s.root / case.name
            try:
                failure, seen = run_case(s, case, root)
            finally:
                for folder, _, _ in os.walk(root):  # a case may leave folders read-only
                    os.chmod(folder, 0o755)
            took = time.monotonic() - started
            results.append((case.name, failure, seen, took))
            log(f"--- {group}/{case.name}: {'FAILED: ' + failure if failure else 'passed'} "
                f"({took:.1f} s)")
    finally:
        s.program = None
        s.__exit__(None, None, None)
    log(f"\n{group}: case | result | window | boxes | peak memory | seconds")
    for name, failure, seen, took in results:
        log(f"  {name} | {'FAILED' if failure else 'passed'} | {seen.get('window', '-')} | "
            f"{seen['boxes']} | {seen.get('memory', '-')} | {took:.1f}")
    failed = [f"{group}/{name}: {failure}" for name, failure, _, _ in results if failure]
    for line in failed:
        log(f"FAILED {line}")
    return 1 if failed else 0


def run_as_nobody(group, names):
    """Runs the group again as nobody, from copies nobody may read: the program, these scripts
    and the data (the tree may lie in a private folder)."""
    if shutil.which("setpriv") is None:
        log("no setpriv: cannot run as nobody")
        return SKIP
    probe = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                            "true"], capture_output=True)
    if probe.returncode != 0:
        log("cannot become nobody")
        return SKIP
    base = Path(tempfile.mkdtemp(prefix="lunoris-hostile-", dir="/tmp"))
    try:
        source = base / "source"
        shutil.copytree(e2e.SOURCE_DIR / "data", source / "data")
        here = Path(__file__).resolve().parent
        (source / "tests/faults").mkdir(parents=True)
        shutil.copytree(here.parent / "e2e", source / "tests/e2e",
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copy(here / Path(__file__).name, source / "tests/faults")
        (base / "bin").mkdir()
        shutil.copy(e2e.BINARY, base / "bin/lunoris")
        subprocess.run(["chmod", "-R", "a+rX", str(base)], check=True)
        os.chmod(base, 0o755)
        home = base / "home"
        home.mkdir()
        shutil.chown(home, "nobody")
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=str(home), TMPDIR=str(home), LUNORIS_SOURCE_DIR=str(source),
                   LUNORIS_BINARY=str(base / "bin/lunoris"), LUNORIS_HOSTILE_AS_NOBODY="1")
        return subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                               sys.executable, str(source / "tests/faults" / Path(__file__).name),
                               group, *names], env=env, cwd=home).returncode
    finally:
        shutil.rmtree(base, ignore_errors=True)


def main(argv):
    if len(argv) < 2 or argv[1] not in GROUPS:
        print(f"usage: {argv[0]} {{{'|'.join(GROUPS)}}} [CASE...]", file=sys.stderr)
        return 2
    group, names = argv[1], argv[2:]
    log(f"group {group}, program {e2e.BINARY}")
    try:
        require(e2e.BINARY.is_file(), f"no program at {e2e.BINARY}")
        require(e2e.FAKETIME_LIBRARY is not None, "libfaketime is not installed")
        if any(c.as_nobody for c in GROUPS[group]()) and not os.environ.get(
                "LUNORIS_HOSTILE_AS_NOBODY"):
            if os.getuid() != 0:
                log("needs root to run as nobody")
                return SKIP
            return run_as_nobody(group, names)
        return run_group(group, names)
    except Failure as failure:
        log(f"FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
