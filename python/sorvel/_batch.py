"""Many scenes at once: one call a scene in a pool of worker processes.

The harness keeps one host per process, so scenes run side by side only in
processes of their own: each worker process calls the module one scene at a
time, as the command line's ``-j N`` workers do."""

import atexit
import functools
import multiprocessing
import os
import sys
import warnings
from multiprocessing import shared_memory

import numpy as np

from .errors import SorvelWarning

# Arrays from this size on come back through shared memory: pickled through
# a worker's pipe, a picture of a few hundred kilobytes costs the caller more
# than the call that made it, and the caller's one thread would bound the
# whole pool.
_SHARED_BYTES = 1 << 16


class _Shared:
    """An array a worker made, in a block of shared memory of its own until
    the caller takes it (copied out, the block released); the array's class
    and fields (an Image's placement, warnings, ...) travel with it."""

    def __init__(self, array):
        self.shape, self.dtype, self.kind = array.shape, array.dtype, type(array)
        self.fields = {f: getattr(array, f, None) for f in getattr(array, "_fields", ())}
        memory = shared_memory.SharedMemory(create=True, size=array.nbytes)
        try:
            np.ndarray(array.shape, array.dtype, buffer=memory.buf)[...] = array
            self.name = memory.name
        except BaseException:
            memory.unlink()
            raise
        finally:
            memory.close()

    def take(self):
        memory = shared_memory.SharedMemory(name=self.name)
        try:
            array = np.array(np.ndarray(self.shape, self.dtype, buffer=memory.buf))
        finally:
            memory.close()
            memory.unlink()
        array = array.view(self.kind)
        for field, value in self.fields.items():
            setattr(array, field, value)
        return array


class _Task:
    """``function`` on one scene, in a worker: its warnings kept for the caller
    (who issues them again) rather than printed by the worker."""

    def __init__(self, function, errors, shared=False):
        self.function = function
        self.errors = errors
        self.shared = shared  # in a worker of a pool: large arrays through shared memory

    def __call__(self, scene):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", SorvelWarning)
            try:
                result = self.function(scene)
            except Exception as error:  # handed to the caller, who raises it or returns it
                if self.errors == "raise":
                    return False, error, []
                result = error
        if self.shared and isinstance(result, np.ndarray) and result.nbytes >= _SHARED_BYTES:
            result = _Shared(result)
        return True, result, [(str(w.message), w.category) for w in caught]


class _Progress:
    """tqdm's bar where it is installed, else a count on standard error; None
    shows it when standard error is a terminal."""

    def __init__(self, total, shown):
        self.bar = None
        self.shown = sys.stderr.isatty() if shown is None else bool(shown)
        self.total, self.done = total, 0
        if not self.shown:
            return
        try:
            from tqdm import tqdm
        except ImportError:
            return
        self.bar = tqdm(total=total, unit="scene")

    def step(self):
        self.done += 1
        if self.bar is not None:
            self.bar.update(1)
        elif self.shown:
            sys.stderr.write(f"\rsorvel.map: {self.done}/{self.total} scenes")
            if self.done == self.total:
                sys.stderr.write("\n")

    def close(self):
        if self.bar is not None:
            self.bar.close()


