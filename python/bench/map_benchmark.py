#!/usr/bin/env python3
"""Scenes a second through sorvel.map at 1, 2, 4 and 8 processes, through
Dask on a local cluster of as many single-threaded worker processes, and
through the command line's -j N on the same files, each as a ratio to its
own one-process rate. A benchmark, not a test: run it on a quiet machine.

    python3 python/bench/map_benchmark.py [--scenes 400] [--processes 1,2,4,8] [--cli PATH]

Each figure is the best of --runs runs (default 3). A map call includes its
pool's start (workers forked from a server with the package imported); a
kept sorvel.Pool's and a Dask figure exclude the workers' start, which a
pipeline pays once; the command line's includes its workers' start.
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
                    sorvel.dask_map(sorvel.diffuse_paths, files[:2 * n], client)  # every worker warm

                    def run():
                        start = time.perf_counter()
                        sorvel.dask_map(sorvel.diffuse_paths, files, client, resolution=arguments.resolution)
                        return time.perf_counter() - start
                    rows["Dask LocalCluster"][n] = best(arguments.runs, run)

    print(f"\n| {'way':<18} | " + " | ".join(f"{n} proc. files/s (ratio)" for n in counts) + " |")
    print("|" + "---|" * (len(counts) + 1))
    for way, seconds in rows.items():
        cells = []
        for n in counts:
            if seconds.get(n) is None:
                cells.append("-")
                continue
            rate = len(files) / seconds[n]
            cells.append(f"{rate:8.0f} ({seconds[counts[0]] / seconds[n]:.2f})")
        print(f"| {way:<18} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
