#!/usr/bin/env python3
"""Runs the benchmarks of ЛУНОРИС once and prints one table.

The start-up programs are started many times each, alternating with their floor, under one
Xvfb server (the xcb platform, as a user's X session shows them); the in-process benchmarks
take their own medians. Raw figures go to BUILD/bench-results/.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TIMEOUT_S = 120


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, display) or (None, None)."""
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        proc.kill()
        return None, None
    return proc, ":" + number


def find_settings(folder: Path):
    """basa/Save.Bmp as the program finds it: each part matched without regard to case."""
    path = folder
    for part in ("basa", "Save.Bmp"):
        matches = [p for p in path.iterdir() if p.name.lower() == part.lower()] \
            if path.is_dir() else []
        if not matches:
            return None
        path = matches[0]
    return path


def run_json(command, env, cwd, spawn_stamp=False):
    """Runs a program and returns the JSON objects it printed, one a line."""
    env = dict(env)
    if spawn_stamp:
        env["BENCH_SPAWN_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True,
                          timeout=TIMEOUT_S)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed ({done.returncode}):\n{done.stderr}")
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=25, help="start-ups of each program")
    parser.add_argument("--dates", type=int, default=1000, help="date changes")
    parser.add_argument("--platform", choices=["xcb", "offscreen"], default="xcb")
    args = parser.parse_args()

    bench = args.build / "bench"
    load_before = os.getloadavg()[0]
    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    runtime = tempfile.TemporaryDirectory(prefix="lunoris-bench-xdg-")
    os.chmod(runtime.name, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime.name

    xvfb = None
    platform = args.platform
    if platform == "xcb":
        xvfb, display = start_xvfb()
        if xvfb is None:
            print("Xvfb is not available: falling back to the offscreen platform",
                  file=sys.stderr)
            platform = "offscreen"
        else:
            env["DISPLAY"] = display
    env["QT_QPA_PLATFORM"] = platform

    try:
        with tempfile.TemporaryDirectory(prefix="lunoris-bench-") as work:
            folder = Path(work) / "data"
            shutil.copytree(args.source / "data", folder)
            startup = {"lunoris": [bench / "bench_startup_lunoris"],
                       "floor": [bench / "bench_startup_floor"]}

            # The first start creates the settings file; the second of each warms the caches.
            run_json(startup["lunoris"], env, folder)
            if find_settings(folder) is None:
                sys.exit("the first start did not create basa/Save.Bmp")
            for name in ("lunoris", "floor"):
                run_json(startup[name], env, folder, spawn_stamp=True)

            starts = {"lunoris": [], "floor": []}
            for i in range(args.runs):
                order = ("floor", "lunoris") if i % 2 == 0 else ("lunoris", "floor")
                for name in order:
                    starts[name] += run_json(startup[name], env, folder, spawn_stamp=True)
            if find_settings(folder) is None:
                sys.exit("the settings file went missing during the start-ups")
            if len(starts["lunoris"]) != len(starts["floor"]):
                sys.exit("a start-up printed no figures")

            date = run_json([bench / "bench_date_change", args.source / "data",
                             str(args.dates)], env, work)[0]
            core = {r["bench"]: r for r in run_json([bench / "bench_core"], env, work)}
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()

    def med(name, key):
        return statistics.median(r[key] for r in starts[name])

    time_lun, time_floor = med("lunoris", "startup_ms"), med("floor", "startup_ms")
    # Each round starts both programs back to back: the median of the rounds' ratios follows
    # a machine whose speed drifts during the run better than the ratio of the two medians.
    time_ratio = statistics.median(
        lun["startup_ms"] / floor["startup_ms"]
        for lun, floor in zip(starts["lunoris"], starts["floor"]))
    rss_lun, rss_floor = med("lunoris", "maxrss_kb") / 1024, med("floor", "maxrss_kb") / 1024
    date_lun, date_floor = date["median_us"], date["floor_median_us"]

    def yes(ok):
        return "yes" if ok else "NO"

    rows = [
        ("start-up to first paint, ms", f"{time_lun:.1f}", f"{time_floor:.1f}",
         f"x{time_ratio:.3f}", "<= x1.25", yes(time_ratio <= 1.25)),
        ("start-up peak RSS, MiB", f"{rss_lun:.1f}", f"{rss_floor:.1f}",
         f"+{rss_lun - rss_floor:.1f}", "<= floor + 12", yes(rss_lun <= rss_floor + 12)),
        ("date change, 5 systems marked, us", f"{date_lun:.0f}", f"{date_floor:.0f}",
         f"x{date_lun / date_floor:.2f}", "<= x1.5", yes(date_lun <= 1.5 * date_floor)),
        ("sign lookups, 366 days, us", f"{core['sign_lookups_year']['median_us']:.1f}",
         "-", "-", "absolute", "-"),
        ("load 20 KB horoscope, us", f"{core['horoscope_load_20k']['median_us']:.1f}",
         "-", "-", "absolute", "-"),
    ]
    header = ("benchmark", "value", "floor", "ratio/diff", "goal", "met")
    widths = [max(len(str(r[c])) for r in rows + [header]) for c in range(len(header))]
    line = "+".join("-" * (w + 2) for w in widths)
    print("+" + line + "+")
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("+" + line + "+")
    for r in rows:
        print("| " + " | ".join(str(v).ljust(w) for v, w in zip(r, widths)) + " |")
    print("+" + line + "+")

    lq, uq = quartiles([r["startup_ms"] for r in starts["lunoris"]])
    fq, fu = quartiles([r["startup_ms"] for r in starts["floor"]])
    print(f"platform {platform}{' (Xvfb ' + display + ')' if xvfb else ''}; "
          f"{args.runs} start-ups each, alternating; medians; start-up ratio the median of "
          f"the rounds' ratios (ratio of the medians x{time_lun / time_floor:.2f}); "
          f"start-up quartiles {lq:.0f}..{uq:.0f} ms vs {fq:.0f}..{fu:.0f} ms; "
          f"before main() {med('lunoris', 'before_main_ms'):.0f} vs "
          f"{med('floor', 'before_main_ms'):.0f} ms, main() to painted "
          f"{med('lunoris', 'main_to_painted_ms'):.0f} vs "
          f"{med('floor', 'main_to_painted_ms'):.0f} ms; "
          f"{date['repetitions']} date changes, p10..p90 {date['p10_us']:.0f}..{date['p90_us']:.0f}"
          f" us vs {date['floor_p10_us']:.0f}..{date['floor_p90_us']:.0f} us, "
          f"report {date['mean_report_bytes']} bytes; "
          f"load average {load_before:.1f} at the start, {os.getloadavg()[0]:.1f} at the end")

    results = args.build / "bench-results"
    results.mkdir(exist_ok=True)
    stamp = time.strftime("%Y%m%d-%H%M%S")
    (results / f"{stamp}.json").write_text(json.dumps(
        {"platform": platform, "startup": starts, "date_change": date, "core": core},
        indent=1, ensure_ascii=False))


if __name__ == "__main__":
    main()
