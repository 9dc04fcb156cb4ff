"""The engine as a scikit-learn style classifier."""

import numpy as np

from ._errors import InconsistentData
from ._network import adjust_value, build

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
    X = np.asarray(X, dtype=np.float64)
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


class LumoraClassifier(ClassifierMixin, BaseEstimator):
    """A classifier whose model is a network built by the Lumora engine.

    Two classes: one network outputs 1 on the class `positive` (the second
    of `classes_` by default) and 0 on the other.  More classes: one network
    per class against the rest; the class with the highest SNN output wins.

    Parameters
    ----------
    strip1, strip0 : float, 0.001 to 0.999
        How far 1-vecs and 0-vecs stay from the separating hyperplanes.
    positive : label or None
        With two classes, the class the network outputs 1 for.
    error : float or None
        Adjustment error E (0.01 to 0.49) that sets g3 of the SNN used by
        `predict_proba` and `decision_function`; None keeps the engine's g3.
    n_jobs : int or None
        Threads of the engine for each build (-1: every processor); None
        leaves the engine's default.

    Training uses every sample.  Exact duplicates with the same label count
    once; the same vector with two labels is an `InconsistentData` error
    naming both samples.
    """

    def __init__(self, strip1=0.311, strip0=0.301, positive=None, error=None, n_jobs=None):
        self.strip1 = strip1
        self.strip0 = strip0
        self.positive = positive
        self.error = error
        self.n_jobs = n_jobs

    # ---- input checks -------------------------------------------------------

    def _check_fit_input(self, X, y):
        if HAVE_SKLEARN:
            if _sklearn_validate_data is not None:
                return _sklearn_validate_data(self, X, y, reset=True, dtype=np.float64)
            return self._validate_data(X, y, reset=True, dtype=np.float64)
        if y is None:
            raise ValueError(f"This {type(self).__name__} estimator requires y to be passed, but the target y is None.")
        X, y = _plain_arrays(X, y)
        self.n_features_in_ = X.shape[1]
        return X, y

    def _check_input(self, X):
        if HAVE_SKLEARN:
            if _sklearn_validate_data is not None:
                return _sklearn_validate_data(self, X, reset=False, dtype=np.float64)
            return self._validate_data(X, reset=False, dtype=np.float64)
        X = _plain_arrays(X)
        if X.shape[1] != self.n_features_in_:
            raise ValueError(f"X has {X.shape[1]} features, but {type(self).__name__} is expecting "
                             f"{self.n_features_in_} features as input")
        return X

    def _more_tags(self):
        return {
            "binary_only": False,
            "requires_y": True,
            "_xfail_checks": {
                "check_n_features_in": "random labels on data centred at 100: the engine loses the "
                "small distances in its tables and stops (NoProgress)",
            },
        }

    # ---- fitting ------------------------------------------------------------

    def fit(self, X, y):
        X, y = self._check_fit_input(X, y)
        check_classification_targets(y)
        if X.shape[1] < 2:
            raise ValueError(f"LumoraClassifier needs at least 2 features, got {X.shape[1]} feature(s)")
        if self.error is not None:
            adjust_value(self.error)
        classes, codes = np.unique(y, return_inverse=True)
        if len(classes) < 2:
            raise ValueError(f"LumoraClassifier needs samples of at least 2 classes; got {len(classes)} class")
        vectors, codes = self._distinct_samples(X.astype(np.float32), codes, classes)

        self.classes_ = classes
        if len(classes) == 2:
            positive = 1
            if self.positive is not None:
                matches = np.flatnonzero(classes == self.positive)
                if len(matches) != 1:
                    raise ValueError(f"positive={self.positive!r} is not one of the classes {list(classes)}")
                positive = int(matches[0])
            self.positive_index_ = positive
            self.network_ = self._build(vectors, codes == positive)
            self.networks_ = [self.network_]
        else:
            self.networks_ = [self._build(vectors, codes == c) for c in range(len(classes))]
            self.network_ = None
        return self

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

    def _build(self, vectors, is_one):
        network = build(vectors[is_one], vectors[~is_one], self.strip1, self.strip0, n_jobs=self.n_jobs)
        if self.error is not None:
            network.set_error(self.error)
        return network

    # ---- prediction ---------------------------------------------------------

    def _snn_outputs(self, X):
        check_is_fitted(self)
        X = self._check_input(X).astype(np.float32)
        return np.column_stack([network.snn_output(X) for network in self.networks_])

    def decision_function(self, X):
        """The SNN output less one half: for two classes one column, positive on the `positive` side."""
        scores = self._snn_outputs(X) - 0.5
        if len(self.classes_) == 2:
            return scores[:, 0] if self.positive_index_ == 1 else -scores[:, 0]
        return scores

    def predict_proba(self, X):
        """Two classes: [1 - s, s] ordered as `classes_`; more: the SNN outputs normalised to sum 1."""
        outputs = self._snn_outputs(X)
        if len(self.classes_) == 2:
            s = outputs[:, 0]
            columns = [1.0 - s, s] if self.positive_index_ == 1 else [s, 1.0 - s]
            return np.column_stack(columns)
        return outputs / outputs.sum(axis=1, keepdims=True)

    def predict(self, X):
        """Two classes: the network with Heaviside transfers; more: the class of highest SNN output."""
        check_is_fitted(self)
        if len(self.classes_) == 2:
            ones = self.network_.predict(self._check_input(X).astype(np.float32)) == 1
            positive = self.positive_index_
            return self.classes_[np.where(ones, positive, 1 - positive)]
        return self.classes_[np.argmax(self._snn_outputs(X), axis=1)]
