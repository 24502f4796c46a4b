"""The calls: a scene through one of the module's pipelines, as the command
line runs it, the host's picture of a scene, and a caller's grid solved."""

import json
import numbers
import os
import warnings
from dataclasses import dataclass

import numpy as np

from . import _sorvel
from .errors import CancelledError, Error, SorvelWarning

# Section - The module file
# =========================


def module_path(module=None):
    """The module file a call loads: ``module`` when given, else the
    ``SORVEL_MODULE`` environment variable, else the Sorvel.ztp the package
    carries beside itself."""
    if module is None:
        module = os.environ.get("SORVEL_MODULE") or os.path.join(os.path.dirname(__file__), "Sorvel.ztp")
    # A bare name would send the dynamic loader through its library folders.
    return os.path.abspath(os.fspath(module))


# Section - Scenes
# ================


def scene_source(scene):
    """(kind, name, text) of a scene given as a path, SVG or JSON text, bytes or a dict."""
    # The scene library tells SVG from JSON text, as it reads standard input.
    if isinstance(scene, dict):
        return "text", "<dict>", json.dumps(scene)
    if isinstance(scene, (bytes, bytearray, memoryview)):
        return "text", "<bytes>", bytes(scene)
    if isinstance(scene, os.PathLike):
        return "file", os.fspath(scene), ""
    if isinstance(scene, str):
        # A string is text when it opens as a scene does (markup or an object), else a path.
        first = scene.lstrip(" \t\r\n\ufeff")[:1]
        if first in ("<", "{"):
            return "text", "<text>", scene
        return "file", scene, ""
    raise TypeError(f"a scene is a path, SVG or JSON text, bytes or a dict, not {type(scene).__name__}")


def scene_name(scene):
    return scene_source(scene)[1]


# Section - Settings
# ==================


def _text(name, value):
    """An option's value as the command line's text, which the session checks."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name}: expected a number, not {value!r}")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    raise TypeError(f"{name}: expected a number, not {type(value).__name__}")


def settings(**options):
    """The options given (not None) as the command line's texts."""
    out = {}
    for name, value in options.items():
        if value is None:
            continue
        if name == "falloff" and isinstance(value, (tuple, list)):
            if len(value) != 2:
                raise TypeError("falloff: expected one distance or two (A, B)")
            out[name] = ",".join(_text(name, v) for v in value)
        elif name == "flags" and isinstance(value, (tuple, list)):
            out[name] = ",".join(value)
        elif name == "spread":
            out[name] = "1" if value else "0"
        else:
            out[name] = _text(name, value)
    return out


# Section - Results
# =================


@dataclass(frozen=True)
class Placement:
    """Where a picture lies in the scene: its extent in points (y up) and its
    pixels per point; ``on_canvas`` when it covers the scene's canvas."""

    left: float
    bottom: float
    right: float
    top: float
    pixels_per_point: float
    on_canvas: bool

    @property
    def bounds(self):
        return (self.left, self.bottom, self.right, self.top)


class Image(np.ndarray):
    """A picture: height x width x channels uint8 pixels, top row first (gray,
    gray and alpha, RGB or RGBA), with ``placement``, ``warnings`` (the
    texts also issued as SorvelWarning), ``planes`` (the raster's, 1 or 3),
    ``skipped`` (paths that paint nothing) and ``seconds`` (the call's)."""

    _fields = ("placement", "warnings", "planes", "skipped", "seconds")

    def __array_finalize__(self, obj):
        for field in self._fields:
            setattr(self, field, getattr(obj, field, None))

    # Pickled with its fields, so that results come back whole from worker processes.
    def __reduce__(self):
        constructor, arguments, state = super().__reduce__()
        return constructor, arguments, (state, {f: getattr(self, f) for f in self._fields})

    def __setstate__(self, state):
        array_state, fields = state
        super().__setstate__(array_state)
        for field, value in fields.items():
            setattr(self, field, value)


def _image(out, extra_warnings=(), issued=True):
    image = out["pixels"].view(Image)
    left, bottom, right, top = out["bounds"]
    image.placement = Placement(left, bottom, right, top, out["pixels_per_point"], out["on_canvas"])
    image.warnings = list(out["warnings"]) + list(extra_warnings)
    image.planes = out["planes"]
    image.skipped = out["skipped"]
    image.seconds = out["seconds"]
    for text in image.warnings if issued else ():
        warnings.warn(text, SorvelWarning, stacklevel=3)
    return image


def _call(name, function, *arguments):
    try:
        return function(*arguments)
    except Error as error:
        if error.scene is None:
            error.scene = name
        if isinstance(error, CancelledError) and getattr(error, "reached", None) is not None:
            error.image, error.reached = _image(error.reached, issued=False), None
        raise


# Section - Calls
# ===============


