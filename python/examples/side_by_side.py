#!/usr/bin/env python3
"""The same masked images through sorvel.diffuse_mask, OpenCV's cv2.inpaint
(both methods) and scikit-image's inpaint_biharmonic, beside a direct sparse
solve of the discrete Laplace equation (SciPy), in one run.

For each image and mask it prints each method's time (the median of
alternating runs) as a ratio to Sorvel's, and its RMS error in 8-bit levels
over the pixels it filled: against the direct solve (the harmonic fill that
Sorvel's multigrid approximates: five-point Laplacian, fixed pixels as
given, nothing flowing out of the grid's edges) and against the image before
it was masked.

    python3 python/examples/side_by_side.py [--sizes 128,256,512] [--runs 5]
"""

import argparse
import statistics
import time

import cv2
import numpy as np
import scipy.sparse
import scipy.sparse.linalg
from skimage.restoration import inpaint_biharmonic

import sorvel


def test_image(size):
    """A smooth gray image with some structure: two waves over a ramp."""
    y, x = np.mgrid[0:size, 0:size] / size
    image = 0.45 * x + 0.25 * y + 0.15 * np.sin(9 * x + 4 * y) + 0.1 * np.cos(13 * y - 3 * x) + 0.1
    return np.clip(np.round(image * 255), 0, 255).astype(np.uint8)


def masks(size, rng):
    """Named masks of the pixels to fill (True: unknown)."""
    scattered = rng.random((size, size)) < 0.3
    blocks = np.zeros((size, size), bool)
    for _ in range(6):
        top, left = rng.integers(0, size - size // 6, 2)
        blocks[top:top + size // 8, left:left + size // 6] = True
    scratches = np.zeros((size, size), np.uint8)
    for _ in range(5):
        a, b = rng.integers(0, size, 2), rng.integers(0, size, 2)
        cv2.line(scratches, tuple(int(v) for v in a), tuple(int(v) for v in b), 1, max(2, size // 64))
    return {"30% scattered": scattered, "6 blocks": blocks, "5 scratches": scratches.astype(bool)}


def direct_solve(image, unknown):
    """The harmonic fill, exactly: one sparse linear system over the unknown pixels."""
    h, w = image.shape
    index = -np.ones((h, w), np.int64)
    index[unknown] = np.arange(unknown.sum())
    rows, cols, vals = [], [], []
    rhs = np.zeros(unknown.sum())
    ys, xs = np.nonzero(unknown)
    me = index[ys, xs]
    degree = np.zeros(len(me))
    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        ny, nx = ys + dy, xs + dx
        inside = (ny >= 0) & (ny < h) & (nx >= 0) & (nx < w)
        degree += inside
        ny, nx, m = ny[inside], nx[inside], me[inside]
        neighbour = index[ny, nx]
        free = neighbour >= 0
        rows.append(m[free])
        cols.append(neighbour[free])
        vals.append(-np.ones(free.sum()))
        np.add.at(rhs, m[~free], image[ny[~free], nx[~free]].astype(float))
    rows.append(me)
    cols.append(me)
    vals.append(degree)
    matrix = scipy.sparse.csr_matrix((np.concatenate(vals), (np.concatenate(rows), np.concatenate(cols))))
    out = image.astype(float)
    out[unknown] = scipy.sparse.linalg.spsolve(matrix, rhs)
    return out


METHODS = {
    "sorvel.diffuse_mask": lambda image, unknown: sorvel.diffuse_mask(image, ~unknown),
    "cv2.inpaint TELEA": lambda image, unknown: cv2.inpaint(image, unknown.astype(np.uint8), 3, cv2.INPAINT_TELEA),
    "cv2.inpaint NS": lambda image, unknown: cv2.inpaint(image, unknown.astype(np.uint8), 3, cv2.INPAINT_NS),
    "skimage biharmonic": lambda image, unknown: inpaint_biharmonic(image, unknown) * 255,
    "direct sparse solve": direct_solve,
}


def rms(a, b, where):
    return float(np.sqrt(np.mean((np.asarray(a, float)[where] - np.asarray(b, float)[where]) ** 2)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="128,256,512")
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    rng = np.random.default_rng(2027)
    print(f"{'image, mask':<28} {'method':<21} {'time':>9} {'x sorvel':>9} {'RMS vs solve':>13} {'RMS vs image':>13}")
    for size in (int(s) for s in arguments.sizes.split(",")):
        image = test_image(size)
        for name, unknown in masks(size, rng).items():
            # The masked pixels hold no information: zero them, as a real hole would.
            masked = np.where(unknown, 0, image).astype(np.uint8)
            times = {method: [] for method in METHODS}
            results = {}
            for _ in range(arguments.runs):  # alternating, so that no method gets a quieter machine
                for method, run in METHODS.items():
                    start = time.perf_counter()
                    results[method] = run(masked, unknown)
                    times[method].append(time.perf_counter() - start)
            reference = results["direct sparse solve"]
            base = statistics.median(times["sorvel.diffuse_mask"])
            assert np.array_equal(np.asarray(results["sorvel.diffuse_mask"])[~unknown], image[~unknown])
            for method in METHODS:
                median = statistics.median(times[method])
                print(f"{f'{size}x{size}, {name}':<28} {method:<21} {median * 1e3:7.1f}ms {median / base:9.2f}"
                      f" {rms(results[method], reference, unknown):13.3f} {rms(results[method], image, unknown):13.3f}")
        print()


if __name__ == "__main__":
    main()
