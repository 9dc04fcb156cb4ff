"""Prediction speed and memory of the Python package: rows per second and peak memory.

    PYTHONPATH=python /usr/bin/python3 bench/python_predict.py [--quick]

Networks of the sizes that were slow (H = 942, C = 60 and H = 2880, C = 150,
30 inputs; random weights, which take the same time as built ones).  Each
case runs the package's predict (or predict_proba), which evaluates in the
core library, on the full row count, and, as the reference in the same
run, the numpy evaluation in batches that the package used before (kept
here, column by column in single precision, with the same outputs) on a
smaller row count.  Peak memory is what Python and numpy allocated during
the call beyond its input and output (tracemalloc); the library's own
buffers are one chunk of rows and the layers, whatever the row count.
"""

import sys
import time
import tracemalloc

import numpy as np

import lumora

_STEP_VALUES = 1 << 21


def heaviside(v):
    return (v >= 0).astype(np.float32)


def sigmoid(v):
    logistic = v.astype(np.float64)
    with np.errstate(over="ignore", invalid="ignore"):
        np.negative(logistic, out=logistic)
        np.exp(logistic, out=logistic)
        logistic += 1.0
        np.reciprocal(logistic, out=logistic)
    out = logistic.astype(np.float32)
    out[v > np.float32(13.8)] = np.float32(0.9999)
    out[v < -np.float32(13.8)] = np.float32(0.0001)
    return out


def numpy_batches(layers, X, transfer):
    """The former evaluation: batches of rows, each layer's sums one input column at a time."""
    widest = max(layer.shape[0] for layer in layers)
    size = max(1, min(1 << 16, _STEP_VALUES // widest))
    out = np.empty(len(X), dtype=np.float32)
    for first in range(0, len(X), size):
        x = np.ascontiguousarray(X[first:first + size].astype(np.float32).T)
        for weights in layers:
            sums = np.empty((weights.shape[0], x.shape[1]), dtype=np.float32)
            sums[:] = weights[:, :1]
            term = np.empty_like(sums)
            by_column = np.ascontiguousarray(weights.T)[:, :, np.newaxis]
            with np.errstate(over="ignore", invalid="ignore"):
                for j in range(1, len(by_column)):
                    np.multiply(by_column[j], x[j - 1], out=term)
                    np.add(term, sums, out=sums)
            x = transfer(sums)
        out[first:first + x.shape[1]] = x[0]
    return out


def measured(call, X):
    tracemalloc.start()
    start = time.perf_counter()
    out = call(X)
    seconds = time.perf_counter() - start
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    return seconds, (peak - out.nbytes) / 2**20, out


def network(rng, n, H, C):
    return lumora.Network([rng.normal(size=(H, n + 1)), rng.normal(size=(C, H + 1)) / np.sqrt(H),
                           rng.normal(size=(1, C + 1))], gains=(2.0, 3.0, 4.0))


def main():
    quick = "--quick" in sys.argv
    rng = np.random.default_rng(0)
    cases = [("predict", 942, 60, 1_000_000, 20_000), ("predict_proba", 2880, 150, 200_000, 5_000)]
    print(f"{'case':28} {'rows':>9} {'rows/s':>10} {'peak MB':>9}")
    for method, H, C, rows, reference_rows in cases:
        if quick:
            rows, reference_rows = rows // 20, reference_rows // 5
        net = network(rng, 30, H, C)
        X = rng.normal(size=(rows, 30))
        call = net.predict if method == "predict" else net.full_snn_output
        seconds, peak, _ = measured(call, X)
        print(f"{method + f' H={H}':28} {rows:9d} {rows / seconds:10.0f} {peak:9.1f}", flush=True)
        layers = net.layers if method == "predict" else net.full_layers()
        transfer = heaviside if method == "predict" else sigmoid
        small = X[:reference_rows]
        seconds_ref, peak_ref, before = measured(lambda v: numpy_batches(layers, v, transfer), small)
        seconds_new, peak_new, after = measured(call, small)
        if method == "predict":
            before = (before >= 0.5).astype(np.int64)
        same = np.array_equal(before, after)
        print(f"{'  numpy batches (before)':28} {reference_rows:9d} {reference_rows / seconds_ref:10.0f} "
              f"{peak_ref:9.1f}")
        print(f"{'  core library, same rows':28} {reference_rows:9d} {reference_rows / seconds_new:10.0f} "
              f"{peak_new:9.1f}   speed x{seconds_ref / seconds_new:.1f}, same outputs: {same}")


if __name__ == "__main__":
    main()
