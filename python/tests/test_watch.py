"""A long call watched from Python: the module's progress reports reach a
callback, and a False from it, an error it raises or Ctrl-C stop the call,
which ends with that exception and leaves the module serving the next one."""

import os
import signal
import threading

import numpy as np
import pytest

import sorvel


def grid(size=160):
    """A grid of random colours with one pixel in a hundred fixed: a solve of
    a few hundred thousand cells, which the module reports on."""
    rng = np.random.default_rng(7)
    return rng.integers(0, 256, (size, size, 3), dtype=np.uint8), rng.random((size, size)) < 0.01


CALLS = {
    "art": lambda examples, **watch: sorvel.diffuse_art(examples / "ribbon.json", **watch),
    "paths": lambda examples, **watch: sorvel.diffuse_paths(examples / "ribbon.json", **watch),
    "mask": lambda examples, **watch: sorvel.diffuse_mask(*grid(), **watch),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_progress_reports_reach_the_callback_and_change_no_pixel(call, examples):
    reports = []
    watched = call(examples, progress=lambda done, total: reports.append((done, total)))
    assert reports, "a solve of this size reports its progress"
    assert all(0 <= done <= total and total > 0 for done, total in reports)
    assert [done for done, _ in reports] == sorted(done for done, _ in reports)
    assert np.array_equal(watched, call(examples))


def call_the_module_again(done, total):
    sorvel.about()


def raise_keyboard_interrupt(done, total):
    raise KeyboardInterrupt


def raise_value_error(done, total):
    raise ValueError("the callback's own error")


STOPS = [
    # (the callback at its second report, what the call raises)
    (lambda done, total: False, sorvel.CancelledError),
    (raise_value_error, ValueError),           # passed on as it was raised
    (raise_keyboard_interrupt, KeyboardInterrupt),
    (call_the_module_again, sorvel.BusyError),  # the one host is in use
]


@pytest.mark.parametrize("pipeline", ["art", "mask"])
@pytest.mark.parametrize("stop, raised", STOPS, ids=[s[1].__name__ for s in STOPS])
def test_a_stopped_call_raises_once_the_module_has_stopped(pipeline, stop, raised, examples):
    calls = []

    def progress(done, total):
        calls.append(done)
        return True if len(calls) < 2 else stop(done, total)

    with pytest.raises(raised):
        CALLS[pipeline](examples, progress=progress)
    assert len(calls) == 2, "no report reaches the callback once it stopped the call"
    assert np.array_equal(CALLS[pipeline](examples), CALLS[pipeline](examples, progress=lambda d, t: None)), \
        "the module serves the next call"


@pytest.mark.parametrize("pipeline", ["art", "mask"])
def test_a_cancelled_call_carries_what_the_module_had_reached(pipeline, examples):
    full = CALLS[pipeline](examples)
    with pytest.raises(sorvel.CancelledError, match="cancelled: progress returned False") as caught:
        CALLS[pipeline](examples, progress=lambda done, total: done < total // 3)
    reached = caught.value.image
    assert isinstance(reached, sorvel.Image) and reached.shape == full.shape
    assert reached.placement == full.placement
    assert not np.array_equal(reached, full), "the solve stopped short of its end"


def test_ctrl_c_stops_a_call_without_a_callback():
    # Some ten seconds of sweeps unless the call stops; Ctrl-C comes well before their end.
    # Python runs its handler when it next runs Python code: the handler tells
    # whether that was inside the call (the module's host still in use) or after it.
    seen = []

    def on_ctrl_c(signum, frame):
        try:
            sorvel.about()
            seen.append("after the call")
        except sorvel.BusyError:
            seen.append("during the call")
        raise KeyboardInterrupt

    values, fixed = grid(400)
    previous = signal.signal(signal.SIGINT, on_ctrl_c)
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            sorvel.diffuse_mask(values, fixed, iterations=32767)
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    assert seen == ["during the call"]
    assert np.array_equal(sorvel.diffuse_mask(*grid(40)), sorvel.diffuse_mask(*grid(40)))
