"""Scenes on a Dask cluster: the same calls as tasks of its worker processes.

Each worker process imports the package once and calls the module for one
scene at a time (the harness keeps one host per process): a worker of
several threads runs its scenes one after another, so give workers one
thread each (``nthreads=1``, ``dask worker --nthreads 1``) and as many
worker processes as cores."""

import collections
import multiprocessing.util
import os
import pickle
import threading
import weakref
from urllib.parse import urlsplit

import numpy as np

from ._batch import _shared_block

_one_call = threading.Lock()
_registered = False

# Section - Results on their way
# ==============================


def _on_loopback(info):
    address = (info or {}).get("address") or ""
    return urlsplit(address).hostname in ("127.0.0.1", "::1", "localhost")


def _same_machine(context):
    """Whether a transfer goes between two processes on one machine: both
    ends of its connection on a loopback address (a LocalCluster's)."""
    return bool(context) and _on_loopback(context.get("sender")) and _on_loopback(context.get("recipient"))


def _split(values):
    """(entries, pictures): each value's entry, a picture's class, shape,
    dtype and fields standing for its pixels, which come in order in
    ``pictures``."""
    entries, pictures = [], []
    for value in values:
        if isinstance(value, np.ndarray) and not value.dtype.hasobject:
            pixels = np.ascontiguousarray(value)
            fields = {f: getattr(value, f, None) for f in getattr(value, "_fields", ())}
            entries.append((True, type(value), pixels.shape, pixels.dtype, fields))
            pictures.append(pixels.reshape(-1).view(np.uint8))
        else:
            entries.append((False, value))
    return entries, pictures


def _joined(entries, pixels_of):
    values, k = [], 0
    for entry in entries:
        if not entry[0]:
            values.append(entry[1])
            continue
        _, kind, shape, dtype, fields = entry
        array = pixels_of(k).view(dtype).reshape(shape).view(kind)
        k += 1
        for field, value in fields.items():
            setattr(array, field, value)
        values.append(array)
    return values


# Each block of shared memory that results leave in starts with a header; its
# first byte is 1 while the block's pictures wait for their receiver.
_HEADER = 64


