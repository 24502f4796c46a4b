"""Sorvel from Python: the module's two pipelines on scenes, numpy out and in.

    import sorvel
    glow = sorvel.diffuse_paths("curves.json")             # H x W x 1 uint8
    soft = sorvel.diffuse_art(svg_text, preset="feather", distance=8, crop=True)
    picture = sorvel.render({"canvas": ..., "paths": [...]})  # H x W x 4
    filled = sorvel.diffuse_mask(image, known)             # beside cv2.inpaint
    many = sorvel.map(sorvel.diffuse_art, files, processes=8, preset="color")
    with sorvel.Pool(8) as pool:                            # workers kept for batch after batch
        more = pool.map(sorvel.render, other_files)

A scene is a path to a JSON or SVG file, SVG or JSON text, bytes, or a dict
in the JSON scene form. Every call loads the real module file through the
harness, acquires its suite as a client plug-in would and runs the command
line's session: the same checks, the same calls, the same pixels as
``sorvel paths`` and ``sorvel art`` write to their PNG files.

Threads: the harness keeps one host per process, so calls of the module
(diffuse_paths, diffuse_art, diffuse_mask, about) never overlap in one
process: a call while another thread's runs raises BusyError at once. The
GIL is released during a call, so other Python threads go on meanwhile.
render needs no module and may run in any number of threads at once.

A long call can be watched and stopped: ``progress=callback`` receives the
module's reports as ``callback(done, total)`` (cell updates), and the call
ends with CancelledError once it returns False; Ctrl-C (KeyboardInterrupt)
and an error the callback raises end it too, raised once the module has
stopped at its next poll. The module serves the next call as before. For
scenes side by side, use processes: sorvel.map or a sorvel.Pool, or dask_map and bag_map on a
Dask cluster of single-threaded worker processes.
"""

from . import _sorvel
from ._batch import Pool, map, shutdown
from ._calls import (About, Image, Placement, about, diffuse_art, diffuse_mask, diffuse_paths,
                     module_path, render)
from ._dask import bag_map, dask_map
from .errors import (BusyError, CancelledError, Error, ModuleError, ModuleStartError, RefusedError,
                     SceneError, SorvelWarning)

__version__ = _sorvel.version

__all__ = ["About", "BusyError", "CancelledError", "Error", "Image", "ModuleError", "ModuleStartError", "Placement", "Pool",
           "RefusedError", "SceneError", "SorvelWarning", "about", "bag_map", "dask_map",
           "diffuse_art", "diffuse_mask", "diffuse_paths", "map", "module_path", "render", "shutdown"]
