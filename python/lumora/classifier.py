"""The engine as a scikit-learn style classifier."""

from __future__ import annotations

import sys
import time
import warnings
from itertools import combinations
from typing import Optional

import numpy as np

from . import _network
from ._errors import InconsistentData, LumoraError
from ._evaluate import batch_rows, check_single_range, heaviside, network_output, row_batches, sigmoid
from ._limits import STRIP_DEFAULT_0, STRIP_DEFAULT_1
from ._network import adjust_value
from ._scaling import MinMaxScaling

try:
    from sklearn.base import BaseEstimator, ClassifierMixin
    from sklearn.utils.multiclass import check_classification_targets
    from sklearn.utils.validation import check_is_fitted
    try:  # scikit-learn 1.6 and later
        from sklearn.utils.validation import validate_data as _sklearn_validate_data
    except ImportError:
        _sklearn_validate_data = None
    HAVE_SKLEARN = True
except ImportError:  # usable without scikit-learn, with the same interface
    HAVE_SKLEARN = False
    import inspect

    class BaseEstimator:
        @classmethod
        def _get_param_names(cls):
            signature = inspect.signature(cls.__init__)
            return sorted(p.name for p in signature.parameters.values() if p.name != "self")

        def get_params(self, deep=True):
            return {name: getattr(self, name) for name in self._get_param_names()}

        def set_params(self, **params):
            valid = self._get_param_names()
            for name, value in params.items():
                if name not in valid:
                    raise ValueError(f"invalid parameter {name!r} for {type(self).__name__}")
                setattr(self, name, value)
            return self

        def __repr__(self):
            args = ", ".join(f"{k}={v!r}" for k, v in self.get_params().items())
            return f"{type(self).__name__}({args})"

    class ClassifierMixin:
        _estimator_type = "classifier"

        def score(self, X, y, sample_weight=None):
            y = np.asarray(y)
            right = self.predict(X) == y
            if sample_weight is None:
                return float(np.mean(right))
            return float(np.average(right, weights=sample_weight))

    def check_classification_targets(y):
        if y.dtype.kind == "f" and np.any(y != np.round(y)):
            raise ValueError("Unknown label type: continuous")

    def check_is_fitted(estimator):
        if not hasattr(estimator, "classes_"):
            raise AttributeError(f"This {type(estimator).__name__} instance is not fitted yet. Call 'fit' first.")


def _plain_arrays(X, y=None):
    X = np.asarray(X)
    if X.dtype not in (np.float64, np.float32):
        X = X.astype(np.float64)
    if X.ndim != 2:
        raise ValueError(f"Expected a 2-D array of samples, got {X.ndim} dimension(s)")
    if not np.all(np.isfinite(X)):
        raise ValueError("Input X contains NaN or infinity.")
    if y is None:
        return X
    y = np.asarray(y)
    if y.ndim == 2 and y.shape[1] == 1:
        y = y.ravel()
    if y.ndim != 1 or len(y) != len(X):
        raise ValueError(f"y must be 1-D with one label per sample ({len(X)})")
    return X, y


_SCALES = (None, "minmax")
_MULTI_CLASS = ("ovo", "ovr")