class _Blocks:
    """This process's blocks of shared memory that results leave in, each
    used again once its receiver has copied the pictures out (and cleared
    the block's first byte): a new block costs its sender and its receiver
    the first touch of every page, some twenty times the copies themselves.
    At most ``COUNT`` blocks and ``BYTES`` in all are kept, for the
    process's life; results that find none free go in a block of their own,
    which the receiver removes."""

    COUNT = 3
    BYTES = 48 << 20

    def __init__(self):
        self._lock = threading.Lock()
        self._blocks = []
        multiprocessing.util.Finalize(self, _Blocks.close, args=(self._blocks,), exitpriority=10)

    def take(self, size):
        """A free block of at least ``size`` bytes after its header, now in
        use; None when none is free and no other may be made."""
        needed = _HEADER + max(1, size)
        with self._lock:
            free = [m for m in self._blocks if m.buf[0] == 0]
            for memory in free:
                if memory.size >= needed:
                    memory.buf[0] = 1
                    return memory
            room = -(-needed // (1 << 20)) << 20  # whole MiB: a little larger results fit it later
            if len(self._blocks) >= self.COUNT and free:
                _Blocks.close([free[0]])  # too small for these results: a larger one in its place
                self._blocks.remove(free[0])
            if len(self._blocks) >= self.COUNT or sum(m.size for m in self._blocks) + room > self.BYTES:
                return None
            memory = _shared_block(room)
            memory.buf[0] = 1
            self._blocks.append(memory)
            return memory

    @staticmethod
    def close(blocks):
        for memory in blocks:
            for end in (memory.unlink, memory.close):
                try:
                    end()
                except (BufferError, OSError):
                    pass


_blocks = None  # (process id, its _Blocks): a forked child makes its own
_blocks_made = threading.RLock()  # a finalizer may free a block while its thread holds it


def _own_blocks():
    global _blocks
    with _blocks_made:
        if _blocks is None or _blocks[0] != os.getpid():
            _blocks = (os.getpid(), _Blocks())
        return _blocks[1]


def _serialize_results(results, context=None):
    """A task's results as one header frame and, between machines, a frame
    of each picture's pixels sent as they lie (compressed as Dask's
    configuration says). Between processes of one machine the pictures go
    in a block of shared memory that the receiver copies them out of: one
    of the sender's kept blocks (which the receiver then frees), or one of
    their own (which the receiver removes). The receiving process's event
    loop, which a LocalCluster's scheduler shares, would otherwise spend
    more on the pictures' bytes (and lz4 on them) than on anything else."""
    entries, pictures = _split(results.values)
    memory, kept = None, False
    if pictures and _same_machine(context):
        sizes = [p.nbytes for p in pictures]
        try:
            memory = _own_blocks().take(sum(sizes))
            kept = memory is not None
            if memory is None:
                memory = _shared_block(_HEADER + max(1, sum(sizes)))
        except OSError:
            memory = None  # no room in shared memory: as frames
    if memory is not None:
        from multiprocessing import resource_tracker

        try:
            offset = _HEADER
            for picture in pictures:
                memory.buf[offset:offset + picture.nbytes] = picture
                offset += picture.nbytes
            if not kept:
                # The receiver removes it; left to this process's tracker it would be removed twice.
                resource_tracker.unregister(memory._name, "shared_memory")
        except BaseException:
            if kept:
                memory.buf[0] = 0
            else:
                memory.unlink()
            raise
        finally:
            if not kept:
                memory.close()
        return {}, [pickle.dumps((entries, memory.name, sizes, kept), protocol=5)]
    header = {"compression": (False,) + (None,) * len(pictures)}
    return header, [pickle.dumps((entries, None, None, False), protocol=5), *[memoryview(p) for p in pictures]]


def _deserialize_results(header, frames):
    entries, name, sizes, kept = pickle.loads(frames[0])
    if name is None:
        def pixels_of(k):
            array = np.frombuffer(frames[1 + k], np.uint8)
            return array if array.flags.writeable else array.copy()

        return Results(_joined(entries, pixels_of))
    return Results(None, (entries, name, sizes, kept))


# Senders' kept blocks that this process has opened, the most recently used last.
_opened = collections.OrderedDict()
_OPENED_COUNT = 32


class _Opened:
    """A sender's kept block, opened here without this process's resource
    tracker: the tracker would remove the block when this process ends,
    from under its sender (and, shared with the sender, stop tracking it
    for the sender too)."""

    def __init__(self, name):
        import _posixshmem
        import mmap

        descriptor = _posixshmem.shm_open("/" + name, os.O_RDWR, mode=0o600)
        try:
            self._map = mmap.mmap(descriptor, os.fstat(descriptor).st_size)
        finally:
            os.close(descriptor)
        self.buf = memoryview(self._map)

    def close(self):
        self.buf.release()
        self._map.close()


def _opened_block(name):
    """The sender's kept block ``name``, opened once; the caller holds _blocks_made."""
    memory = _opened.pop(name, None) or _Opened(name)
    _opened[name] = memory
    while len(_opened) > _OPENED_COUNT:
        _, old = _opened.popitem(last=False)
        try:
            old.close()
        except BufferError:
            pass
    return memory


def _taken(entries, name, sizes, kept):
    """The pictures copied out of a task's block, which is then freed for its
    sender (a kept one) or removed."""
    from multiprocessing import shared_memory

    starts = _HEADER + np.cumsum([0, *sizes])
    if kept:
        with _blocks_made:  # no other thread closes the block meanwhile
            memory = _opened_block(name)
            try:
                return _joined(entries, lambda k: np.array(memory.buf[starts[k]:starts[k + 1]], np.uint8))
            finally:
                memory.buf[0] = 0
    memory = shared_memory.SharedMemory(name=name)
    try:
        return _joined(entries, lambda k: np.array(memory.buf[starts[k]:starts[k + 1]], np.uint8))
    finally:
        memory.close()
        memory.unlink()


def _removed(name, kept):
    """A block whose pictures nobody took."""
    from multiprocessing import shared_memory

    try:
        if kept:
            with _blocks_made:
                _opened_block(name).buf[0] = 0
        else:
            shared_memory.SharedMemory(name=name).unlink()
    except OSError:
        pass


def _register():
    """Images sent whole between processes: Dask's own serializer of numpy
    arrays would send the pixels and drop the placement and the warnings.
    An image goes as that serializer sends an array, its fields in the
    header beside, so that a process that has not registered these (a
    worker whose tasks never came from dask_map, a client that never called
    it) still reads what one that has sends, and the other way round."""
    global _registered
    if _registered:
        return
    from distributed.protocol import dask_deserialize, dask_serialize
    from distributed.protocol.numpy import deserialize_numpy_ndarray, serialize_numpy_ndarray

    from ._batch import _fields, _restored
    from ._calls import Image

    @dask_serialize.register(Image)
    def _serialize(image):
        header, frames = serialize_numpy_ndarray(image.view(np.ndarray))
        header["sorvel-fields"] = pickle.dumps(_fields(image), protocol=5)
        return header, frames

    @dask_deserialize.register(Image)
    def _deserialize(header, frames):
        array = deserialize_numpy_ndarray(header, frames)
        fields = header.get("sorvel-fields")
        return _restored(array, Image, pickle.loads(fields)) if fields is not None else array

    dask_serialize.register(Results)(_serialize_results)
    dask_deserialize.register(Results)(_deserialize_results)
    _registered = True


class Results:
    """What one task of dask_map gives: its scenes' results in order. Arrived
    in a block of shared memory, they are copied out when first asked for,
    in the thread that asks: the event loop that received them (a
    LocalCluster's scheduler's too) goes on meanwhile."""

    def __init__(self, values, block=None):
        self._values = values
        self._block = block
        if block is not None:
            self._unclaimed = weakref.finalize(self, _removed, block[1], block[3])

    @property
    def values(self):
        if self._block is not None:
            block, self._block = self._block, None
            self._unclaimed.detach()
            self._values = _taken(*block)
        return self._values


# Section - Tasks
# ===============


class DaskTask:
    """``function(scene, **options)`` in a Dask worker, its calls one at a time."""

    def __init__(self, function, options):
        self.function = function
        self.options = options

    def __call__(self, scene):
        _register()
        with _one_call:
            return self.function(scene, **self.options)


class Scenes:
    """A task's scenes, as one argument that Dask hands over as it is: a
    list of dict scenes would have the client and the scheduler walk every
    anchor of every scene, looking for futures inside (some 15 ms a call of
    400 small scenes)."""

    __slots__ = ("scenes",)

    def __init__(self, scenes):
        self.scenes = scenes

    def __getstate__(self):
        return self.scenes

    def __setstate__(self, scenes):
        self.scenes = scenes


class DaskChunk(DaskTask):
    """``function(scene, **options)`` for each of a few scenes in a Dask worker."""

    def __call__(self, scenes):
        if isinstance(scenes, Scenes):
            scenes = scenes.scenes
        return Results([DaskTask.__call__(self, scene) for scene in scenes])


def _even_chunks(count, workers, chunksize=None):
    """(first, end) of each task's scenes: ``chunksize`` each when given, else
    four tasks a worker (more where that would put more than 16 scenes in a
    task, a whole number a worker), their sizes at most one apart. Each task
    costs a round trip through the scheduler: single scenes at the end, as
    sorvel.map sends them, would cost more here than an uneven end."""
    if chunksize:
        return [(first, min(count, first + chunksize)) for first in range(0, count, chunksize)]
    tasks = max(-(-count // 16), 4 * workers)
    tasks = min(count, -(-tasks // workers) * workers)
    return [(k * count // tasks, (k + 1) * count // tasks) for k in range(tasks)]


def dask_map(function, scenes, client=None, chunksize=None, **options):
    """``function(scene, **options)`` for every scene on the cluster of
    ``client`` (default: the current one, distributed.get_client()); the
    results in order, the first error raised. A task takes a few scenes
    (``chunksize``; by default four tasks a worker, at most 16 scenes each),
    since a task costs the scheduler about as much as a small scene; each
    task's results come back as soon as it ends, while the others run."""
    import distributed

    _register()
    client = client or distributed.get_client()
    scenes = list(scenes)
    workers = max(1, len(client.scheduler_info().get("workers", {})))
    bounds = _even_chunks(len(scenes), workers, chunksize)
    futures = client.map(DaskChunk(function, options), [Scenes(scenes[first:end]) for first, end in bounds], pure=False)
    _finished.let_go(client)
    place = {future.key: k for k, future in enumerate(futures)}
    parts = [None] * len(futures)
    future = None
    for future, results in distributed.as_completed(futures, with_results=True):
        parts[place[future.key]] = results.values
    del future  # the last one, held until the next call as the others are
    _finished.keep(client, futures)
    return [result for part in parts for result in part]


class _Finished:
    """Each client's last finished call's futures, let go of just after the
    next call has sent its tasks, or a second after the call. Released when
    the call ends, they would send the scheduler a message just before the
    next call's tasks, which the client then holds back for its batching
    interval (10 ms: a tenth of a call of a few hundred small scenes on eight
    workers); sent after them, the two go together."""

    HOLD_SECONDS = 1.0

    def __init__(self):
        self._lock = threading.Lock()
        self._held = weakref.WeakKeyDictionary()

    def keep(self, client, futures):
        with self._lock:
            self._held[client] = futures
        try:
            client.loop.add_callback(client.loop.call_later, self.HOLD_SECONDS, self._expire, client, futures)
        except RuntimeError:  # the client's loop has ended: nothing left to release
            self.let_go(client)

    def let_go(self, client):
        with self._lock:
            futures = self._held.pop(client, [])
        futures.clear()  # the list itself stays with the timer

    def _expire(self, client, futures):
        with self._lock:
            if self._held.get(client) is futures:
                del self._held[client]
        futures.clear()


_finished = _Finished()


def bag_map(bag, function, **options):
    """A dask.bag of scenes mapped to a bag of results: computed on any
    scheduler that runs it in processes (a distributed cluster, or
    ``bag.compute(scheduler="processes")``)."""
    _register()
    return bag.map(DaskTask(function, options))
