"""Many scenes at once: one call a scene in a pool of worker processes.

The harness keeps one host per process, so scenes run side by side only in
processes of their own: each worker process calls the module one scene at a
time, as the command line's ``-j N`` workers do.

The caller's one thread takes every worker's results, so what it spends on a
result bounds the whole pool: a few scenes go to a worker at a time and come
back in one message, and pictures come back through a ring of shared memory
that each worker keeps for the pool's life (copied out once, no segment made
and no pipe filled per picture)."""

import atexit
import functools
import multiprocessing
import os
import sys
import threading
import warnings
import weakref
from multiprocessing import shared_memory

import numpy as np

from .errors import SorvelWarning

# Section - Pictures back from the workers
# ========================================

# Arrays from this size on come back through the worker's ring: a picture
# pickled through a worker's pipe costs the caller far more than a copy.
_SHARED_BYTES = 1 << 12
# Each worker's ring. A picture that finds no room (the caller has not yet
# taken enough, or it is larger than the ring) comes back in a segment of
# its own.
_ARENA_BYTES = 8 << 20
_ALIGN = 64  # the ring's header, and the step of its offsets


def _shared_block(size):
    """A new block of shared memory of ``size`` bytes, its room taken at
    once: where the shared memory's file system is full (a container's is
    often small) this raises OSError, rather than the first write past the
    room ending the writer with SIGBUS."""
    memory = shared_memory.SharedMemory(create=True, size=size)
    try:
        os.posix_fallocate(memory._fd, 0, size)
    except BaseException:
        memory.close()
        memory.unlink()
        raise
    return memory


