import os
import subprocess
import sys
import threading
import warnings

import numpy as np
import pytest

import lumora


def test_one_pair():
    a, b = np.array([[1.0, 2.0]]), np.array([[4.0, 6.0]])
    net = lumora.build(a, b, strip1=0.5, strip0=0.5)
    assert (net.H, net.C) == (1, 1)
    np.testing.assert_allclose(net.layers[0][0, 1:], [-0.6, -0.8], rtol=1e-6)
    np.testing.assert_array_equal(net.layers[1], [[-0.5, 1]])
    np.testing.assert_array_equal(net.layers[2], [[-0.5, 1]])
    assert net.dmin == np.float32(5)
    assert net.g3 == np.float32(36 * np.sqrt(2))
    assert net.set_error(0.1).g3 == np.float32(8 * np.log(9))
    assert list(net.predict(np.concatenate([a, b]))) == [1, 0]


def test_engine_text_stays_out_of_the_output(capfd):
    rng = np.random.default_rng(3)
    lumora.build(rng.normal(size=(20, 4)), rng.normal(size=(20, 4)))
    out, err = capfd.readouterr()
    assert out == "" and err == ""


@pytest.mark.parametrize("ones, zeros, rows", [
    ([[1, 2], [3, 4]], [[5, 6], [3, 4]], (("1-vec", 1), ("0-vec", 1))),
    ([[1, 2], [3, 4], [1, 2]], [[5, 6]], (("1-vec", 0), ("1-vec", 2))),
    ([[1, 2]], [[0, 0], [5, 6], [-0.0, 0]], (("0-vec", 0), ("0-vec", 2))),
])
def test_repeated_vectors_are_named(ones, zeros, rows):
    with pytest.raises(lumora.InconsistentData) as failure:
        lumora.build(ones, zeros)
    assert failure.value.rows == rows
    (kind_a, a), (kind_b, b) = rows
    assert str(failure.value).startswith("Error in network construction: ")
    assert f"{kind_a} {a} and {kind_b} {b}" in str(failure.value)


def test_vectors_far_from_the_origin_stop_at_once_and_build_when_centred():
    # Random labels on points centred at 100: the engine's 32-bit tables lose
    # the distances between them, and a cut stops separating anything.
    rng = np.random.RandomState(0)
    X = rng.normal(size=(100, 2)).astype(np.float32) + 100
    y = rng.randint(0, 2, 100)
    with pytest.raises(lumora.NoProgress, match="not scaled.*scale=\"minmax\""):
        lumora.build(X[y == 1], X[y == 0])
    centred = X - X.mean(axis=0)
    assert lumora.build(centred[y == 1], centred[y == 0]).H > 0


@pytest.mark.parametrize("ones, zeros, strip", [
    ([[1.0]], [[2.0]], 0.3),            # one component
    ([[1, 2]], [[1, 2, 3]], 0.3),       # dimensions differ
    ([[1, 2]], np.empty((0, 2)), 0.3),  # no 0-vec
    ([[1, np.nan]], [[2, 3]], 0.3),
    ([[1, 2]], [[2, 3]], 1.0),
])
def test_bad_input_is_a_value_error(ones, zeros, strip):
    with pytest.raises(ValueError):
        lumora.build(ones, zeros, strip1=strip)


def test_builds_from_several_threads_at_once():
    rng = np.random.default_rng(11)
    problems = [(rng.normal(size=(30 + 5 * i, 6)), rng.normal(size=(25, 6))) for i in range(6)]
    expected = [lumora.build(ones, zeros) for ones, zeros in problems]
    results = [None] * (3 * len(problems))
    start = threading.Barrier(len(results))

    def run(slot):
        ones, zeros = problems[slot % len(problems)]
        start.wait()
        results[slot] = lumora.build(ones, zeros, n_jobs=1 + slot % 3)

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for slot, net in enumerate(results):
        want = expected[slot % len(problems)]
        for got, layer in zip(net.layers, want.layers):
            np.testing.assert_array_equal(got, layer)
    assert "LUMORA_THREADS" not in os.environ


def run_python(code, **env):
    environment = {k: v for k, v in os.environ.items() if k != "LUMORA_CORE_LIBRARY"}
    environment.update(env)
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True)


def test_missing_core_library_names_what_was_tried():
    done = run_python("import lumora; lumora.build([[0, 1]], [[1, 0]])",
                      LUMORA_CORE_LIBRARY="/nowhere/libLumoraCore.so")
    assert ("OSError: Could not load the Lumora core library. Tried: LUMORA_CORE_LIBRARY=/nowhere/libLumoraCore.so"
            in done.stderr)


def test_import_needs_no_core_library():
    done = run_python("import lumora; print(lumora.Network)", LUMORA_CORE_LIBRARY="/nowhere/libLumoraCore.so")
    assert done.returncode == 0, done.stderr


def test_batches_give_the_outputs_of_one_pass(monkeypatch):
    rng = np.random.default_rng(4)
    net = lumora.Network([rng.normal(size=(30, 6)), rng.normal(size=(5, 31)), rng.normal(size=(1, 6))],
                         gains=(3, 4, 5))
    X = rng.normal(size=(1000, 5))
    whole = net.predict(X), net.snn_output(X), net.full_snn_output(X)
    monkeypatch.setattr(lumora._network, "_CHUNK_ROWS", 7)
    for got, want in zip((net.predict(X), net.snn_output(X), net.full_snn_output(X)), whole):
        np.testing.assert_array_equal(got, want)


