#!/usr/bin/env python3
"""Scenes a second through sorvel.map at 1, 2, 4 and 8 processes, a kept
sorvel.Pool, Dask on a local cluster of as many single-threaded worker
processes, and the command line's -j N on the same files. A benchmark, not
a test: run it on a quiet machine, or pinned (taskset -c 0-8 python3 ...).

    python3 python/bench/map_benchmark.py [--scenes 400] [--processes 1,2,4,8] [--cli PATH]

Each figure is the best of --runs runs (default 3). Two ratios follow each
rate. "own" is to the same way at one process: for sorvel.map that is the
calls in the calling process (map with processes=1 runs no pool), for a
kept Pool and Dask one worker process of the same kind (whose pictures
cross to the caller as they do with eight), for the command line -j 1.
"in-process" is to the calls in the calling process, the one baseline of
every Python row. A map call with keep=True reuses its workers, so it
excludes their start after the first run, as a kept Pool's and a Dask
figure do; the command line's includes its workers' start.

A Dask figure times one dask_map call of all the scenes, from the call to
its list of pictures, on a cluster started beforehand whose every worker
has loaded the package and the module and run a few tasks of its own
(one worker's figure, the baseline of "own", alike); the scheduler runs
in this process, as a LocalCluster's does.
"""

import argparse
import json
import os
import pathlib
import subprocess
import tempfile
import time
import warnings

import sorvel


def scene(k):
    """A small scene: three curves on a 160 x 120 point canvas, each a little different."""
    curves = []
    for c in range(3):
        y = 20 + 35 * c + k % 9
        curves.append({"closed": False, "anchors": [[10, y], {"at": [80, y + 20 - (k % 5) * 6],
                       "in": [50, y + 25], "out": [110, y + 15]}, [150, y - 5]],
                       "falloffA": 6 + (k + c) % 7})
    return {"canvas": {"x": 0, "y": 0, "width": 160, "height": 120}, "falloffB": 9, "paths": curves}


def best(runs, timed):
    return min(timed() for _ in range(runs))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scenes", type=int, default=400)
    parser.add_argument("--processes", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--resolution", type=float, default=2)
    parser.add_argument("--cli", help="the sorvel command line (default: beside the build tree's package)")
    arguments = parser.parse_args()
    counts = [int(n) for n in arguments.processes.split(",")]
    cli = arguments.cli or pathlib.Path(sorvel.__file__).resolve().parents[2] / "bin" / "sorvel"

    with tempfile.TemporaryDirectory() as folder:
        files = []
        for k in range(arguments.scenes):
            path = pathlib.Path(folder) / f"scene{k:04d}.json"
            path.write_text(json.dumps(scene(k)))
            files.append(str(path))
        out = pathlib.Path(folder) / "out"
        out.mkdir()
        one = sorvel.diffuse_paths(files[0], resolution=arguments.resolution)
        print(f"{len(files)} scenes, pictures of {one.shape[1]} x {one.shape[0]} pixels, "
              f"{os.cpu_count()} cores")

        def timed_map(n):
            def run():
                start = time.perf_counter()
                sorvel.map(sorvel.diffuse_paths, files, processes=n, progress=False,
                           resolution=arguments.resolution)
                return time.perf_counter() - start
            return run

        def timed_cli(n):
            def run():
                start = time.perf_counter()
                subprocess.run([str(cli), "paths", *files, "-o", f"{out}/", "-j", str(n), "--quiet",
                                "--resolution", str(arguments.resolution)], check=True)
                return time.perf_counter() - start
            return run

        rows = {"sorvel.map": {}, "sorvel.Pool (kept)": {}, "Dask LocalCluster": {}, "sorvel -j N": {}}
        for n in counts:
            rows["sorvel.map"][n] = best(arguments.runs, timed_map(n))
            rows["sorvel -j N"][n] = best(arguments.runs, timed_cli(n)) if os.path.exists(cli) else None
            with sorvel.Pool(n) as pool:
                pool.map(sorvel.diffuse_paths, files[:2 * n], progress=False)  # every worker started

                def run():
                    start = time.perf_counter()
                    pool.map(sorvel.diffuse_paths, files, progress=False, resolution=arguments.resolution)
                    return time.perf_counter() - start
                rows["sorvel.Pool (kept)"][n] = best(arguments.runs, run)
        import distributed
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            for n in counts:
                with distributed.LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                                              dashboard_address=None, silence_logs=40) as cluster, \
                        distributed.Client(cluster) as client:
                    # Every worker has the package and the module loaded, and has run a task, before the timing.
                    client.run(sorvel.diffuse_paths, files[0])
                    sorvel.dask_map(sorvel.diffuse_paths, files[:2 * n], client)

                    def run():
                        start = time.perf_counter()
                        sorvel.dask_map(sorvel.diffuse_paths, files, client, resolution=arguments.resolution)
                        return time.perf_counter() - start
                    rows["Dask LocalCluster"][n] = best(arguments.runs, run)

    base = rows["sorvel.map"][1] if 1 in rows["sorvel.map"] else None
    print(f"\n| {'way':<18} | " + " | ".join(f"{n} proc.: files/s, ratio own, in-process" for n in counts) + " |")
    print("|" + "---|" * (len(counts) + 1))
    for way, seconds in rows.items():
        cells = []
        for n in counts:
            if seconds.get(n) is None:
                cells.append("-")
                continue
            own = f"{seconds[counts[0]] / seconds[n]:.2f}"
            inside = f"{base / seconds[n]:.2f}" if base and way != "sorvel -j N" else "-"
            cells.append(f"{len(files) / seconds[n]:6.0f}, {own}, {inside}")
        print(f"| {way:<18} | " + " | ".join(cells) + " |")
    print("\nown: to the same way at one process (map: in the calling process; Pool, Dask: one worker; "
          "command line: -j 1); in-process: to map in the calling process")


if __name__ == "__main__":
    main()
