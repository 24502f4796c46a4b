"""Each call's main path, held against the command line's pictures."""

import os
import pathlib
import warnings

import numpy as np
import pytest

import sorvel

# (pipeline, scene, the call's options, the command line's options): every
# size form, both pipelines, the canvas and the crop, flags, the solver.
CASES = [
    ("paths", "curves.json", {}, []),
    ("paths", "ribbon.json", {"resolution": 1.5}, ["--resolution", "1.5"]),
    ("paths", "outline.json", {"falloff": (6, 12), "value": 0.5}, ["--falloff", "6,12", "--value", "0.5"]),
    ("paths", "logo.svg", {"width": 180, "spread": False}, ["--width", "180", "--no-spread"]),
    ("paths", "curves.json", {"height": 90, "iterations": 3, "max_depth": 2},
     ["--height", "90", "--iterations", "3", "--max-depth", "2"]),
    ("art", "shapes.svg", {"preset": "feather", "distance": 8, "resolution": 2, "crop": True},
     ["--preset", "feather", "--distance", "8", "--resolution", "2", "--crop"]),
    ("art", "dots.svg", {"preset": "color", "distance": 400}, ["--preset", "color", "--distance", "400"]),
    ("art", "glow.svg", {"preset": "falloff", "crop": True}, ["--preset", "falloff", "--crop"]),
    ("art", "logo.svg", {"flags": ["threePlanes", "seedFromPixels", "invertMask", "swapRenderOptions"],
                         "feather": 0.1, "width": 100},
     ["--flags", "threePlanes,seedFromPixels,invertMask,swapRenderOptions", "--feather", "0.1", "--width", "100"]),
    ("art", "shapes.svg", {"flags": "-padBounds,+invertOutput"}, ["--flags", "-padBounds,+invertOutput"]),
]


@pytest.mark.parametrize("pipeline, scene, options, cli", CASES, ids=[f"{c[0]}-{c[1]}-{i}" for i, c in enumerate(CASES)])
def test_arrays_are_the_command_lines_pixels(pipeline, scene, options, cli, examples, cli_picture):
    call = sorvel.diffuse_paths if pipeline == "paths" else sorvel.diffuse_art
    image = call(examples / scene, **options)
    expected = cli_picture(pipeline, examples / scene, *cli)
    assert image.dtype == np.uint8 and image.shape == expected.shape
    assert np.array_equal(image, expected)
    assert image.planes in (1, 3)
    assert image.shape[2] == image.planes + (0 if options.get("crop") or not image.placement.on_canvas else 1)


def test_every_form_of_a_scene_gives_the_same_pixels(examples, scene_dict):
    svg = (examples / "logo.svg").read_text()
    by_file = sorvel.diffuse_paths(str(examples / "logo.svg"))
    for form in (examples / "logo.svg", svg, svg.encode(), "\ufeff  " + svg):
        assert np.array_equal(sorvel.diffuse_paths(form), by_file)
    ribbon = examples / "ribbon.json"
    from_file = sorvel.diffuse_paths(ribbon)
    for form in (scene_dict, ribbon.read_text(), ribbon.read_bytes()):
        assert np.array_equal(sorvel.diffuse_paths(form), from_file)
    assert np.array_equal(sorvel.diffuse_art(scene_dict, preset="color"), sorvel.diffuse_art(ribbon, preset="color"))


def test_placement_is_the_scene_extent(examples):
    # On the canvas: the canvas, at the resolution asked for.
    on_canvas = sorvel.diffuse_paths(examples / "ribbon.json", resolution=2)
    p = on_canvas.placement
    assert p.on_canvas and p.pixels_per_point == 2
    assert on_canvas.shape[1] == round((p.right - p.left) * 2) and on_canvas.shape[0] == round((p.top - p.bottom) * 2)
    # Cropped: the raster's extent in the scene's points, whatever the resolution.
    one = sorvel.diffuse_paths(examples / "curves.json").placement
    two = sorvel.diffuse_paths(examples / "curves.json", resolution=2).placement
    assert two.pixels_per_point == 2 and not two.on_canvas
    assert two.bounds == pytest.approx(one.bounds, abs=1.0)


