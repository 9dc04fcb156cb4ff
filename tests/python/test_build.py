import os
import subprocess
import sys
import threading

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
    with pytest.raises(lumora.NoProgress, match="lie around 100 from the origin.*scale=\"minmax\""):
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
    environment = {k: v for k, v in os.environ.items() if k != "LUMORA_LIBRARY"}
    environment.update(env)
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True)


def test_missing_engine_names_what_was_tried():
    done = run_python("import lumora; lumora.build([[0, 1]], [[1, 0]])", LUMORA_LIBRARY="/nowhere/libLumora.so")
    assert "OSError: Could not load the network engine. Tried: LUMORA_LIBRARY=/nowhere/libLumora.so" in done.stderr


def test_import_needs_no_engine():
    done = run_python("import lumora; print(lumora.Network)", LUMORA_LIBRARY="/nowhere/libLumora.so")
    assert done.returncode == 0, done.stderr
