"""Network outputs for many rows, in batches of bounded memory.

A neuron's sum is its bias plus its weighted inputs in column order, every
product and every sum rounded to single precision, as the window evaluates:
np.cumsum accumulates strictly in order (a plain sum would pair terms up and
could move a sum across a Heaviside threshold of 0).
"""

from __future__ import annotations

from typing import Callable, Iterator, Sequence, Tuple

import numpy as np

from ._errors import PrecisionError

_SIGMOID_BOUND = np.float32(13.8)
_SIGMOID_HIGH = np.float32(0.9999)
_SIGMOID_LOW = np.float32(0.0001)
FLOAT32_MAX = float(np.finfo(np.float32).max)

# The largest temporary array of one step, in 32-bit values (16 MB).
_STEP_VALUES = 1 << 22


def heaviside(v: np.ndarray) -> np.ndarray:
    return (v >= 0).astype(np.float32)  # a NaN gives 0


def sigmoid(v: np.ndarray) -> np.ndarray:
    with np.errstate(over="ignore", invalid="ignore"):
        logistic = (1.0 / (1.0 + np.exp(-v.astype(np.float64)))).astype(np.float32)
    return np.where(v > _SIGMOID_BOUND, _SIGMOID_HIGH, np.where(v < -_SIGMOID_BOUND, _SIGMOID_LOW, logistic))


def layer_sums(weights: np.ndarray, inputs: np.ndarray) -> np.ndarray:
    """Each neuron's bias plus its weighted inputs (rows x neurons), a block of neurons at a time."""
    rows, columns = len(inputs), weights.shape[1]
    sums = np.empty((rows, weights.shape[0]), dtype=np.float32)
    block = max(1, _STEP_VALUES // max(1, rows * columns))
    with np.errstate(over="ignore", invalid="ignore"):
        for first in range(0, weights.shape[0], block):
            part = weights[first:first + block]
            terms = np.multiply(inputs[:, np.newaxis, :], part[np.newaxis, :, 1:])
            if terms.shape[2] == 0:
                sums[:, first:first + block] = part[:, 0]
                continue
            terms[:, :, 0] += part[np.newaxis, :, 0]
            np.cumsum(terms, axis=2, out=terms)
            sums[:, first:first + block] = terms[:, :, -1]
    return sums


def batch_rows(layers: Sequence[np.ndarray]) -> int:
    """Rows per batch, so that one layer step of one row block stays near _STEP_VALUES."""
    widest = max(int(layer.size) for layer in layers)
    return max(1, min(1 << 16, _STEP_VALUES // max(1, widest)))


def network_output(layers: Sequence[np.ndarray], inputs: np.ndarray,
                   transfer: Callable[[np.ndarray], np.ndarray]) -> np.ndarray:
    """The output neuron's value for each row of a float32 batch."""
    x = inputs
    for weights in layers:
        x = transfer(layer_sums(weights, x))
    return x[:, 0]


def check_single_range(X: np.ndarray, first_row: int = 0) -> None:
    """Refuses values that single precision cannot hold (NaN and infinities included)."""
    if X.dtype == np.float32 or X.dtype.kind != "f":
        bad = ~np.isfinite(X) if X.dtype.kind == "f" else None
    else:
        with np.errstate(invalid="ignore"):
            bad = ~(np.abs(X) <= FLOAT32_MAX)
    if bad is not None and bad.any():
        row, column = (int(i) for i in np.argwhere(bad)[0])
        value = X[row, column]
        what = "a NaN or an infinite value" if not np.isfinite(value) else f"{value:g}"
        raise PrecisionError(
            f"sample {first_row + row}, feature {column} holds {what}, beyond single precision "
            f"(at most {FLOAT32_MAX:.7g} in magnitude), in which the network computes"
        )


def row_batches(X: np.ndarray, size: int) -> Iterator[Tuple[int, np.ndarray]]:
    for first in range(0, len(X), size):
        yield first, X[first:first + size]
