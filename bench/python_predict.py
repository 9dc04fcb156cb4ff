"""Prediction speed and memory of the Python package: rows per second and peak memory.

    PYTHONPATH=python /usr/bin/python3 bench/python_predict.py [--quick]

Networks of the sizes that were slow before batching (H = 942, C = 60 and
H = 2880, C = 150, 30 inputs; random weights, which take the same time as
built ones).  Each case runs the package's predict (or predict_proba) on the
full row count, and, as the reference in the same run, the whole-array
evaluation it replaced on a smaller row count that fits in memory.  Peak
memory is what numpy allocated during the call beyond its input and output
(tracemalloc sees numpy's arrays).
"""

import sys
import time
import tracemalloc

import numpy as np

import lumora
from lumora._evaluate import heaviside, sigmoid


def whole_array_outputs(layers, inputs, transfer):
    """The former evaluation: each layer's sums for every row at once."""
    x = inputs
    for weights in layers:
        sums = np.repeat(weights[:, 0][np.newaxis, :], len(x), axis=0)
        with np.errstate(over="ignore", invalid="ignore"):
            for j in range(1, weights.shape[1]):
                sums = weights[:, j][np.newaxis, :] * x[:, j - 1][:, np.newaxis] + sums
        x = transfer(sums)
    return x[:, 0]


def measured(call, X):
    tracemalloc.start()
    start = time.perf_counter()
    out = call(X)
    seconds = time.perf_counter() - start
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    return seconds, (peak - out.nbytes) / 2**20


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
        call = net.predict if method == "predict" else net.predict_proba
        seconds, peak = measured(call, X)
        print(f"{method + f' H={H}':28} {rows:9d} {rows / seconds:10.0f} {peak:9.1f}", flush=True)
        layers = net.layers if method == "predict" else net.scaled_layers()
        transfer = heaviside if method == "predict" else sigmoid
        small = X[:reference_rows].astype(np.float32)
        seconds_ref, peak_ref = measured(lambda v: whole_array_outputs(layers, v, transfer), small)
        seconds_new, peak_new = measured(call, X[:reference_rows])
        print(f"{'  whole arrays (before)':28} {reference_rows:9d} {reference_rows / seconds_ref:10.0f} "
              f"{peak_ref:9.1f}")
        print(f"{'  batches, same rows':28} {reference_rows:9d} {reference_rows / seconds_new:10.0f} "
              f"{peak_new:9.1f}   speed x{seconds_ref / seconds_new:.1f}, memory /{peak_ref / max(peak_new, 1e-9):.0f}")


if __name__ == "__main__":
    main()