class Pool:
    """Worker processes kept for several batches. ``map`` starts its workers
    for each call, which for a few hundred small scenes costs about as much
    as the scenes; a pipeline that runs batch after batch keeps a pool:

        with sorvel.Pool(8) as pool:
            for batch in batches:
                pictures = pool.map(sorvel.diffuse_art, batch, preset="color")

    ``processes`` defaults to the machine's cores. ``context`` is the
    multiprocessing start method: "forkserver" starts workers from a clean
    process (no thread or host of the caller's copied into them), so a
    script that makes a pool keeps its own work under ``if __name__ ==
    "__main__":``. Each worker runs one scene at a time, a module call of
    its own (the harness keeps one host per process)."""

    def __init__(self, processes=None, *, context="forkserver"):
        if processes is None:
            processes = os.cpu_count() or 1
        if processes < 1:
            raise ValueError(f"processes: expected at least 1, not {processes}")
        self.processes = processes
        pool_context = multiprocessing.get_context(context)
        if context == "forkserver":
            # Workers forked from a server that has the package (and numpy) imported
            # already start in milliseconds; effective until the server first starts.
            pool_context.set_forkserver_preload(["sorvel"])
        self._pool = pool_context.Pool(processes)

    def map(self, function, scenes, *, progress=None, errors="raise", chunksize=None, **options):
        """As sorvel.map, on this pool's workers."""
        task, scenes, bar = _prepared(function, scenes, progress, errors, options)
        task.shared = True
        if chunksize is None:
            # A quarter of each worker's share, at most 16, so that the progress
            # moves and a slow scene holds back few others.
            chunksize = max(1, min(16, len(scenes) // (4 * self.processes)))
        try:
            return _collect(self._pool.imap(task, scenes, chunksize), bar)
        finally:
            bar.close()

    def close(self):
        """Ends the workers once they are idle."""
        self._pool.close()
        self._pool.join()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if exception[0] is None:
            self.close()
        else:
            self._pool.terminate()
            self._pool.join()


# The pool map keeps for its next call, as (processes, context, pool).
_kept = None


def shutdown():
    """Ends the worker processes that map keeps for its next call; they end
    with the interpreter too."""
    global _kept
    if _kept is not None:
        _kept, (_, _, pool) = None, _kept
        pool._pool.terminate()
        pool._pool.join()


atexit.register(shutdown)


def _kept_pool(processes, context):
    global _kept
    if _kept is not None and _kept[:2] == (processes, context):
        return _kept[2]
    shutdown()
    _kept = (processes, context, Pool(processes, context=context))
    return _kept[2]


def map(function, scenes, processes=None, *, progress=None, errors="raise", context="forkserver",
        chunksize=None, keep=True, **options):
    """``function(scene, **options)`` for every scene, in order, in ``processes``
    worker processes (default: the machine's cores; 1 runs them here).
    With ``keep`` the workers stay for the next call that asks for as many
    (a batch of small scenes would otherwise pay for their start each time)
    until shutdown(), a call that asks for another number, a call that
    fails, or the interpreter's end; without it they end with the call.

    ``function`` is one of the package's calls (diffuse_art, diffuse_paths,
    render) or any function a worker can import. ``errors="raise"`` raises
    the first failing scene's error (in the scenes' order); "return" puts
    the error in its place in the list. Warnings come back and are issued
    here. ``progress`` shows a bar (tqdm where installed); ``context`` as
    for Pool. ``chunksize`` scenes go to a worker at a time (default: a
    quarter of each worker's share, at most 16)."""
    if processes is not None and processes < 1:
        raise ValueError(f"processes: expected at least 1, not {processes}")
    scenes = list(scenes)
    if processes == 1 or len(scenes) <= 1:
        task, scenes, bar = _prepared(function, scenes, progress, errors, options)
        try:
            return _collect((task(scene) for scene in scenes), bar)
        finally:
            bar.close()
    workers = processes or os.cpu_count() or 1
    if not keep:
        with Pool(min(workers, len(scenes)), context=context) as pool:
            return pool.map(function, scenes, progress=progress, errors=errors, chunksize=chunksize, **options)
    pool = _kept_pool(workers, context)
    try:
        return pool.map(function, scenes, progress=progress, errors=errors, chunksize=chunksize, **options)
    except BaseException:
        # Results of the scenes after a failure would still arrive: a pool of its own for the next call.
        shutdown()
        raise


def _prepared(function, scenes, progress, errors, options):
    if errors not in ("raise", "return"):
        raise ValueError(f"errors: expected 'raise' or 'return', not {errors!r}")
    scenes = list(scenes)
    task = _Task(functools.partial(function, **options) if options else function, errors)
    return task, scenes, _Progress(len(scenes), progress)


def _collect(outcomes, bar):
    results = []
    for ok, value, caught in outcomes:
        for text, category in caught:
            warnings.warn(text, category, stacklevel=3)
        if isinstance(value, _Shared):
            value = value.take()
        if not ok:
            raise value
        results.append(value)
        bar.step()
    return results