def test_render_is_the_artwork_on_its_canvas(examples):
    picture = sorvel.render(examples / "dots.svg")
    art = sorvel.diffuse_art(examples / "dots.svg", preset="color", distance=400)
    assert picture.shape == art.shape[:2] + (4,) and picture.placement == art.placement
    alpha = picture[:, :, 3]
    # Discs on a transparent canvas: some pixels opaque, most untouched, edges between.
    assert (alpha == 255).any() and (alpha == 0).mean() > 0.5 and ((alpha > 0) & (alpha < 255)).any()
    # Where a disc covers a pixel wholly, the colour set keeps the rendered colour.
    opaque = alpha == 255
    assert np.array_equal(picture[opaque][:, :3], art[opaque][:, :3])
    assert (picture[alpha == 0] == 0).all()
    # A size in pixels gives the frame the art pipeline's picture takes.
    sized = sorvel.render(examples / "logo.svg", width=333)
    assert sized.placement == sorvel.diffuse_art(examples / "logo.svg", width=333).placement
    # Twice the resolution, twice the size.
    assert sorvel.render(examples / "dots.svg", resolution=2).shape == (2 * picture.shape[0], 2 * picture.shape[1], 4)


def test_render_without_a_canvas_covers_the_artwork():
    scene = {"paths": [{"closed": True, "fill": [255, 0, 0], "anchors": [[10, 10], [30, 10], [30, 20], [10, 20]]}]}
    picture = sorvel.render(scene, resolution=2)
    assert picture.shape == (20, 40, 4) and not picture.placement.on_canvas
    assert (picture == [255, 0, 0, 255]).all()
    # A size in pixels is met, whatever the resolution it takes.
    for width in (37, 41, 99):
        assert sorvel.render(scene, width=width).shape[1] == width
    assert sorvel.render(scene, height=33).shape[0] == 33


def test_scene_warnings_are_issued_and_kept():
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">'
           '<rect x="5" y="5" width="30" height="20" fill="#204080"/>'
           '<text x="5" y="5" font-family="No Such Face">label</text></svg>')
    with pytest.warns(sorvel.SorvelWarning) as caught:
        image = sorvel.diffuse_art(svg)
    assert image.warnings and all("No Such Face" in w for w in image.warnings)
    assert [str(w.message) for w in caught] == image.warnings


def test_skipped_paths_are_said_as_the_command_line_says_them():
    scene = {"paths": [{"closed": True, "fill": None, "anchors": [[0, 0], [10, 0], [10, 10]]},
                       {"closed": False, "anchors": [[0, 0], [20, 5]]}]}
    with pytest.warns(sorvel.SorvelWarning, match=r"<dict>: skipped 1 path that paints nothing \(no fill"):
        image = sorvel.diffuse_paths(scene)
    assert image.skipped == 1


def test_about_names_the_module_and_its_suite():
    about = sorvel.about()
    assert about.version == sorvel.__version__
    assert {"name": "ZT Sorvel Suite", "version": 1, "internal_version": 1} in about.suites
    assert os.path.isabs(about.module) and os.path.exists(about.module)
    assert 'publishes: "ZT Sorvel Suite" version 1' in str(about)


def test_a_module_named_by_the_environment_is_the_one_loaded(monkeypatch, tmp_path):
    copy = tmp_path / "Copy.ztp"
    copy.write_bytes(pathlib.Path(sorvel.module_path()).read_bytes())
    monkeypatch.setenv("SORVEL_MODULE", str(copy))
    assert sorvel.about().module == str(copy)


def test_images_keep_their_fields_through_pickling_and_slicing(examples):
    import pickle
    image = sorvel.diffuse_paths(examples / "ribbon.json")
    again = pickle.loads(pickle.dumps(image))
    assert np.array_equal(again, image) and again.placement == image.placement
    assert again.planes == image.planes and again.warnings == image.warnings
    assert image[:10].placement == image.placement


def test_calls_release_the_gil(examples):
    import threading
    import time
    # While a long call runs in a thread, this thread keeps running Python.
    done = threading.Event()
    ticks = 0

    def long_call():
        sorvel.diffuse_paths(examples / "large.json")
        done.set()

    worker = threading.Thread(target=long_call)
    worker.start()
    while not done.is_set():
        ticks += 1
        time.sleep(0.001)
    worker.join()
    assert ticks > 20
