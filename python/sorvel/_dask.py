"""Scenes on a Dask cluster: the same calls as tasks of its worker processes.

Each worker process imports the package once and calls the module for one
scene at a time (the harness keeps one host per process): a worker of
several threads runs its scenes one after another, so give workers one
thread each (``nthreads=1``, ``dask worker --nthreads 1``) and as many
worker processes as cores."""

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


def _serialize_results(results, context=None):
    """A task's results as one header frame and, between machines, a frame
    of each picture's pixels sent as they lie (compressed as Dask's
    configuration says). Between processes of one machine the pictures go
    in one block of shared memory that the receiver copies them out of and
    removes: the receiving process's event loop, which a LocalCluster's
    scheduler shares, would otherwise spend more on the pictures' bytes (and
    lz4 on them) than on anything else."""
    entries, pictures = _split(results.values)
    memory = None
    if pictures and _same_machine(context):
        sizes = [p.nbytes for p in pictures]
        try:
            memory = _shared_block(max(1, sum(sizes)))
        except OSError:
            pass  # no room in shared memory: as frames
    if memory is not None:
        from multiprocessing import resource_tracker

        try:
            offset = 0
            for picture in pictures:
                memory.buf[offset:offset + picture.nbytes] = picture
                offset += picture.nbytes
            # The receiver removes it; left to this process's tracker it would be removed twice.
            resource_tracker.unregister(memory._name, "shared_memory")
        except BaseException:
            memory.unlink()
            raise
        finally:
            memory.close()
        return {}, [pickle.dumps((entries, memory.name, sizes), protocol=5)]
    header = {"compression": (False,) + (None,) * len(pictures)}
    return header, [pickle.dumps((entries, None, None), protocol=5), *[memoryview(p) for p in pictures]]


def _deserialize_results(header, frames):
    entries, name, sizes = pickle.loads(frames[0])
    if name is None:
        def pixels_of(k):
            array = np.frombuffer(frames[1 + k], np.uint8)
            return array if array.flags.writeable else array.copy()

        return Results(_joined(entries, pixels_of))
    return Results(None, (entries, name, sizes))


def _taken(entries, name, sizes):
    """The pictures copied out of a task's block, which is then removed."""
    from multiprocessing import shared_memory

    memory = shared_memory.SharedMemory(name=name)
    try:
        starts = np.cumsum([0, *sizes])
        return _joined(entries, lambda k: np.array(memory.buf[starts[k]:starts[k + 1]], np.uint8))
    finally:
        memory.close()
        memory.unlink()


def _removed(name):
    """A block whose pictures nobody took."""
    from multiprocessing import shared_memory

    try:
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
            self._unclaimed = weakref.finalize(self, _removed, block[1])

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
    for future, results in distributed.as_completed(futures, with_results=True):
        parts[place[future.key]] = results.values
    del future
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