class _Arena:
    """One worker's ring of pictures in shared memory. The worker writes each
    picture after the last, going back to the start when the end is near; the
    caller copies a picture out and then writes, in the header's eight bytes,
    how far it has taken, so the worker writes only over what was taken.

    Offsets count bytes written since the pool started (they only grow);
    ``% capacity`` places one in the ring. The caller takes a worker's
    pictures in the order the worker made them (the worker takes its scenes in
    their order, and the caller collects them in that order, a failed
    batch's to the end), or leaves some behind for good (an interrupted
    batch, whose pool then ends), so "taken up to here" frees everything the
    worker wrote before."""

    def __init__(self, index, memory):
        self.index = index
        self.memory = memory
        self.capacity = memory.size - _ALIGN
        self.taken = np.ndarray((1,), np.uint64, buffer=memory.buf)
        self.written = 0  # the worker's own count

    # In the worker:

    def place(self, array):
        """The offset in the segment where ``array`` now lies, or None when the ring has no room."""
        size = -(-array.nbytes // _ALIGN) * _ALIGN
        start = self.written
        if start % self.capacity + size > self.capacity:
            start += self.capacity - start % self.capacity  # what is left at the end stays unused
        if start + size - int(self.taken[0]) > self.capacity:
            return None
        offset = _ALIGN + start % self.capacity
        np.ndarray(array.shape, array.dtype, buffer=self.memory.buf, offset=offset)[...] = array
        self.written = start + size
        return offset

    # In the caller:

    def release(self, written):
        if written > int(self.taken[0]):
            self.taken[0] = written

    def close(self):
        self.taken = None  # no view of the buffer may outlive it
        try:
            self.memory.close()
        finally:
            self.memory.unlink()


def _close_arenas(arenas):
    for arena in arenas:
        try:
            arena.close()
        except (BufferError, OSError):
            pass


# The ring of this worker process, when it runs in a Pool.
_arena = None


def _start_worker(names, claimed):
    """A worker's start: the first ring that no worker has claimed (none for a
    worker that replaces one that died: its pictures come in segments)."""
    global _arena
    with claimed.get_lock():
        index = claimed.value
        claimed.value += 1
    if index < len(names):
        _arena = _Arena(index, shared_memory.SharedMemory(name=names[index]))


def _fields(array):
    return {f: getattr(array, f, None) for f in getattr(array, "_fields", ())}


def _restored(array, kind, fields):
    array = array.view(kind)
    for field, value in fields.items():
        setattr(array, field, value)
    return array


class _InArena:
    """A picture in its worker's ring: where, and the array's class and
    fields (an Image's placement, warnings, ...)."""

    def __init__(self, array, arena, offset):
        self.shape, self.dtype, self.kind = array.shape, array.dtype, type(array)
        self.fields = _fields(array)
        self.arena, self.offset = arena, offset

    def take(self, arenas):
        memory = arenas[self.arena].memory
        array = np.array(np.ndarray(self.shape, self.dtype, buffer=memory.buf, offset=self.offset))
        return _restored(array, self.kind, self.fields)


class _Shared:
    """A picture in a block of shared memory of its own until the caller
    takes it (copied out, the block released)."""

    def __init__(self, array):
        self.shape, self.dtype, self.kind = array.shape, array.dtype, type(array)
        self.fields = _fields(array)
        memory = _shared_block(array.nbytes)
        try:
            np.ndarray(array.shape, array.dtype, buffer=memory.buf)[...] = array
            self.name = memory.name
        except BaseException:
            memory.unlink()
            raise
        finally:
            memory.close()

    def take(self, arenas=()):
        memory = shared_memory.SharedMemory(name=self.name)
        try:
            array = np.array(np.ndarray(self.shape, self.dtype, buffer=memory.buf))
        finally:
            memory.close()
            memory.unlink()
        return _restored(array, self.kind, self.fields)


def _sent(result):
    """A worker's result as it travels to the caller."""
    if not isinstance(result, np.ndarray) or result.nbytes < _SHARED_BYTES or result.dtype.hasobject:
        return result
    offset = _arena.place(result) if _arena is not None else None
    if offset is not None:
        return _InArena(result, _arena.index, offset)
    try:
        return _Shared(result)
    except OSError:  # no room in shared memory: through the pipe
        return result


# Section - Tasks
# ===============


class _Task:
    """``function`` on a few scenes, in a worker: its warnings kept for the
    caller (who issues them again) rather than printed by the worker. Each
    outcome is (ok, value, warnings, released): ``released``, in a pool's
    worker with a ring, how far the worker has written into it."""

    def __init__(self, function, errors):
        self.function = function
        self.errors = errors

    def one(self, scene):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", SorvelWarning)
            try:
                result = self.function(scene)
            except Exception as error:  # handed to the caller, who raises it or returns it
                if self.errors == "raise":
                    return False, error, [], None
                result = error
        return True, result, [(str(w.message), w.category) for w in caught], None

    def __call__(self, scenes):
        outcomes = []
        for scene in scenes:
            ok, value, caught, _ = self.one(scene)
            value = _sent(value)
            outcomes.append((ok, value, caught, None if _arena is None else (_arena.index, _arena.written)))
            if not ok:
                break  # the caller raises this one and looks no further
        return outcomes


def _chunks(count, workers, chunksize=None):
    """(first, end) of each task's scenes: ``chunksize`` scenes each when
    given, else guided: a task takes its worker's share of what is left, over
    two, at most 16 scenes, down to one scene a task near the end, so that the
    workers finish together (a fixed size leaves the last tasks on a few
    workers while the others wait) and a task's message carries a few
    pictures."""
    bounds, first = [], 0
    while first < count:
        size = chunksize or max(1, min(16, (count - first) // (2 * workers)))
        bounds.append((first, min(count, first + size)))
        first += size
    return bounds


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


# Section - Pools
# ===============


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
    its own (the harness keeps one host per process), and keeps a ring of
    8 MiB of shared memory for the pool's life, released when the pool
    closes."""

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
        self._one_batch = threading.Lock()
        self._arenas = []
        self._release = weakref.finalize(self, _close_arenas, self._arenas)
        for index in range(processes):
            try:
                memory = _shared_block(_ALIGN + _ARENA_BYTES)
            except OSError:
                break  # the workers without a ring send their pictures in segments of their own
            self._arenas.append(_Arena(index, memory))
        names = [arena.memory.name for arena in self._arenas]
        self._pool = pool_context.Pool(processes, _start_worker, (names, pool_context.Value("i", 0)))

    def map(self, function, scenes, *, progress=None, errors="raise", chunksize=None, **options):
        """As sorvel.map, on this pool's workers: one batch at a time (a
        second thread's waits), since a worker's ring is taken in the order
        the worker wrote it."""
        task, scenes, bar = _prepared(function, scenes, progress, errors, options)
        chunks = [scenes[first:end] for first, end in _chunks(len(scenes), self.processes, chunksize)]
        try:
            with self._one_batch:
                replies = self._pool.imap(task, chunks)
                outcomes = (outcome for reply in replies for outcome in reply)
                try:
                    return _collect(outcomes, bar, self._arenas)
                except Exception:
                    # The other tasks' pictures are taken too, so that none is left
                    # in shared memory and every ring is free for the next batch.
                    _drain(outcomes, self._arenas)
                    raise
        finally:
            bar.close()

    def close(self):
        """Ends the workers once they are idle."""
        self._pool.close()
        self._pool.join()
        self._release()

    def terminate(self):
        """Ends the workers at once."""
        self._pool.terminate()
        self._pool.join()
        self._release()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if exception[0] is None:
            self.close()
        else:
            self.terminate()


# The pool map keeps for its next call, as (processes, context, pool).
_kept = None


def shutdown():
    """Ends the worker processes that map keeps for its next call; they end
    with the interpreter too."""
    global _kept
    if _kept is not None:
        _kept, (_, _, pool) = None, _kept
        pool.terminate()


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
    is interrupted, or the interpreter's end; without it they end with the call.

    ``function`` is one of the package's calls (diffuse_art, diffuse_paths,
    render) or any function a worker can import. ``errors="raise"`` raises
    the first failing scene's error (in the scenes' order); "return" puts
    the error in its place in the list. Warnings come back and are issued
    here. ``progress`` shows a bar (tqdm where installed); ``context`` as
    for Pool. ``chunksize`` scenes go to a worker at a time (default: a
    worker's share of the scenes not yet sent, over two, at most 16, so
    that the last tasks are single scenes and the workers end together)."""
    if processes is not None and processes < 1:
        raise ValueError(f"processes: expected at least 1, not {processes}")
    scenes = list(scenes)
    if processes == 1 or len(scenes) <= 1:
        task, scenes, bar = _prepared(function, scenes, progress, errors, options)
        try:
            return _collect((task.one(scene) for scene in scenes), bar)
        finally:
            bar.close()
    workers = processes or os.cpu_count() or 1
    if not keep:
        with Pool(min(workers, len(scenes)), context=context) as pool:
            return pool.map(function, scenes, progress=progress, errors=errors, chunksize=chunksize, **options)
    pool = _kept_pool(workers, context)
    try:
        return pool.map(function, scenes, progress=progress, errors=errors, chunksize=chunksize, **options)
    except Exception:
        raise  # the pool has taken the batch's every result: it serves the next call
    except BaseException:
        # Interrupted: results would still arrive, so the next call gets a pool of its own.
        shutdown()
        raise


def _prepared(function, scenes, progress, errors, options):
    if errors not in ("raise", "return"):
        raise ValueError(f"errors: expected 'raise' or 'return', not {errors!r}")
    scenes = list(scenes)
    task = _Task(functools.partial(function, **options) if options else function, errors)
    return task, scenes, _Progress(len(scenes), progress)


def _drain(outcomes, arenas):
    for _, value, _, released in outcomes:
        if isinstance(value, _Shared):
            value.take()
        if released is not None:
            arenas[released[0]].release(released[1])


def _collect(outcomes, bar, arenas=()):
    results = []
    for ok, value, caught, released in outcomes:
        for text, category in caught:
            warnings.warn(text, category, stacklevel=3)
        if isinstance(value, (_Shared, _InArena)):
            value = value.take(arenas)
        if released is not None:
            arenas[released[0]].release(released[1])
        if not ok:
            raise value
        results.append(value)
        bar.step()
    return results
