"""Scenes on a Dask cluster: the same calls as tasks of its worker processes.

Each worker process imports the package once and calls the module for one
scene at a time (the harness keeps one host per process): a worker of
several threads runs its scenes one after another, so give workers one
thread each (``nthreads=1``, ``dask worker --nthreads 1``) and as many
worker processes as cores."""

import threading

_one_call = threading.Lock()


class DaskTask:
    """``function(scene, **options)`` in a Dask worker, its calls one at a time."""

    def __init__(self, function, options):
        self.function = function
        self.options = options

    def __call__(self, scene):
        with _one_call:
            return self.function(scene, **self.options)


def dask_map(function, scenes, client=None, **options):
    """``function(scene, **options)`` for every scene on the cluster of
    ``client`` (default: the current one, distributed.get_client()); the
    results in order, the first error raised."""
    import distributed

    client = client or distributed.get_client()
    scenes = list(scenes)
    futures = client.map(DaskTask(function, options), scenes, pure=False)
    return client.gather(futures)


def bag_map(bag, function, **options):
    """A dask.bag of scenes mapped to a bag of results: computed on any
    scheduler that runs it in processes (a distributed cluster, or
    ``bag.compute(scheduler="processes")``)."""
    return bag.map(DaskTask(function, options))