@pytest.mark.parametrize("values, message", [
    ([[1e39, 0.5]], "sample 0, feature 0 holds 1e\\+39, beyond single precision"),
    ([[0.5, 0.5], [0.5, -np.inf]], "sample 1, feature 1 holds a NaN or an infinite value"),
])
def test_network_inputs_beyond_single_precision_are_refused(values, message):
    net = lumora.Network([[[-0.5, 1, 1]], [[-0.5, 1]], [[-0.5, 1]]])
    with pytest.raises(lumora.PrecisionError, match=message):
        net.predict(values)


def test_too_many_components_are_named_before_the_build():
    with pytest.raises(ValueError, match="dimension 32767 cannot be built: .* at most 32766 inputs"):
        lumora.build(np.zeros((1, 32767)), np.ones((1, 32767)))


def test_negative_n_jobs_counts_back_from_the_allowed_cores():
    code = ("import os; os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:2])\n"
            "from lumora._arrays import threads_of\n"
            "print(threads_of(-1), threads_of(-2), threads_of(-5))")
    done = run_python(code)
    assert done.returncode == 0, done.stderr
    cores = min(2, len(os.sched_getaffinity(0)))
    assert done.stdout.split() == [str(cores), str(max(1, cores - 1)), "1"]


def test_ctrl_c_returns_and_the_build_aside_leaves_no_trace():
    code = """
import os, signal, sys, threading, time
import numpy as np, lumora
rng = np.random.default_rng(0)
X = rng.normal(size=(500, 8))  # random labels: a few seconds of building
before = dict(os.environ)
threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    lumora.build(X[:250], X[250:], n_jobs=2)
    print("finished")
except KeyboardInterrupt:
    print("interrupted", dict(os.environ) == before)
    print(lumora.build([[0, 0], [1, 1]], [[0, 1], [1, 0]]).H)
    for thread in threading.enumerate():
        if thread.name == "lumora-build":
            thread.join()  # the abandoned build ends: it must write nothing
sys.stdout.flush()
"""
    done = run_python(code, LUMORA_CORE_LIBRARY=os.environ.get("LUMORA_CORE_LIBRARY", ""))
    assert done.returncode == 0, done.stderr
    if done.stdout.startswith("finished"):
        pytest.skip("the build ended before the signal")
    # Nothing of the abandoned build: no dots, no variable left set.
    first, second, rest = done.stdout.split("\n", 2)
    assert (first, second.isdigit(), rest) == ("interrupted True", True, ""), done.stdout
    assert done.stderr == ""


@pytest.mark.parametrize("n_jobs", [0, 1.5, "2", True, 2**70, np.float64(2)])
def test_n_jobs_takes_only_whole_numbers(n_jobs):
    with pytest.raises(ValueError, match="n_jobs takes"):
        lumora.build([[0, 0], [1, 1]], [[0, 1], [1, 0]], n_jobs=n_jobs)


def test_the_strips_default_to_the_cores_values():
    import ctypes

    from lumora import _core
    library = ctypes.CDLL(_core.find_core_library())
    library.lumora_fit_defaults.argtypes = [ctypes.POINTER(_core.FitParameters)]
    p = _core.FitParameters()
    library.lumora_fit_defaults(ctypes.byref(p))
    assert p.size == ctypes.sizeof(_core.FitParameters)
    # a = (0, 0), b = (1, 0): the hyperplane lies (0.2495 Strip0 + 0.0005) from b, so at x = 1 - that.
    net = lumora.build([[0, 0]], [[1, 0]])
    w = net.layers[0][0]
    assert np.isclose(-w[0] / w[1], 1 - (0.2495 * p.strip0 + 0.0005), atol=1e-6)
    pytest.importorskip("sklearn")
    from lumora import LumoraClassifier
    assert LumoraClassifier().get_params()["strip1"] == p.strip1
    assert LumoraClassifier().get_params()["strip0"] == p.strip0
    # The model path's scaling, one constant of the core as the strips are.
    assert LumoraClassifier().get_params()["scale"] == {_core.SCALE_NONE: None, _core.SCALE_ZERO_TO_ONE: "minmax"}[p.scale]
    # The search: the core's automatic choice by size, "auto" in Python.
    assert p.candidates == _core.CANDIDATES_AUTO and LumoraClassifier().get_params()["candidates"] == "auto"


def test_a_network_that_misses_its_own_training_vectors_is_warned_about():
    # Random labels around 100: single precision loses the differences, and
    # the network built says 1 on some 0-vecs.  Scaled, the same data builds right.
    rng = np.random.RandomState(1)
    X = rng.normal(size=(40, 2)) + 100
    y = rng.randint(0, 2, 40)
    with pytest.warns(lumora.PrecisionWarning, match=r"misclassifies \d+ of its 40 training vectors.*minmax"):
        net = lumora.build(X[y == 1], X[y == 0])
    assert np.mean(net.predict(X) == y) < 1
    scaled = (X - X.min(axis=0)) / (X.max(axis=0) - X.min(axis=0))
    with warnings.catch_warnings():
        warnings.simplefilter("error", lumora.PrecisionWarning)
        assert np.all(lumora.build(scaled[y == 1], scaled[y == 0]).predict(scaled) == y)
