"""Per-component min-max scaling, as lumora-cli scale maps components."""

from __future__ import annotations

from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class MinMaxScaling:
    """Maps component k from [minimum[k], maximum[k]] to [low, high]; a constant component maps to low."""

    minimum: np.ndarray  # float32, per component, over the training rows
    maximum: np.ndarray
    low: float = 0.0
    high: float = 1.0

    @classmethod
    def fit(cls, X32: np.ndarray, low: float = 0.0, high: float = 1.0) -> "MinMaxScaling":
        return cls(X32.min(axis=0).astype(np.float32), X32.max(axis=0).astype(np.float32),
                   float(np.float32(low)), float(np.float32(high)))

    def apply(self, X: np.ndarray) -> np.ndarray:
        """The scaled rows as float32: each unit position taken in double, then rounded once."""
        minimum = self.minimum.astype(np.float64)
        width = self.maximum.astype(np.float64) - minimum
        constant = width <= 0
        unit = (np.asarray(X, dtype=np.float32).astype(np.float64) - minimum) / np.where(constant, 1.0, width)
        scaled = self.low + unit * (float(self.high) - self.low)
        return np.where(constant, self.low, scaled).astype(np.float32)
