"""A caller's grid through the art pipeline: fixed pixels kept exactly, the
rest solved."""

import numpy as np
import pytest

import sorvel


def smooth(height, width, channels):
    y, x = np.mgrid[0:height, 0:width]
    planes = [(x * 255 // (width - 1)), (y * 255 // (height - 1)), ((x + y) * 255 // (width + height - 2))]
    image = np.dstack(planes[:channels]).astype(np.uint8)
    return image[:, :, 0] if channels == 1 else image


MASKS = {
    # Most pixels fixed, holes scattered: the inpainting case.
    "scattered": lambda rng, h, w: rng.random((h, w)) > 0.3,
    # A few fixed pixels only: the solve fills nearly everything.
    "sparse": lambda rng, h, w: rng.random((h, w)) > 0.97,
    # One pixel alone fixed, and everything but one pixel fixed.
    "one fixed": lambda rng, h, w: np.pad(np.ones((1, 1), bool), ((h // 2, h - h // 2 - 1), (w // 3, w - w // 3 - 1))),
    "one free": lambda rng, h, w: ~np.pad(np.ones((1, 1), bool), ((1, h - 2), (w - 1, 0))),
    # A block hole, as a scratch or a logo removed leaves.
    "hole": lambda rng, h, w: ~np.pad(np.ones((h // 2, w // 3), bool), ((h // 4, h - h // 4 - h // 2), (w // 3, w - w // 3 - w // 3))),
}


@pytest.mark.parametrize("channels", [1, 3])
@pytest.mark.parametrize("mask", MASKS)
def test_fixed_pixels_are_kept_exactly(mask, channels):
    rng = np.random.default_rng(7)
    height, width = 37, 52  # odd: the grid's extra row and column stay outside the picture
    # Noise, so that neighbouring fixed pixels differ and every run is a shape of its own.
    values = rng.integers(0, 256, (height, width, channels), dtype=np.uint8)
    values = values[:, :, 0] if channels == 1 else values
    fixed = MASKS[mask](rng, height, width)
    out = sorvel.diffuse_mask(values, fixed)
    assert out.shape == values.shape and out.dtype == np.uint8
    assert np.array_equal(out[fixed], values[fixed])
    assert not out.placement.on_canvas and out.placement.bounds == (0, 0, width, height)


@pytest.mark.parametrize("channels", [1, 3])
def test_holes_in_a_smooth_image_fill_with_it(channels):
    rng = np.random.default_rng(3)
    image = smooth(64, 96, channels)
    fixed = rng.random((64, 96)) > 0.5
    out = sorvel.diffuse_mask(image, fixed)
    error = np.abs(out.astype(int) - image.astype(int))[~fixed]
    # A hole on the grid's edge levels off there (nothing flows out of the
    # grid), where the ramps go on: two of their steepest steps (4) at most.
    assert error.max() <= 8 and np.sqrt((error ** 2).mean()) <= 1


def test_a_ramp_between_two_fixed_columns_is_linear():
    # Fixed 0 on the left and 255 on the right: the harmonic solution is the
    # straight ramp between them, whatever the rows.
    width, height = 86, 40
    values = np.zeros((height, width), np.uint8)
    values[:, -1] = 255
    fixed = np.zeros((height, width), bool)
    fixed[:, [0, -1]] = True
    out = sorvel.diffuse_mask(values, fixed, iterations=40)
    ramp = np.arange(width) * 255 / (width - 1)
    assert np.abs(out - ramp).max() <= 3
    assert (np.diff(out.astype(int), axis=1) >= 0).all()  # never back down


def test_a_single_channel_grid_of_three_dimensions_comes_back_so():
    values = np.full((8, 8, 1), 100, np.uint8)
    fixed = np.eye(8, dtype=bool)
    assert sorvel.diffuse_mask(values, fixed).shape == (8, 8)


@pytest.mark.parametrize("values, fixed, kind, match", [
    (np.zeros((8, 8), np.float32), np.ones((8, 8), bool), TypeError, "uint8"),
    (np.zeros((8, 8, 2), np.uint8), np.ones((8, 8), bool), ValueError, "height x width"),
    (np.zeros((8, 8), np.uint8), np.ones((8, 9), bool), ValueError, "mask of"),
    (np.zeros((8, 8), np.uint8), np.zeros((8, 8), bool), sorvel.RefusedError, "no pixel of the mask is fixed"),
    (np.zeros((1, 8), np.uint8), np.ones((1, 8), bool), sorvel.RefusedError, "too few for the solver"),
])
def test_grids_refused(values, fixed, kind, match):
    with pytest.raises(kind, match=match):
        sorvel.diffuse_mask(values, fixed)
