"""Scenes on a Dask cluster: the same calls as tasks of its worker processes.

Each worker process imports the package once and calls the module for one
scene at a time (the harness keeps one host per process): a worker of
several threads runs its scenes one after another, so give workers one
thread each (``nthreads=1``, ``dask worker --nthreads 1``) and as many
worker processes as cores."""

import pickle
import threading

_one_call = threading.Lock()
_registered = False


def _register_images():
    """Images sent whole between processes: Dask's own serializer of numpy
    arrays would send the pixels and drop the placement and the warnings."""
    global _registered
    if _registered:
        return
    from distributed.protocol import dask_deserialize, dask_serialize

    from ._calls import Image

    @dask_serialize.register(Image)
    def _serialize(image):
        return {}, [pickle.dumps(image, protocol=5)]

    @dask_deserialize.register(Image)
    def _deserialize(header, frames):
        return pickle.loads(frames[0])

    _registered = True


class DaskTask:
    """``function(scene, **options)`` in a Dask worker, its calls one at a time."""

    def __init__(self, function, options):
        self.function = function
        self.options = options

    def __call__(self, scene):
        _register_images()
        with _one_call:
            return self.function(scene, **self.options)


class DaskChunk(DaskTask):
    """``function(scene, **options)`` for each of a few scenes in a Dask worker."""

    def __call__(self, scenes):
        return [DaskTask.__call__(self, scene) for scene in scenes]


def dask_map(function, scenes, client=None, chunksize=None, **options):
    """``function(scene, **options)`` for every scene on the cluster of
    ``client`` (default: the current one, distributed.get_client()); the
    results in order, the first error raised. ``chunksize`` scenes make one
    task (default: a quarter of each worker's share, at most 16), since a
    task costs the scheduler about as much as a small scene."""
    import distributed

    _register_images()
    client = client or distributed.get_client()
    scenes = list(scenes)
    if chunksize is None:
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunksize = max(1, min(16, len(scenes) // (4 * workers)))
    chunks = [scenes[k:k + chunksize] for k in range(0, len(scenes), chunksize)]
    futures = client.map(DaskChunk(function, options), chunks, pure=False)
    return [result for chunk in client.gather(futures) for result in chunk]


def bag_map(bag, function, **options):
    """A dask.bag of scenes mapped to a bag of results: computed on any
    scheduler that runs it in processes (a distributed cluster, or
    ``bag.compute(scheduler="processes")``)."""
    _register_images()
    return bag.map(DaskTask(function, options))
