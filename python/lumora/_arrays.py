"""What only Python checks: arrays whose values single precision cannot hold."""

from __future__ import annotations

import numbers
import os

import numpy as np

from ._errors import PrecisionError

FLOAT32_MAX = float(np.finfo(np.float32).max)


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


def threads_of(n_jobs):
    """The engine's thread count for n_jobs: a whole number from 1 on, or negative counting back from the cores.

    None is every core; 0, fractions, texts, booleans and counts beyond an int are refused, as scikit-learn does.
    """
    if n_jobs is None:
        return 0
    if isinstance(n_jobs, (bool, np.bool_)) or not isinstance(n_jobs, numbers.Integral):
        raise ValueError(f"n_jobs takes a whole number or None, not {n_jobs!r}")
    n_jobs = int(n_jobs)
    if n_jobs == 0 or abs(n_jobs) > 1 << 20:
        raise ValueError(f"n_jobs takes a whole number other than 0 (at most {1 << 20} in size), not {n_jobs}")
    if n_jobs > 0:
        return n_jobs
    return max(1, _allowed_cores() + 1 + n_jobs)


def _allowed_cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1
