"""Probabilities from a network's cell margin: Platt's logistic curve, as the
C++ core fits and applies it (core/model/calibration.h)."""

import numpy as np


def cell_margin(layers, X) -> np.ndarray:
    """For each row (already scaled): the largest over the cells of the smallest signed distance to their half-spaces.

    Positive inside a cell, negative outside every one.
    """
    first, second = layers[0], layers[1]
    sums = (np.asarray(X, dtype=np.float32) @ first[:, 1:].T + first[:, 0]).astype(np.float64)
    best = np.full(len(sums), -np.inf)
    for cell in second:
        weights = cell[1:]
        read = np.flatnonzero(weights != 0)
        inner = (np.sign(weights[read]) * sums[:, read]).min(axis=1)
        best = np.maximum(best, inner)
    return best


def probability(calibration, margins) -> np.ndarray:
    """P(positive) = 1 / (1 + exp(a m + b))."""
    a, b = calibration
    z = a * np.asarray(margins, dtype=np.float64) + b
    return np.exp(-np.logaddexp(0.0, z))


def fit_platt(margins, positive):
    """(a, b) of least log-loss against targets pulled in from 0 and 1 by the class counts."""
    m = np.asarray(margins, dtype=np.float64)
    positive = np.asarray(positive, dtype=bool)
    ones = float(positive.sum())
    zeros = float(len(positive)) - ones
    t = np.where(positive, (ones + 1.0) / (ones + 2.0), 1.0 / (zeros + 2.0))

    def loss(a, b):
        z = a * m + b
        return float(np.sum(t * z + np.logaddexp(0.0, -z)))

    a, b = 0.0, float(np.log((zeros + 1.0) / (ones + 1.0)))
    current = loss(a, b)
    for _ in range(100):
        p = np.exp(-np.logaddexp(0.0, a * m + b))
        d = t - p
        w = p * (1 - p)
        gA, gB = float(np.sum(m * d)), float(np.sum(d))
        if abs(gA) < 1e-9 and abs(gB) < 1e-9:
            break
        hAA, hAB, hBB = float(np.sum(m * m * w)) + 1e-12, float(np.sum(m * w)), float(np.sum(w)) + 1e-12
        det = hAA * hBB - hAB * hAB
        dA = -(hBB * gA - hAB * gB) / det
        dB = -(-hAB * gA + hAA * gB) / det
        slope = gA * dA + gB * dB
        step = 1.0
        while step >= 1e-10:
            nxt = loss(a + step * dA, b + step * dB)
            if nxt <= current + 1e-4 * step * slope:
                a, b, current = a + step * dA, b + step * dB, nxt
                break
            step /= 2
        if step < 1e-10:
            break
    return a, b