class LumoraClassifier(ClassifierMixin, BaseEstimator):
    """A classifier whose model is one or more networks built by the Lumora engine.

    Two classes: one network outputs 1 on the class `positive` (the second
    of `classes_` by default) and 0 on the other.  More classes, by
    `multi_class`: "ovo" builds one network per pair of classes and lets
    them vote; "ovr" builds one per class against the rest, and the class of
    highest SNN output wins.

    Parameters
    ----------
    strip1, strip0 : float, greater than 0 and less than 1
        How far 1-vecs and 0-vecs stay from the separating hyperplanes.
    positive : label or None
        With two classes, the class the network outputs 1 for.
    error : float or None
        Adjustment error E (0.01 to 0.49) that sets g3 of the SNN used by
        `predict_proba` and `decision_function`; None keeps the engine's g3.
    n_jobs : int or None
        Threads of the engine for each build; -1 every core this process may
        use, -2 all but one, and so on; None is one, as everywhere in
        scikit-learn, so that a parallel search does not oversubscribe.
    scale : "minmax" or None
        "minmax" maps each feature from its training minimum and maximum to
        [0, 1] before the networks see it, as `lumora-cli scale` does; the
        scaling is part of the model (and of its model file).  None gives
        the features to the engine as they are.
    multi_class : "ovo" or "ovr"
        How more than two classes are split into two-class builds.
    verbose : int
        0 is silent; 1 or more writes a line to standard error as each
        network's build starts and ends (its classes and vectors, then H, C
        and the seconds), as lumora-cli reports a build.

    Attributes
    ----------
    classes_ : ndarray of shape (n_classes,)
        The labels, sorted.
    networks_ : list of Network
        The networks: one for two classes, one per pair of classes (i < j,
        class j the 1-vecs) for "ovo", one per class for "ovr".
    network_ : Network or None
        The network of a two-class model; None for more classes.
    network_classes_ : list of (int, int or None)
        For each network, the index in `classes_` of its 1-vecs' class and of
        its 0-vecs' class (None for the rest of an "ovr" network).
    positive_index_ : int
        Two classes only: the index in `classes_` of `positive`.
    multi_class_ : str
        "binary", "ovo" or "ovr": how the networks are combined.
    scaling_ : MinMaxScaling or None
        The scaling applied to every row before the networks.
    n_features_in_ : int
        The number of features seen by `fit`.
    feature_names_in_ : ndarray of str
        The feature names, when `fit` was given a table with column names.

    Training uses every sample.  Exact duplicates with the same label count
    once; the same vector with two labels is an `InconsistentData` error
    naming both samples.  A fit that fails leaves the estimator as it was.
    The engine cannot be interrupted: after Ctrl-C the build that runs goes
    on aside (see `lumora.build`).
    """

    def __init__(self, strip1: float = STRIP_DEFAULT_1, strip0: float = STRIP_DEFAULT_0, positive=None,
                 error: Optional[float] = None, n_jobs: Optional[int] = None, scale: Optional[str] = "minmax",
                 multi_class: str = "ovo", verbose: int = 0) -> None:
        self.strip1 = strip1
        self.strip0 = strip0
        self.positive = positive
        self.error = error
        self.n_jobs = n_jobs
        self.scale = scale
        self.multi_class = multi_class
        self.verbose = verbose

    # ---- input checks -------------------------------------------------------

    def _check_fit_input(self, X, y):
        if HAVE_SKLEARN:
            if _sklearn_validate_data is not None:
                return _sklearn_validate_data(self, X, y, reset=True, dtype=(np.float64, np.float32))
            return self._validate_data(X, y, reset=True, dtype=(np.float64, np.float32))
        if y is None:
            raise ValueError(f"This {type(self).__name__} estimator requires y to be passed, but the target y is None.")
        X, y = _plain_arrays(X, y)
        self.n_features_in_ = X.shape[1]
        return X, y

    def _check_input(self, X):
        if HAVE_SKLEARN:
            with warnings.catch_warnings():
                # The feature names are kept for reports (a model of lumora-cli
                # has them from its CSV header); a plain array is no mistake.
                if not hasattr(X, "columns"):
                    warnings.filterwarnings("ignore", message="X does not have valid feature names",
                                            category=UserWarning)
                if _sklearn_validate_data is not None:
                    return _sklearn_validate_data(self, X, reset=False, dtype=(np.float64, np.float32))
                return self._validate_data(X, reset=False, dtype=(np.float64, np.float32))
        X = _plain_arrays(X)
        if X.shape[1] != self.n_features_in_:
            raise ValueError(f"X has {X.shape[1]} features, but {type(self).__name__} is expecting "
                             f"{self.n_features_in_} features as input")
        return X

    def _more_tags(self):
        tags = {"binary_only": False, "requires_y": True}
        if self.scale is None:
            tags["_xfail_checks"] = {
                "check_n_features_in": "random labels on data centred at 100, unscaled: the engine loses the "
                "small distances in its tables and stops (NoProgress)",
            }
        return tags

    def __sklearn_tags__(self):
        # scikit-learn 1.6 and later ask for tags this way.
        tags = super().__sklearn_tags__()
        tags.target_tags.required = True
        return tags

    # ---- fitting ------------------------------------------------------------

    def fit(self, X, y) -> "LumoraClassifier":
        """Builds the networks from every sample of X (n_samples x n_features) and its label in y.

        Raises `InconsistentData` when a vector has two labels, `NoProgress`
        or `NetworkTooLarge` when a build fails (the message says which
        classes and what may help), `PrecisionError` for values beyond
        single precision.  On any failure the estimator keeps the model it
        had (or stays unfitted).  Returns self.
        """
        saved = dict(self.__dict__)
        try:
            self._fit(X, y)
        except BaseException:
            self.__dict__.clear()
            self.__dict__.update(saved)
            raise
        return self

    def _fit(self, X, y):
        X, y = self._check_fit_input(X, y)
        check_classification_targets(y)
        if X.shape[1] < 2:
            raise ValueError(f"LumoraClassifier needs at least 2 features, got {X.shape[1]} feature(s)")
        if self.error is not None:
            adjust_value(self.error)
        if self.scale not in _SCALES:
            raise ValueError(f'scale must be "minmax" or None, not {self.scale!r}')
        if self.multi_class not in _MULTI_CLASS:
            raise ValueError(f'multi_class must be "ovo" or "ovr", not {self.multi_class!r}')
        classes, codes = np.unique(y, return_inverse=True)
        if len(classes) < 2:
            raise ValueError(f"LumoraClassifier needs samples of at least 2 classes; got {len(classes)} class")
        check_single_range(X)
        vectors = np.ascontiguousarray(X, dtype=np.float32)
        scaling = MinMaxScaling.fit(vectors) if self.scale == "minmax" else None
        if scaling is not None:
            vectors = scaling.apply(vectors)
        vectors, codes = self._distinct_samples(vectors, codes.ravel(), classes)

        if len(classes) == 2:
            positive = 1
            if self.positive is not None:
                matches = np.flatnonzero(classes == self.positive)
                if len(matches) != 1:
                    raise ValueError(f"positive={self.positive!r} is not one of the classes {list(classes)}")
                positive = int(matches[0])
            kind, plan = "binary", [(positive, 1 - positive)]
        elif self.multi_class == "ovo":
            kind, plan = "ovo", [(j, i) for i, j in combinations(range(len(classes)), 2)]
        else:
            kind, plan = "ovr", [(k, None) for k in range(len(classes))]
        networks = [self._build(vectors, codes, one, zero, classes, (k, len(plan)))
                    for k, (one, zero) in enumerate(plan)]

        self.classes_ = classes
        self.multi_class_ = kind
        self.networks_ = networks
        self.network_classes_ = plan
        self.network_ = networks[0] if kind == "binary" else None
        self.scaling_ = scaling
        if kind == "binary":
            self.positive_index_ = plan[0][0]
        else:
            self.__dict__.pop("positive_index_", None)

    @staticmethod
    def _distinct_samples(vectors, codes, classes):
        """The samples in order without repeats; a vector with two labels raises InconsistentData."""
        plain = np.ascontiguousarray(vectors + np.float32(0.0))  # -0.0 equals 0.0
        keys = plain.view(np.dtype((np.void, plain.dtype.itemsize * plain.shape[1]))).ravel()
        _, first, inverse = np.unique(keys, return_index=True, return_inverse=True)
        first_of = first[inverse.ravel()]
        conflicts = np.flatnonzero(codes != codes[first_of])
        if len(conflicts):
            b = int(conflicts[0])
            a = int(first_of[b])
            raise InconsistentData(
                f"samples {a} and {b} are the same vector with the labels {classes[codes[a]]!r} and "
                f"{classes[codes[b]]!r}",
                rows=(a, b),
            )
        keep = np.sort(first)
        return vectors[keep], codes[keep]

    def _build(self, vectors, codes, one, zero, classes, place=(0, 1)):
        ones = vectors[codes == one]
        zeros = vectors[codes != one] if zero is None else vectors[codes == zero]
        against = "the rest" if zero is None else repr(classes[zero])
        which = f"network {place[0] + 1} of {place[1]} ({classes[one]!r} against {against})"
        if self.verbose:
            print(f"Building {which}: {len(ones)} 1-vecs, {len(zeros)} 0-vecs", file=sys.stderr, flush=True)
        started = time.monotonic()
        try:
            network = _network.build(ones, zeros, self.strip1, self.strip0, n_jobs=1 if self.n_jobs is None else self.n_jobs)
        except LumoraError as error:
            if len(classes) > 2:
                against = "the rest" if zero is None else repr(classes[zero])
                error.args = (f"the network of {classes[one]!r} against {against}: {error}",) + error.args[1:]
            raise
        if self.error is not None:
            network.set_error(self.error)
        network.ones, network.zeros = len(ones), len(zeros)
        if self.verbose:
            print(f"Built {which}: H {network.H}, C {network.C}, {time.monotonic() - started:.3f} s",
                  file=sys.stderr, flush=True)
        return network

    # ---- prediction ---------------------------------------------------------

    def _per_batch(self, X, combine, pnn: bool, snn: bool, dtype) -> np.ndarray:
        """`combine(P, S)` over batches of rows, P and S each network's PNN and SNN outputs (rows x networks).

        Only one batch's outputs are held at a time, so memory stays bounded
        whatever the number of rows and networks.
        """
        check_is_fitted(self)
        X = self._check_input(X)
        networks = self.networks_
        full = [network.full_layers() for network in networks] if snn else None
        size = min(batch_rows(network.layers) for network in networks)
        result = None
        for first, batch in row_batches(X, size):
            check_single_range(batch, first)
            inputs = batch.astype(np.float32)
            if self.scaling_ is not None:
                inputs = self.scaling_.apply(inputs)
            P = np.column_stack([network_output(n.layers, inputs, heaviside) for n in networks]) if pnn else None
            S = np.column_stack([network_output(layers, inputs, sigmoid) for layers in full]) if snn else None
            part = combine(P, S)
            if result is None:
                result = np.empty((len(X),) + part.shape[1:], dtype=dtype or part.dtype)
            result[first:first + len(batch)] = part
        if result is None:  # no rows
            result = np.empty((0,) + combine(*self._no_outputs(pnn, snn)).shape[1:], dtype=dtype or np.float64)
        return result

    def _no_outputs(self, pnn, snn):
        empty = np.empty((0, len(self.networks_)), dtype=np.float32)
        return (empty if pnn else None), (empty if snn else None)

    def _votes(self, P: np.ndarray, S: Optional[np.ndarray]):
        """For "ovo": the votes and the summed SNN confidences of each class (rows x classes)."""
        votes = np.zeros((len(P), len(self.classes_)), dtype=np.int64)
        confidence = np.zeros(votes.shape, dtype=np.float64) if S is not None else None
        for m, (one, zero) in enumerate(self.network_classes_):
            fired = P[:, m] >= 0.5
            votes[:, one] += fired
            votes[:, zero] += ~fired
            if S is not None:
                o = S[:, m].astype(np.float64)
                confidence[:, one] += o
                confidence[:, zero] += 1.0 - o
        return votes, confidence

    def decision_function(self, X) -> np.ndarray:
        """Two classes: the SNN output less one half, positive on the side of classes_[1].

        "ovo": each class's votes plus its probability (below 1), so that
        the largest score is the predicted class; "ovr": each network's SNN
        output less one half.
        """
        check_is_fitted(self)
        if self.multi_class_ == "ovo":
            def scores(P, S):
                votes, confidence = self._votes(P, S)
                return votes + confidence / len(self.networks_)
            return self._per_batch(X, scores, pnn=True, snn=True, dtype=np.float64)
        if self.multi_class_ == "binary":
            sign = 1.0 if self.positive_index_ == 1 else -1.0
            return self._per_batch(X, lambda P, S: sign * (S[:, 0].astype(np.float64) - 0.5),
                                   pnn=False, snn=True, dtype=np.float64)
        return self._per_batch(X, lambda P, S: S.astype(np.float64) - 0.5, pnn=False, snn=True, dtype=np.float64)

    def predict_proba(self, X) -> np.ndarray:
        """Class probabilities, columns ordered as `classes_`, from the SNN outputs.

        Two classes: [1 - s, s] with s the SNN output for `positive`; "ovo":
        each class's summed confidence over its pairs divided by the number
        of pairs; "ovr": the SNN outputs divided by their sum.
        """
        check_is_fitted(self)
        if self.multi_class_ == "ovo":
            return self._per_batch(X, lambda P, S: self._votes(P, S)[1] / len(self.networks_),
                                   pnn=True, snn=True, dtype=np.float64)
        if self.multi_class_ == "binary":
            def two(P, S):
                s = S[:, 0].astype(np.float64)
                return np.column_stack([1.0 - s, s] if self.positive_index_ == 1 else [s, 1.0 - s])
            return self._per_batch(X, two, pnn=False, snn=True, dtype=np.float64)

        def shares(P, S):
            S = S.astype(np.float64)
            total = S.sum(axis=1, keepdims=True)
            equal = np.full(S.shape, 1.0 / S.shape[1])
            return np.divide(S, total, out=equal, where=total > 0)
        return self._per_batch(X, shares, pnn=False, snn=True, dtype=np.float64)

    def predict(self, X) -> np.ndarray:
        """The label of each row.

        Two classes: the PNN of the network.  "ovo": the class with the most
        votes; a tie goes to the tied class of largest summed SNN confidence,
        then to the first in `classes_`.  "ovr": the class of highest SNN
        output, a tie to the first.
        """
        check_is_fitted(self)
        if self.multi_class_ == "binary":
            one, zero = self.network_classes_[0]
            index = self._per_batch(X, lambda P, S: np.where(P[:, 0] >= 0.5, one, zero),
                                    pnn=True, snn=False, dtype=np.intp)
        elif self.multi_class_ == "ovo":
            def winner(P, S):
                votes, confidence = self._votes(P, S)
                leading = votes == votes.max(axis=1, keepdims=True)
                return np.argmax(np.where(leading, confidence, -np.inf), axis=1)
            index = self._per_batch(X, winner, pnn=True, snn=True, dtype=np.intp)
        else:
            index = self._per_batch(X, lambda P, S: np.argmax(S, axis=1), pnn=False, snn=True, dtype=np.intp)
        return self.classes_[index]

    # ---- model file ---------------------------------------------------------

    def save(self, path) -> None:
        """Writes the fitted model as the model file that lumora-cli also reads (docs/model-file.md)."""
        from ._model import save_model

        check_is_fitted(self)
        save_model(self, path)


