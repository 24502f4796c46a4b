"""Batches in worker processes give what serial calls give."""

import os
import warnings

import numpy as np
import pytest

import sorvel
from conftest import small_scene

SCENES = [small_scene(k) for k in range(12)]


def serial(function, scenes, **options):
    return [function(scene, **options) for scene in scenes]


def test_map_over_four_processes_is_serial_calls():
    expected = serial(sorvel.diffuse_paths, SCENES, resolution=2)
    got = sorvel.map(sorvel.diffuse_paths, SCENES, processes=4, progress=False, resolution=2)
    assert len(got) == len(expected)
    for a, b in zip(got, expected):
        assert np.array_equal(a, b) and a.placement == b.placement and a.planes == b.planes


def test_a_kept_pool_serves_batch_after_batch_with_the_same_workers():
    with sorvel.Pool(2) as pool:
        first = pool.map(sorvel.diffuse_paths, SCENES[:4], progress=False, resolution=2)
        workers = {p.pid for p in pool._pool._pool}
        second = pool.map(sorvel.render, SCENES[4:8], progress=False)
        assert {p.pid for p in pool._pool._pool} == workers, "the second batch started no worker"
    for got, function, scenes, options in ((first, sorvel.diffuse_paths, SCENES[:4], {"resolution": 2}),
                                           (second, sorvel.render, SCENES[4:8], {})):
        for a, b in zip(got, serial(function, scenes, **options)):
            assert np.array_equal(a, b) and a.placement == b.placement
    with pytest.raises(ValueError):
        sorvel.Pool(0)


def shared_blocks():
    """Python's shared memory blocks (not the pool's own semaphores)."""
    shm = "/dev/shm"
    return {n for n in os.listdir(shm) if n.startswith("psm_")} if os.path.isdir(shm) else set()


def no_room(size):
    raise OSError(28, "No space left on device")


@pytest.mark.parametrize("ring_bytes", [
    8 << 20,   # the default: every picture through its worker's ring
    1 << 20,   # a few pictures: the ring wraps, and a chunk fills it before the caller takes any
    1 << 12,   # smaller than a picture: each in a segment of its own
    None,      # no room in shared memory for rings: the workers go without
])
def test_large_pictures_come_back_whole_through_shared_memory(monkeypatch, ring_bytes):
    # Pictures of hundreds of kilobytes return through shared memory, not the pipe.
    if ring_bytes is None:
        monkeypatch.setattr(sorvel._batch, "_shared_block", no_room)
    else:
        monkeypatch.setattr(sorvel._batch, "_ARENA_BYTES", ring_bytes)
    expected = serial(sorvel.render, SCENES, resolution=6)
    assert expected[0].nbytes >= 1 << 16
    before = shared_blocks()
    with sorvel.Pool(2) as pool:
        # Two batches, so that the second writes over what the caller took of the first.
        got = [pool.map(sorvel.render, SCENES, progress=False, chunksize=6, resolution=6) for _ in range(2)]
    for batch in got:
        for a, b in zip(batch, expected, strict=True):
            assert type(a) is type(b) and np.array_equal(a, b)
            assert (a.placement, a.warnings, a.planes) == (b.placement, b.warnings, b.planes)
    assert shared_blocks() <= before, "a block of shared memory was left behind"


@pytest.mark.parametrize("ring_bytes", [8 << 20, 4096])  # pictures in the rings; in blocks of their own
def test_a_failed_batch_leaves_its_pool_whole_for_the_next(monkeypatch, ring_bytes):
    monkeypatch.setattr(sorvel._batch, "_ARENA_BYTES", ring_bytes)
    failing = SCENES[:2] + [{**SCENES[1], "value": 0.5}] + SCENES[2:] * 3
    expected = serial(sorvel.diffuse_paths, SCENES, resolution=6)
    with sorvel.Pool(2) as pool:
        before = shared_blocks()  # the pool's rings among them
        for _ in range(2):
            with pytest.raises(sorvel.ModuleError):
                pool.map(sorvel.diffuse_paths, failing, progress=False, chunksize=1, resolution=6)
            assert shared_blocks() <= before, "a failed batch left a picture in shared memory"
        got = pool.map(sorvel.diffuse_paths, SCENES, progress=False, chunksize=1, resolution=6)
    assert all(np.array_equal(a, b) for a, b in zip(got, expected, strict=True))
    # map keeps its workers past a failed call.
    sorvel.shutdown()
    with pytest.raises(sorvel.ModuleError):
        sorvel.map(sorvel.diffuse_paths, failing, processes=2, progress=False)
    workers = {p.pid for p in sorvel._batch._kept[2]._pool._pool}
    sorvel.map(sorvel.diffuse_paths, SCENES, processes=2, progress=False)
    assert {p.pid for p in sorvel._batch._kept[2]._pool._pool} == workers
    sorvel.shutdown()


