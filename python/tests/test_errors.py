"""Each kind of error, with the command line's words."""

import pickle
import threading

import numpy as np
import pytest

import sorvel
from conftest import run_cli

CURVE = {"paths": [{"closed": False, "anchors": [[0, 0], [40, 20], [80, 0]]}]}


def cli_message(*arguments):
    """The command line's message for a scene, without its "sorvel: " prefix."""
    code, err = run_cli(*arguments)
    assert err.startswith("sorvel: "), err
    return code, err[len("sorvel: "):].strip()


def test_a_scene_that_cannot_be_read(tmp_path):
    broken = tmp_path / "broken.json"
    broken.write_text('{"paths": [{"anchors": [[0, 0], [1]]}]}')
    code, expected = cli_message("paths", broken, "-o", tmp_path / "out.png")
    with pytest.raises(sorvel.SceneError) as caught:
        sorvel.diffuse_paths(broken)
    assert code == 1 and str(caught.value) == expected and caught.value.scene == str(broken)
    with pytest.raises(sorvel.SceneError, match="a folder, not a scene file"):
        sorvel.diffuse_art(tmp_path)
    with pytest.raises(sorvel.SceneError, match=r"^<text>: "):
        sorvel.diffuse_art("<svg")


@pytest.mark.parametrize("call, options, cli", [
    (sorvel.diffuse_art, {"distance": -3}, ["art", "--distance", "-3"]),
    (sorvel.diffuse_art, {"feather": 0.75}, ["art", "--feather", "0.75"]),
    (sorvel.diffuse_art, {"flags": "+noSuchFlag"}, ["art", "--flags", "+noSuchFlag"]),
    (sorvel.diffuse_paths, {"iterations": 0}, ["paths", "--iterations", "0"]),
    (sorvel.diffuse_paths, {"resolution": float("nan")}, ["paths", "--resolution", "nan"]),
    (sorvel.diffuse_paths, {"resolution": 1, "width": 50}, ["paths", "--resolution", "1", "--width", "50"]),
    (sorvel.diffuse_paths, {"max_pixels": 100}, ["paths", "--max-pixels", "100"]),
])
def test_a_request_refused_before_the_call(call, options, cli, tmp_path):
    scene = tmp_path / "ribbon.json"
    scene.write_text('{"canvas": {"x": 0, "y": 0, "width": 60, "height": 40}, "paths": [{"closed": true, '
                     '"fill": "#fff", "anchors": [[5, 5], [55, 5], [30, 35]]}]}')
    code, expected = cli_message(cli[0], scene, "-o", tmp_path / "out.png", *cli[1:])
    with pytest.raises(sorvel.RefusedError) as caught:
        call(scene, **options)
    # A bad option refuses every scene: the command line says so once, as a usage error.
    assert code == 2
    assert expected in (str(caught.value), f"{caught.value.message}\n(sorvel --help shows the usage)")
    assert str(caught.value) == f"{scene}: refused: {caught.value.message}"


def test_the_module_answers_a_failure(tmp_path):
    # A constant path value below 1: '!IMP'; every falloff 0: 'CANT'.
    for scene, chars in (({**CURVE, "value": 0.5}, "!IMP"), ({**CURVE, "falloffA": 0, "falloffB": 0}, "CANT")):
        file = tmp_path / "scene.json"
        file.write_text(__import__("json").dumps(scene))
        code, expected = cli_message("paths", file, "-o", tmp_path / "out.png")
        with pytest.raises(sorvel.ModuleError) as caught:
            sorvel.diffuse_paths(file)
        error = caught.value
        assert code == 3 and str(error) == expected
        assert error.chars == chars and error.code == int.from_bytes(chars.encode(), "big")
        assert f"the module answered '{chars}': " in error.message


def test_a_module_that_cannot_be_started(tmp_path):
    missing = tmp_path / "Missing.ztp"
    with pytest.raises(sorvel.ModuleStartError, match=str(missing)):
        sorvel.diffuse_paths(CURVE, module=missing)
    with pytest.raises(sorvel.ModuleStartError):
        sorvel.about(module=missing)


def test_calls_from_two_threads_at_once_are_refused_not_crashed(examples):
    # The large scene's call runs long enough for this thread's calls to meet it.
    started, refusals, results = threading.Event(), [], []

    def long_call():
        started.set()
        # This thread's first try may meet one of the other's short calls.
        while not results:
            try:
                results.append(sorvel.diffuse_paths(examples / "large.json", crop=True))
            except sorvel.BusyError:
                pass

    worker = threading.Thread(target=long_call)
    worker.start()
    started.wait()
    while worker.is_alive():
        try:
            sorvel.diffuse_paths(CURVE)
        except sorvel.BusyError as error:
            refusals.append(error)
    worker.join()
    assert refusals and "another thread of this process is calling the module" in str(refusals[0])
    # The call that held the host finished as alone, and the host is free again.
    assert len(results) == 1 and np.array_equal(results[0], sorvel.diffuse_paths(examples / "large.json", crop=True))
    with pytest.raises(sorvel.BusyError):  # the kind is an Error and a RuntimeError
        raise refusals[0]
    assert isinstance(refusals[0], RuntimeError)


def test_render_runs_in_threads_at_once(examples):
    expected = sorvel.render(examples / "logo.svg")
    pictures = []
    threads = [threading.Thread(target=lambda: pictures.append(sorvel.render(examples / "logo.svg")))
               for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(pictures) == 4 and all(np.array_equal(p, expected) for p in pictures)


def test_errors_cross_processes_whole():
    for error in (sorvel.SceneError("a.json: line 1: expected a value", "a.json"),
                  sorvel.RefusedError("--distance -3: expected ...", "a.json"),
                  sorvel.ModuleError("the module answered 'CANT': ...", 0x43414E54, "CANT", "a.json")):
        again = pickle.loads(pickle.dumps(error))
        assert type(again) is type(error) and str(again) == str(error) and again.__dict__ == error.__dict__


@pytest.mark.parametrize("scene, options, kind", [
    (42, {}, TypeError),
    (CURVE, {"iterations": True}, TypeError),
    (CURVE, {"falloff": (1, 2, 3)}, TypeError),
])
def test_arguments_of_the_wrong_kind(scene, options, kind):
    with pytest.raises(kind):
        sorvel.diffuse_paths(scene, **options)