_MASK64 = (1 << 64) - 1


def _fold_key(seed: int, row: int) -> int:
    """SplitMix64's finaliser of (seed << 32) + row, as lumora-cli's core computes it."""
    x = (((seed << 32) + row) + 0x9E3779B97F4A7C15) & _MASK64
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & _MASK64
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & _MASK64
    return x ^ (x >> 31)


class StratifiedFolds:
    """The stratified K folds of `lumora-cli cv --folds K --seed S`, as a scikit-learn splitter.

    Given the same rows in the same order, the same labels and the same
    seed, every row falls in the fold the CLI puts it in, so that a grid
    search and `cv` compare the same splits.  The rule: row i (from 0) has
    the key SplitMix64((seed << 32) + i); the classes, in sorted order, are
    taken from the last to the first, each class's rows by rising key (ties
    by row), and dealt to folds 0, 1, ..., K-1, 0, ... with one counter
    running through the classes.  (The CLI drops exact duplicate rows before
    it deals: give it the same rows, without duplicates.)  This copy of the
    rule stands until the package calls the core's own.
    """

    def __init__(self, n_splits: int = 5, seed: int = 0) -> None:
        self.n_splits = n_splits
        self.seed = seed

    def get_n_splits(self, X=None, y=None, groups=None) -> int:
        return self.n_splits

    def folds(self, y) -> np.ndarray:
        """The fold (0 to n_splits - 1) of each row of labels y."""
        if int(self.n_splits) < 2:
            raise ValueError(f"n_splits must be at least 2, not {self.n_splits!r}")
        if not 0 <= int(self.seed) <= 0xFFFFFFFF:
            raise ValueError(f"seed must be from 0 to 4294967295, not {self.seed!r}")
        y = np.asarray(y)
        classes, codes = np.unique(y, return_inverse=True)
        fold = np.zeros(len(y), dtype=np.int64)
        keys = [_fold_key(int(self.seed), i) for i in range(len(y))]
        next_fold = 0
        for kind in range(len(classes) - 1, -1, -1):
            for row in sorted(np.flatnonzero(codes == kind), key=lambda i: (keys[i], i)):
                fold[row] = next_fold
                next_fold = (next_fold + 1) % int(self.n_splits)
        return fold

    def split(self, X, y, groups=None):
        fold = self.folds(y)
        rows = np.arange(len(fold))
        for k in range(int(self.n_splits)):
            yield rows[fold != k], rows[fold == k]

