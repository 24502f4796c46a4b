"""The package under test is the build tree's (build/<preset>/python/ on
sys.path, as scripts/test sets it); the command line beside it writes the
pictures the arrays are held against."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image as PngImage

import sorvel

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def command_line():
    given = os.environ.get("SORVEL_CLI")
    if given:
        return pathlib.Path(given)
    # The build tree's package lies in build/<preset>/python/sorvel/, the tool in build/<preset>/bin/.
    return pathlib.Path(sorvel.__file__).resolve().parents[2] / "bin" / "sorvel"


def run_cli(*arguments):
    """The command line's exit code and standard error."""
    done = subprocess.run([str(command_line()), *map(str, arguments)], capture_output=True, text=True)
    return done.returncode, done.stderr


def png_pixels(path):
    """A PNG file's pixels as height x width x channels."""
    pixels = np.asarray(PngImage.open(path))
    return pixels[:, :, np.newaxis] if pixels.ndim == 2 else pixels


@pytest.fixture
def cli_picture(tmp_path):
    """The command line's picture of a scene: (pipeline, scene, *options) -> pixels."""

    def picture(pipeline, scene, *options):
        out = tmp_path / "cli.png"
        code, err = run_cli(pipeline, scene, "-o", out, "--quiet", *options)
        assert code == 0, err
        return png_pixels(out)

    return picture


@pytest.fixture
def examples():
    return EXAMPLES


def small_scene(k):
    """A JSON scene of one curve on a canvas, a little different for each k."""
    return {
        "canvas": {"x": 0, "y": 0, "width": 48, "height": 32},
        "falloffA": 4 + k % 5, "falloffB": 6,
        "paths": [{"closed": False, "fill": "#3070c0",
                   "anchors": [[6, 6 + k % 7], {"at": [24, 26], "in": [16, 26], "out": [32, 26]}, [42, 8]]}],
    }


@pytest.fixture
def scene_dict():
    with open(EXAMPLES / "ribbon.json") as f:
        return json.load(f)
