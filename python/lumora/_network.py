"""A built or loaded three-layer network, its evaluation and its files."""

from __future__ import annotations

import os
import warnings
from typing import Optional, Sequence, Tuple, Union

import numpy as np

from . import _core
from ._arrays import check_single_range, threads_of
from ._errors import InconsistentData, NoProgress, PrecisionWarning
from ._numbers import check_decimal

PathLike = Union[str, "os.PathLike[str]"]


def output_gain(error, second_layer_neurons):
    """g3 for an adjustment error E: 8 sqrt(C) ln((1 - E) / E), at least 1 (from the core library)."""
    return _core.output_gain(error, second_layer_neurons)


# ---- evaluation -------------------------------------------------------------

# Rows converted to single precision and evaluated at a time: memory stays
# bounded whatever the row count.
_CHUNK_ROWS = 1 << 16


def _outputs(layers, X, transfer, gains=(1.0, 1.0, 1.0)):
    """The output neuron's value for each row, from the core library, a chunk of rows at a time."""
    evaluator = _core.NetworkEvaluator(layers, gains)
    out = np.empty(len(X), dtype=np.float32)
    for first in range(0, len(X), _CHUNK_ROWS):
        batch = X[first:first + _CHUNK_ROWS]
        check_single_range(batch, first)
        out[first:first + len(batch)] = evaluator.outputs(batch, transfer)
    return out


def _shown_snn_outputs(layers, inputs):
    """The SNN outputs as the evaluation shows them: ten-thousandths, 0.0001 to 0.9999, rounded down."""
    out = _outputs(layers, inputs, _core.SNN).astype(np.float64)
    with np.errstate(invalid="ignore"):
        tenths = np.floor(10000.0 * out)
    tenths = np.where(np.isnan(tenths), 0.0, np.clip(tenths, 0.0, 9999.0))
    return np.maximum(tenths, 1.0) / 10000.0


# ---- files ------------------------------------------------------------------

def network_kind(path):
    """"SNN" for a name ending in ".sgm", "PNN" for ".hvs", None for any other."""
    name = str(path).strip(" ")
    extension = name[name.rfind("."):] if "." in name else name
    return {".sgm": "SNN", ".hvs": "PNN"}.get(extension)