def diffuse_paths(scene, falloff=None, value=None, spread=None, *, resolution=None, width=None,
                  height=None, iterations=None, max_depth=None, crop=False, max_pixels=None,
                  module=None, progress=None):
    """diffusePaths on every path of the scene that paints, as ``sorvel paths``.

    None takes the scene's own, then the command line's default: ``falloff``
    A or (A, B) points (0 to 1000000), ``value`` 0 to 1 (below 1 laid per
    anchor), ``spread`` True or False; the size by ``resolution`` (pixels
    per point, default 1), ``width`` or ``height`` (pixels, the aspect kept);
    ``iterations`` 1 to 32767 (7), ``max_depth`` -1 to 30 (-1, no limit);
    ``max_pixels`` (40000000). On the scene's canvas unless ``crop``.
    ``progress(done, total)`` receives the module's progress reports (none
    for small solves) and stops the call, with CancelledError, by returning
    False; so does an error it raises, or Ctrl-C, raised once the module has
    stopped. The path pipeline reports no work done, only the work counted
    so far, and never asks whether to stop: it runs to its end, and then the
    stop is raised. Returns an Image."""
    kind, name, text = scene_source(scene)
    given = settings(falloff=falloff, value=value, spread=spread, resolution=resolution, width=width,
                     height=height, iterations=iterations, max_depth=max_depth, max_pixels=max_pixels)
    out = _call(name, _sorvel.diffuse, "paths", kind, name, text, given, bool(crop), module_path(module),
                progress)
    skipped = []
    if out["skipped"]:
        count = out["skipped"]
        skipped.append(f"{name}: skipped {count} {'path that paints' if count == 1 else 'paths that paint'}"
                       " nothing (no fill and no stroke, hidden or clipped away)")
    return _image(out, skipped)


def diffuse_art(scene, preset=None, distance=None, feather=None, flags=None, *, resolution=None,
                width=None, height=None, iterations=None, max_depth=None, crop=False, max_pixels=None,
                module=None, progress=None):
    """diffuseArt on the scene's artwork through one default set, as ``sorvel art``.

    None takes the scene's ``art`` keys, then the command line's default:
    ``preset`` "feather", "color" or "falloff" (feather), ``distance``
    points above 0 (4), ``feather`` 0 to 0.5 (0.25), ``flags`` a list of
    names replacing the set's, or "+name,-name" edits; the size, solver,
    ``crop`` and ``max_pixels`` as for diffuse_paths; ``progress`` too,
    with reports of cell updates done of those expected, and the module
    stops after the sweep it is in. Returns an Image."""
    kind, name, text = scene_source(scene)
    given = settings(preset=preset, distance=distance, feather=feather, flags=flags, resolution=resolution,
                     width=width, height=height, iterations=iterations, max_depth=max_depth,
                     max_pixels=max_pixels)
    return _image(_call(name, _sorvel.diffuse, "art", kind, name, text, given, bool(crop), module_path(module),
                        progress))


def render(scene, *, resolution=None, width=None, height=None, background=None, max_pixels=None):
    """The scene's artwork as the host's rasterizer draws it, as ``sorvel
    render`` writes it: RGBA (straight colour, transparent where nothing is
    drawn), or RGB over an opaque ``background`` (any SVG colour), on the
    scene's canvas when it has one (the frame diffuse_art's picture takes
    there, so the two overlay), else over the artwork's bounds; the size as
    for diffuse_art. A scene that paints nothing gives the background alone,
    with a warning. Needs no module, and so may run in several threads at
    once. Returns an Image."""
    kind, name, text = scene_source(scene)
    given = settings(resolution=resolution, width=width, height=height, background=background,
                     max_pixels=max_pixels)
    return _image(_call(name, _sorvel.render, kind, name, text, given))


def diffuse_mask(values, fixed, *, distance=1e6, iterations=None, max_depth=None, max_pixels=None,
                 module=None, progress=None):
    """A caller's grid solved through the art pipeline, as inpainting functions take one.

    ``values``: height x width (gray) or height x width x 3 (RGB) uint8;
    ``fixed``: height x width, true where a pixel keeps its value. The fixed
    pixels become artwork the host renders exactly (each colour's pixels
    one filled shape), the colour set solves every other pixel from them
    with the weight of ``distance`` points (pixels here; the default, the
    largest, makes the weight vanish: harmonic interpolation); ``progress``
    as for diffuse_paths. Returns an Image of the values' shape whose fixed
    pixels are the values' own."""
    array = np.asarray(values)
    mask = np.asarray(fixed)
    if array.dtype != np.uint8:
        raise TypeError(f"values: expected uint8 pixels, not {array.dtype}")
    if array.ndim == 3 and array.shape[2] == 1:
        array = array[:, :, 0]
    gray = array.ndim == 2
    if not (gray or (array.ndim == 3 and array.shape[2] == 3)):
        raise ValueError(f"values: expected height x width or height x width x 3 pixels, not {array.shape}")
    if mask.shape != array.shape[:2]:
        raise ValueError(f"fixed: expected a mask of {array.shape[:2]}, not {mask.shape}")
    planes = array[:, :, np.newaxis] if gray else array
    given = settings(preset="color", distance=distance, iterations=iterations, max_depth=max_depth,
                     max_pixels=max_pixels, flags="-threePlanes" if gray else None)
    try:
        out = _call("<grid>", _sorvel.diffuse_mask, np.ascontiguousarray(planes),
                    np.ascontiguousarray(mask != 0, dtype=np.uint8), given, module_path(module), progress)
    except CancelledError as error:
        if gray and error.image is not None:
            error.image = error.image[:, :, 0]
        raise
    image = _image(out)
    return image[:, :, 0] if gray else image


@dataclass(frozen=True)
class About:
    """The package's version, the module file, its plug-in name and the suites it publishes."""

    version: str
    module: str
    plugin: str
    suites: tuple

    def __str__(self):
        lines = [f"sorvel {self.version}", f"module file: {self.module}", f"plug-in name: {self.plugin}"]
        lines += [f"publishes: \"{s['name']}\" version {s['version']}, internal version {s['internal_version']}"
                  for s in self.suites]
        return "\n".join(lines)


def about(module=None):
    """The module started once and described, as ``sorvel about`` does."""
    path = module_path(module)
    out = _call(None, _sorvel.about, path)
    return About(_sorvel.version, out["module"], out["plugin"], tuple(out["suites"]))