def test_map_keeps_its_workers_for_the_next_call_of_the_same_size():
    sorvel.shutdown()
    first = sorvel.map(sorvel.render, SCENES[:4], processes=2, progress=False)
    workers = {p.pid for p in sorvel._batch._kept[2]._pool._pool}
    second = sorvel.map(sorvel.render, SCENES[:4], processes=2, progress=False)
    assert {p.pid for p in sorvel._batch._kept[2]._pool._pool} == workers
    assert all(np.array_equal(a, b) for a, b in zip(first, second))
    sorvel.map(sorvel.render, SCENES[:4], processes=3, progress=False)
    assert not workers & {p.pid for p in sorvel._batch._kept[2]._pool._pool}, "another size, other workers"
    sorvel.shutdown()
    assert sorvel._batch._kept is None
    sorvel.map(sorvel.render, SCENES[:2], processes=2, progress=False, keep=False)
    assert sorvel._batch._kept is None, "keep=False leaves nothing running"


def test_map_keeps_order_and_passes_errors():
    scenes = [SCENES[0], {**SCENES[1], "value": 0.5}, SCENES[2]]
    with pytest.raises(sorvel.ModuleError) as caught:
        sorvel.map(sorvel.diffuse_paths, scenes, processes=2, progress=False)
    assert caught.value.chars == "!IMP" and caught.value.scene == "<dict>"
    got = sorvel.map(sorvel.diffuse_paths, scenes, processes=2, progress=False, errors="return")
    assert isinstance(got[1], sorvel.ModuleError)
    assert np.array_equal(got[2], sorvel.diffuse_paths(SCENES[2]))


def test_map_brings_the_workers_warnings_back():
    unpainted = {**SCENES[0], "paths": SCENES[0]["paths"] + [{"fill": None, "closed": True,
                                                              "anchors": [[0, 0], [9, 0], [9, 9]]}]}
    with pytest.warns(sorvel.SorvelWarning, match="skipped 1 path"):
        [image] = sorvel.map(sorvel.diffuse_paths, [unpainted, SCENES[1]], processes=2, progress=False)[:1]
    assert image.skipped == 1


def test_map_in_this_process_shows_progress(capsys):
    got = sorvel.map(sorvel.render, SCENES[:3], processes=1, progress=True)
    assert len(got) == 3
    assert "3/3" in capsys.readouterr().err


def test_dask_on_a_local_cluster_of_two_worker_processes_is_serial_calls():
    distributed = pytest.importorskip("distributed")
    import dask.bag

    expected = serial(sorvel.diffuse_art, SCENES, preset="color", distance=30)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            got = sorvel.dask_map(sorvel.diffuse_art, SCENES, client, preset="color", distance=30)
            bag = sorvel.bag_map(dask.bag.from_sequence(SCENES, npartitions=4), sorvel.diffuse_art,
                                 preset="color", distance=30).compute()
            workers = client.run(lambda: __import__("os").getpid())
    assert len(workers) == 2
    for results in (got, bag):
        assert len(results) == len(expected)
        for a, b in zip(results, expected):
            assert np.array_equal(a, b) and a.placement == b.placement


@pytest.mark.parametrize("sender_registered, receiver_registered", [
    (True, True),    # both have used dask_map: the image whole
    (True, False),   # a client that never called dask_map, from a worker that ran its tasks
    (False, True),   # a worker whose tasks never came from dask_map, to a client that called it
])
def test_an_image_crosses_between_processes_whether_or_not_either_registered(sender_registered,
                                                                              receiver_registered):
    pytest.importorskip("distributed")
    from distributed.protocol import dask_deserialize
    from distributed.protocol.numpy import deserialize_numpy_ndarray, serialize_numpy_ndarray
    from distributed.protocol.serialize import dask_dumps

    from sorvel._dask import _register

    _register()
    image = sorvel.diffuse_paths(SCENES[0], resolution=2)
    if sender_registered:
        header, frames = dask_dumps(image)
        header = header["sub-header"]
    else:
        header, frames = serialize_numpy_ndarray(image)
    read = dask_deserialize.dispatch(type(image)) if receiver_registered else deserialize_numpy_ndarray
    got = read(header, [bytes(f) for f in frames])
    assert np.array_equal(got, image)
    if sender_registered and receiver_registered:
        assert type(got) is sorvel.Image and got.placement == image.placement and got.planes == image.planes