class Network:
    """A three-layer network: float32 layer matrices, one row per neuron, bias first.

    `layers[0]` is H x (n + 1), `layers[1]` C x (H + 1), `layers[2]` 1 x (C + 1).
    `g1`, `g2`, `g3` are the gains of its sgm file (1 for a network read from
    a file, whose values are used as they are).
    """

    def __init__(self, layers: Sequence[np.ndarray], gains: Sequence[float] = (1.0, 1.0, 1.0),
                 dmin: Optional[float] = None, kind: str = "PNN") -> None:
        self.layers = tuple(np.array(layer, dtype=np.float32, ndmin=2) for layer in layers)
        if len(self.layers) != 3:
            raise ValueError("a network has three layers")
        l1, l2, l3 = self.layers
        if l2.shape[1] != l1.shape[0] + 1 or l3.shape != (1, l2.shape[0] + 1) or l1.shape[1] < 2:
            raise ValueError(
                f"layer shapes {l1.shape}, {l2.shape}, {l3.shape} do not make a network with one output neuron"
            )
        self.g1, self.g2, self.g3 = (np.float32(g) for g in gains)
        self.dmin = None if dmin is None else np.float32(dmin)
        self.kind = kind
        self.error: Optional[float] = None

    H = property(lambda self: self.layers[0].shape[0], doc="first-layer neurons (hyperplanes)")
    C = property(lambda self: self.layers[1].shape[0], doc="second-layer neurons (cells)")
    n_features = property(lambda self: self.layers[0].shape[1] - 1, doc="input dimension")

    def __repr__(self) -> str:
        return f"<lumora.Network {self.kind}: {self.n_features} inputs, H={self.H}, C={self.C}>"

    def set_error(self, error: float) -> "Network":
        """Sets g3 for an adjustment error E (0.01 to 0.49), as the E bar does; returns self."""
        self.g3 = output_gain(error, self.C)
        self.error = float(error)
        return self

    @property
    def gains(self) -> Tuple[np.float32, np.float32, np.float32]:
        return (self.g1, self.g2, self.g3)

    def _inputs(self, X) -> np.ndarray:
        X = np.asarray(X)
        if X.dtype.kind not in "f":
            X = X.astype(np.float64)
        if X.ndim == 1:
            X = X[np.newaxis, :]
        if X.ndim != 2 or X.shape[1] != self.n_features:
            raise ValueError(f"the network takes vectors of {self.n_features} components, got shape {X.shape}")
        return X

    def scaled_layers(self, gains=None) -> Tuple[np.ndarray, ...]:
        """The layers as the sgm file holds them: each scaled by its gain and rounded to four decimals."""
        gains = self.gains if gains is None else gains
        return _core.sgm_layers(self.layers, gains)

    def full_layers(self) -> Tuple[np.ndarray, ...]:
        """The SNN's layers in full single precision: each value times its layer's gain."""
        return tuple(np.float32(g) * layer for g, layer in zip(self.gains, self.layers))

    def pnn_output(self, X) -> np.ndarray:
        """The PNN output (0.0 or 1.0) of each row."""
        return _outputs(self.layers, self._inputs(X), _core.PNN)

    def predict(self, X) -> np.ndarray:
        """1 or 0 for each vector, with Heaviside transfers (the PNN)."""
        return (self.pnn_output(X) >= 0.5).astype(np.int64)

    def snn_output(self, X) -> np.ndarray:
        """The SNN output of each vector as the evaluation shows it (0.0001 to 0.9999)."""
        return _shown_snn_outputs(self.scaled_layers(), self._inputs(X))

    def full_snn_output(self, X) -> np.ndarray:
        """The SNN output of each vector in single precision, without the sgm file's rounding."""
        return _outputs(self.layers, self._inputs(X), _core.SNN, self.gains)

    def predict_proba(self, X) -> np.ndarray:
        """Columns [1 - s, s] with s the SNN output."""
        s = self.snn_output(X)
        return np.column_stack([1.0 - s, s])

    def decision_function(self, X) -> np.ndarray:
        """The SNN output less one half: positive on the 1 side."""
        return self.snn_output(X) - 0.5

    def hvs_text(self, decimal: str = ".") -> str:
        return _core.network_text(self.layers, (1.0, 1.0, 1.0), _core.PNN, check_decimal(decimal))

    def sgm_text(self, error: Optional[float] = None, decimal: str = ".") -> str:
        gains = self.gains if error is None else (self.g1, self.g2, output_gain(error, self.C))
        return _core.network_text(self.layers, gains, _core.SNN, check_decimal(decimal))

    def save_hvs(self, path: PathLike, decimal: str = ".") -> None:
        """Writes the network as an hvs file (through a temporary file, see docs/formats.md)."""
        _core.save_text(path, self.hvs_text(decimal).encode("latin-1"))

    def save_sgm(self, path: PathLike, error: Optional[float] = None, decimal: str = ".") -> None:
        """Writes the network as an sgm file, each layer scaled by its gain.

        With `error`, g3 is the gain for that adjustment error (0.01 to 0.49)
        for this file only; without it the network's own g3.
        """
        _core.save_text(path, self.sgm_text(error, decimal).encode("latin-1"))


def _check_training_outputs(network: Network, ones: np.ndarray, zeros: np.ndarray) -> None:
    """Warns when single precision kept the network from its promise on the training vectors."""
    wrong = int(np.sum(network.predict(ones) != 1) + np.sum(network.predict(zeros) != 0))
    if wrong:
        vectors = np.concatenate([ones, zeros]).astype(np.float64)
        spread = float(np.max(vectors.max(axis=0) - vectors.min(axis=0)))
        offset = float(np.max(np.abs(vectors.mean(axis=0))))
        warnings.warn(
            f"the network misclassifies {wrong} of its {len(vectors)} training vectors: single precision "
            f"lost their differences (components around {offset:.3g} apart by at most {spread:.3g}). "
            f'Scaling the components to a small range (LumoraClassifier(scale="minmax")) keeps them.',
            PrecisionWarning, stacklevel=3)


def _vectors(name, values):
    array = np.asarray(values)
    if array.dtype.kind != "f":
        array = array.astype(np.float64)
    if array.ndim != 2:
        raise ValueError(f"{name} must be a 2-D array of vectors, got {array.ndim} dimension(s)")
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{name} holds a NaN or an infinite component")
    try:
        check_single_range(array)
    except ValueError as error:
        raise type(error)(f"{name}: {error}") from None
    return np.ascontiguousarray(array, dtype=np.float32)


