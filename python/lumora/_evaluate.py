"""Network outputs for many rows, in batches of bounded memory.

A neuron's sum is its bias plus its weighted inputs in column order, every
product and every sum rounded to single precision, as the window evaluates:
the columns are added one after another (a matrix product would group the
terms otherwise and could move a sum across a Heaviside threshold of 0).
"""

from __future__ import annotations

from typing import Callable, Iterator, Sequence, Tuple

import numpy as np

from ._errors import PrecisionError

_SIGMOID_BOUND = np.float32(13.8)
_SIGMOID_HIGH = np.float32(0.9999)
_SIGMOID_LOW = np.float32(0.0001)
FLOAT32_MAX = float(np.finfo(np.float32).max)

# The values of one batch's sums (8 MB); a layer step holds two such arrays.
_STEP_VALUES = 1 << 21


def heaviside(v: np.ndarray) -> np.ndarray:
    return (v >= 0).astype(np.float32)  # a NaN gives 0


def sigmoid(v: np.ndarray) -> np.ndarray:
    """The clamped logistic function of each float32 value, taken in double, in place where it can."""
    logistic = v.astype(np.float64)
    with np.errstate(over="ignore", invalid="ignore"):
        np.negative(logistic, out=logistic)
        np.exp(logistic, out=logistic)
        logistic += 1.0
        np.reciprocal(logistic, out=logistic)
    out = logistic.astype(np.float32)
    del logistic
    out[v > _SIGMOID_BOUND] = _SIGMOID_HIGH
    out[v < -_SIGMOID_BOUND] = _SIGMOID_LOW
    return out


def _sums_by_neuron(weights: np.ndarray, inputs_by_column: np.ndarray) -> np.ndarray:
    """Each neuron's sums (neurons x rows) from the inputs given column by column (inputs x rows).

    Both arrays run along the rows, so that every step reads and writes
    contiguous memory.
    """
    rows = inputs_by_column.shape[1]
    sums = np.empty((weights.shape[0], rows), dtype=np.float32)
    sums[:] = weights[:, :1]
    term = np.empty_like(sums)
    by_column = np.ascontiguousarray(weights.T)[:, :, np.newaxis]
    with np.errstate(over="ignore", invalid="ignore"):
        for j in range(1, len(by_column)):
            np.multiply(by_column[j], inputs_by_column[j - 1], out=term)
            np.add(term, sums, out=sums)
    return sums


def layer_sums(weights: np.ndarray, inputs: np.ndarray) -> np.ndarray:
    """Each neuron's bias plus its weighted inputs (rows x neurons), one input column at a time."""
    return _sums_by_neuron(weights, np.ascontiguousarray(inputs.T)).T


def batch_rows(layers: Sequence[np.ndarray]) -> int:
    """Rows per batch, so that a layer's sums for one batch stay near _STEP_VALUES values."""
    widest = max(layer.shape[0] for layer in layers)
    return max(1, min(1 << 16, _STEP_VALUES // max(1, widest)))


def network_output(layers: Sequence[np.ndarray], inputs: np.ndarray,
                   transfer: Callable[[np.ndarray], np.ndarray]) -> np.ndarray:
    """The output neuron's value for each row of a float32 batch."""
    x = np.ascontiguousarray(inputs.T)
    for weights in layers:
        x = transfer(_sums_by_neuron(weights, x))
    return x[0]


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