def test_a_dask_task_s_block_serves_again_once_its_pictures_are_taken():
    pytest.importorskip("distributed")
    import pickle

    from distributed.protocol import deserialize, serialize

    from sorvel._dask import Results, _Blocks, _register

    _register()
    context = {"sender": {"address": "tcp://127.0.0.1:4001"}, "recipient": {"address": "tcp://127.0.0.1:4002"}}
    pictures = serial(sorvel.diffuse_paths, SCENES[:4], resolution=2)

    def sent(values):
        header, frames = serialize(Results(values), serializers=["dask"], context=context)
        _, name, _, kept = pickle.loads(frames[0])
        return name, kept, (header, frames)

    a_name, a_kept, a = sent(pictures[:2])
    b_name, b_kept, b = sent(pictures[2:])
    assert a_kept and b_kept and a_name != b_name, "a block waiting for its receiver is not used again"
    got_a = deserialize(*a).values
    c_name, _, c = sent(pictures[2:])
    assert c_name == a_name, "a taken block serves the next results"
    deserialize(*b)  # never looked at: its block is free again
    d_name, _, d = sent(pictures[:1])
    assert d_name == b_name
    for got, expected in [(got_a, pictures[:2]), (deserialize(*c).values, pictures[2:]),
                          (deserialize(*d).values, pictures[:1])]:
        assert all(np.array_equal(x, y) and x.placement == y.placement for x, y in zip(got, expected))

    # Every kept block busy: the next results go in a block of their own, which the receiver removes.
    before = shared_blocks()
    waiting = [sent(pictures[:1]) for _ in range(_Blocks.COUNT)]
    assert all(kept for _, kept, _ in waiting)
    after_kept = shared_blocks()
    name, kept, own = sent(pictures[:1])
    assert not kept and name in shared_blocks()
    assert np.array_equal(deserialize(*own).values[0], pictures[0])
    assert shared_blocks() == after_kept and len(after_kept - before) <= _Blocks.COUNT
    for _, _, message in waiting:
        deserialize(*message).values


def test_dask_map_lets_go_of_a_finished_call_s_tasks(monkeypatch):
    distributed = pytest.importorskip("distributed")
    import time

    def keys_left(client, wanted, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            left = wanted & set(client.run_on_scheduler(lambda dask_scheduler: list(dask_scheduler.tasks)))
            if not left or time.monotonic() > deadline:
                return left
            time.sleep(0.05)

    def keys_of_a_call(client, scenes):
        before = set(client.run_on_scheduler(lambda dask_scheduler: list(dask_scheduler.tasks)))
        assert len(sorvel.dask_map(sorvel.render, scenes, client)) == len(scenes)
        return set(client.run_on_scheduler(lambda dask_scheduler: list(dask_scheduler.tasks))) - before

    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            monkeypatch.setattr(sorvel._dask._Finished, "HOLD_SECONDS", 60)
            first = keys_of_a_call(client, SCENES[:3])
            assert first, "a finished call's tasks stay until the next call has sent its own"
            keys_of_a_call(client, SCENES[3:6])
            assert not keys_left(client, first), "the next call lets go of them"
            monkeypatch.setattr(sorvel._dask._Finished, "HOLD_SECONDS", 0.1)
            last = keys_of_a_call(client, SCENES[6:9])
            assert last and not keys_left(client, last), "with no next call they go after a while"
            assert sorvel.dask_map(sorvel.render, [], client) == []


@pytest.mark.parametrize("sender, recipient, through_shared_memory", [
    ("tcp://127.0.0.1:4001", "tcp://127.0.0.1:4002", True),   # a LocalCluster's worker to its client
    ("tcp://10.0.0.7:4001", "tcp://10.0.0.9:4002", False),    # between machines: the pixels as frames
    ("tcp://127.0.0.1:4001", "tcp://10.0.0.9:4002", False),   # one end elsewhere
    (None, None, False),                                      # no connection (a worker spilling to disk)
    ("tcp://127.0.0.1:4001", "no room", False),               # shared memory full: as frames
])
def test_a_dask_task_s_results_travel_whole(monkeypatch, sender, recipient, through_shared_memory):
    pytest.importorskip("distributed")
    monkeypatch.setattr(sorvel._dask._Blocks, "take", lambda blocks, size: None)  # none kept free: below
    if recipient == "no room":
        monkeypatch.setattr(sorvel._dask, "_shared_block", no_room)
        recipient = sender
    from distributed.protocol import deserialize, serialize

    from sorvel._dask import Results, _register

    _register()
    pictures = serial(sorvel.diffuse_paths, SCENES[:3], resolution=2)
    values = [pictures[0], "not a picture", pictures[1], None, pictures[2][::2]]  # a strided view too
    context = {"sender": {"address": sender}, "recipient": {"address": recipient}} if sender else None
    before = shared_blocks()
    header, frames = serialize(Results(values), serializers=["dask"], context=context)
    assert (len(frames) == 1) == through_shared_memory
    assert len(shared_blocks() - before) == through_shared_memory
    got = deserialize(header, frames).values
    assert shared_blocks() <= before, "the receiver removes the block"
    deserialize(*serialize(Results(values), serializers=["dask"], context=context))
    assert shared_blocks() <= before, "results never looked at take their block with them"
    assert got[1] == "not a picture" and got[3] is None
    for a, b in zip([got[0], got[2], got[4]], [values[0], values[2], values[4]]):
        assert type(a) is sorvel.Image and np.array_equal(a, b) and a.flags.writeable
        assert (a.placement, a.warnings, a.planes) == (b.placement, b.warnings, b.planes)