def _run_aside(work):
    """Runs `work` on a helper thread and waits for it so that Ctrl-C ends the wait at once.

    The engine cannot be stopped: after a KeyboardInterrupt the build goes on
    aside, holding nothing of the process's (its output, its environment),
    and its result is dropped.  Only the main thread receives signals, so
    elsewhere `work` simply runs.
    """
    import threading

    if threading.current_thread() is not threading.main_thread():
        return work()
    outcome = {}
    finished = threading.Event()  # not Thread.join: an interrupted join may mark the thread ended

    def target():
        try:
            outcome["value"] = work()
        except BaseException as error:  # handed to the waiting thread
            outcome["error"] = error
        finally:
            finished.set()

    threading.Thread(target=target, name="lumora-build", daemon=True).start()
    while not finished.wait(0.05):
        pass
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def build(ones, zeros, strip1: Optional[float] = None, strip0: Optional[float] = None,
          n_jobs: Optional[int] = None) -> Network:
    """Builds a network that outputs 1 on every vector of `ones` and 0 on every one of `zeros`.

    The strips default to the strip bars' first values (0.311 and 0.301).
    `n_jobs` sets the engine's thread count for this build; a negative value
    counts back from the cores this process may use; None uses every core.
    Ctrl-C (KeyboardInterrupt) returns at once; the build goes on aside
    without touching the process's output or environment, and is dropped.
    A PrecisionWarning says when the network does not reproduce its own
    training vectors.
    """
    ones32 = _vectors("ones", ones)
    zeros32 = _vectors("zeros", zeros)
    if ones32.shape[1] != zeros32.shape[1]:
        raise ValueError(f"ones have {ones32.shape[1]} components and zeros {zeros32.shape[1]}; they must agree")
    parameters = _core.defaults()
    if strip1 is not None:
        parameters.strip1 = float(strip1)
    if strip0 is not None:
        parameters.strip0 = float(strip0)
    parameters.threads = threads_of(n_jobs)
    problem = _core.check(parameters)
    if problem:
        raise ValueError(problem)
    try:
        model = _run_aside(lambda: _core.build(ones32, zeros32, parameters))
    except (NoProgress, InconsistentData) as error:
        if error.__class__ is NoProgress or getattr(error, "rows", None) is None:
            error.args = (str(error) + ' The components are not scaled: scale them to a small range '
                          '(LumoraClassifier(scale="minmax"), or lumora-cli scale).',) + error.args[1:]
        raise
    info, layers = model.network(0)
    network = Network(layers, tuple(info.gains), dmin=info.dmin, kind="PNN")
    _check_training_outputs(network, ones32, zeros32)
    return network


def load(path: PathLike, decimal: str = ".", kind: Optional[str] = None) -> Network:
    """Reads an hvs or sgm file.  The kind is "SNN" for .sgm, else "PNN", unless given.

    Only a regular file is read (a FIFO or a device is refused).
    """
    layers = _core.read_network(path, check_decimal(decimal))
    return Network(layers, kind=kind or network_kind(path) or "PNN")


def read_vpo(path: PathLike, decimal: str = ".") -> Tuple[np.ndarray, np.ndarray]:
    """The vectors of a vpo file and their designated outputs, in file order: (X, y).

    Read by the core library, with lumora-cli's messages; only a regular
    file is read (a FIFO or a device is refused).
    """
    X, y = _core.read_vpo(path, check_decimal(decimal))
    if not len(X):
        raise ValueError(f"{path} holds no vectors")
    return X, y


def vpo_text(X, y, decimal: str = ".") -> str:
    """The vpo text of rows X with outputs y: each value in the fewest digits that read back exactly."""
    decimal = check_decimal(decimal)
    X = np.asarray(X)
    X = X.astype(np.float64) if X.dtype.kind != "f" else X
    y = np.asarray(y).ravel()
    if X.ndim != 2 or X.shape[1] < 2 or len(y) != len(X):
        raise ValueError(f"write_vpo needs rows of at least 2 components and one output per row, "
                         f"got X of shape {X.shape} and {len(y)} output(s)")
    if not np.all((y == 0) | (y == 1)):
        raise ValueError("the outputs of a vpo file are 1 and 0")
    check_single_range(X)
    return _core.vpo_text(X, y, decimal)


def write_vpo(path: PathLike, X, y, decimal: str = ".") -> None:
    """Writes rows X with outputs y (1 or 0) as a vpo file, as lumora-cli convert writes one."""
    _core.save_text(path, vpo_text(X, y, decimal).encode("latin-1"))
