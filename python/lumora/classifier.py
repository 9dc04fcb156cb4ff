"""The engine as a scikit-learn style classifier."""

from __future__ import annotations

import numbers
import sys
import time
import warnings
from itertools import combinations
from typing import Optional

import numpy as np

from . import _core
from ._arrays import check_single_range, threads_of
from ._errors import InconsistentData, NoProgress, PrecisionWarning
from ._network import Network, _run_aside
from ._version import __version__

_DEFAULTS = _core.defaults()
STRIP_DEFAULT_1 = _DEFAULTS.strip1
STRIP_DEFAULT_0 = _DEFAULTS.strip0
# The names `scale` takes for the core's scalings; the default is the core's.
_SCALE_NAMES = {_core.SCALE_NONE: None, _core.SCALE_ZERO_TO_ONE: "minmax"}
SCALE_DEFAULT = _SCALE_NAMES[_DEFAULTS.scale]
# "auto" is the core's automatic choice of the search by each network's size.
CANDIDATES_DEFAULT = "auto" if _DEFAULTS.candidates == _core.CANDIDATES_AUTO else _DEFAULTS.candidates

# Rows converted and predicted at a time, so that memory stays bounded.
_CHUNK_ROWS = 1 << 16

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


_SCALES = tuple(_SCALE_NAMES.values())
_MULTI_CLASS = ("ovo", "ovr")
_ON_CONFLICT = ("error", "drop", "majority")
_DIRECTIONS = ("one", "both")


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
        the features to the engine as they are.  The default, "minmax", is
        the core's (lumora-cli build --model and cv scale 0:1 by default too).
    multi_class : "ovo" or "ovr"
        How more than two classes are split into two-class builds.
    verbose : int
        0 is silent; 1 or more writes a line to standard error as each
        network's build starts and ends (its classes and vectors, then H, C
        and the seconds), as lumora-cli reports a build.
    probability : bool
        Whether `fit` also fits calibrated probabilities: for each network,
        five more builds on four fifths of its vectors each give the cell
        margins of the fifth left out, and a logistic curve of the margin
        (Platt scaling) fitted to them becomes the network's probability in
        place of its SNN output (`predict_proba`, `decision_function`, the
        "ovo" ties and the model file).  The labels stay the PNN's.
    on_conflict : "error", "drop" or "majority"
        What a vector that samples give more than one label becomes, since
        no network can separate it: "error" raises `InconsistentData`;
        "drop" leaves out every sample of it; "majority" keeps it once with
        the label most of its samples carry, and leaves it out on a tie.
    zeros_inside, ones_uncovered : float, default 0
        Noise tolerance of each build, shares from 0 (the exact build) to
        below 1: a region may end with 0-vecs left inside its cell up to
        `zeros_inside` times its 1-vecs, and the covering with up to
        `ones_uncovered` of the 1-vecs left out, so that a few wrong labels
        cost no neurons of their own.  Kept in the model file.
    candidates : "auto" or int, default "auto"
        "auto" builds each network with the exact search up to 4,000,000
        pairs of a 1-vec and a 0-vec (about 2,000 + 2,000 samples) and with
        the candidate search, one partner a step, beyond, where the exact
        search's time and memory grow too fast (see bench/README.md).
        0 builds with the exact search.  From 1 on, the candidate search,
        for tables too large for the exact one (its memory grows with the
        product of the class sizes; the candidate search's with their sum):
        each region grows a cell around one 1-vec, and each step cuts off
        the 0-vec nearest to it, trying that 0-vec's `candidates` nearest
        1-vecs of the cell as the other end of the new hyperplane.  Every
        training vector is still separated.  Kept in the model file.
    edit_neighbours : int, default 0
        Before the builds, leave out every sample that its
        `edit_neighbours` nearest other samples outvote (0: none).
    prototypes : float, default 0
        Build each network exactly on ceil(prototypes * sqrt(n)) k-means
        centroids of each class's n samples in place of the samples
        themselves (0: on the samples): far fewer neurons on large noisy
        tables.
    centre_thresholds : bool, default False
        Move each first-layer threshold to the middle of the gap between the
        built vectors on its two sides; the training outputs stay the same.
        All three are kept in the model file.
    directions : "one" or "both", default "one"
        "both" also builds each pair of classes the other way round (the
        other class's samples as the 1-vecs), and a row goes to the class
        whose cells hold it more deeply: the summed cell margins of the
        networks of one direction less those of the other.
    bags : int, default 0
        0 builds each network on every sample; K > 0 builds K networks per
        direction and pair, each on a random share `bag_rows` of each
        class's samples (without replacement), and sums their cell margins.
        Such an ensemble builds its small networks side by side on the
        threads of `n_jobs`.  Kept in the model file (format version 2).
    bag_rows : float, default 0.5
        The share of each class's samples a bag is built on, above 0 and at
        most 1.
    random_state : int, default 0
        The seed of the bags' draws (0 to 4294967295): the same seed gives
        the same model as `lumora-cli build --seed`.

    With `directions="both"` or `bags`, `predict_proba` is the pair's
    Platt curve of the summed margin difference d (with `probability`:
    fitted on five held-out folds, each building the pair's ensemble on the
    rest), else 1 / (1 + exp(-4 d / D)) with D the pair's summed smallest
    distances; `decision_function` is d for two classes and "ovr".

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
        its 0-vecs' class (None for the rest of an "ovr" network); in an
        ensemble a network built the other way round has them swapped.
    positive_index_ : int
        Two classes only: the index in `classes_` of `positive`.
    multi_class_ : str
        "binary", "ovo" or "ovr": how the networks are combined.
    scaling_ : Scaling or None
        The scaling applied to every row before the networks.
    n_features_in_ : int
        The number of features seen by `fit`.
    feature_names_in_ : ndarray of str
        The feature names, when `fit` was given a table with column names.
    conflicts_ : list of dict
        The vectors with more than one label that `on_conflict` resolved:
        for each, "samples" (their indices in X, in order) and "kept" (the
        label kept, or None when the vector was left out).

    Training uses every sample.  Exact duplicates with the same label count
    once; the same vector with two labels is resolved by `on_conflict`.  A fit that fails leaves the estimator as it was.
    The engine cannot be interrupted: after Ctrl-C the build that runs goes
    on aside (see `lumora.build`).
    """

    def __init__(self, strip1: float = STRIP_DEFAULT_1, strip0: float = STRIP_DEFAULT_0, positive=None,
                 error: Optional[float] = None, n_jobs: Optional[int] = None, scale: Optional[str] = SCALE_DEFAULT,
                 multi_class: str = "ovo", verbose: int = 0, on_conflict: str = "error",
                 probability: bool = False, zeros_inside: float = 0.0, ones_uncovered: float = 0.0,
                 candidates=CANDIDATES_DEFAULT, edit_neighbours: int = 0, prototypes: float = 0.0,
                 centre_thresholds: bool = False,
                 directions: str = "one", bags: int = 0, bag_rows: float = 0.5, random_state: int = 0) -> None:
        self.strip1 = strip1
        self.strip0 = strip0
        self.positive = positive
        self.error = error
        self.n_jobs = n_jobs
        self.scale = scale
        self.multi_class = multi_class
        self.verbose = verbose
        self.on_conflict = on_conflict
        self.probability = probability
        self.zeros_inside = zeros_inside
        self.ones_uncovered = ones_uncovered
        self.candidates = candidates
        self.edit_neighbours = edit_neighbours
        self.prototypes = prototypes
        self.centre_thresholds = centre_thresholds
        self.directions = directions
        self.bags = bags
        self.bag_rows = bag_rows
        self.random_state = random_state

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

    def _parameters(self, classes):
        p = _core.defaults()
        p.strip1 = float(self.strip1)
        p.strip0 = float(self.strip0)
        if self.error is not None:
            units = round(float(self.error) * 100)
            p.error_units = units if abs(float(self.error) * 100 - units) <= 1e-6 else -1
            problem = _core.check(p)
            if problem:  # in the words of the library, with the value as given
                raise ValueError(problem.rsplit(", not ", 1)[0] + f", not {self.error}")
        if self.scale not in _SCALES:
            raise ValueError(f'scale must be "minmax" or None, not {self.scale!r}')
        if self.multi_class not in _MULTI_CLASS:
            raise ValueError(f'multi_class must be "ovo" or "ovr", not {self.multi_class!r}')
        p.scale = _core.SCALE_ZERO_TO_ONE if self.scale == "minmax" else _core.SCALE_NONE
        p.multi_class = _core.ONE_VS_REST if self.multi_class == "ovr" else _core.ONE_VS_ONE
        if self.on_conflict not in _ON_CONFLICT:
            raise ValueError(f'on_conflict must be "error", "drop" or "majority", not {self.on_conflict!r}')
        p.on_conflict = _ON_CONFLICT.index(self.on_conflict)
        p.probability = int(bool(self.probability))
        p.zeros_inside = float(self.zeros_inside)
        p.ones_uncovered = float(self.ones_uncovered)
        p.candidates = _candidates_of(self.candidates)
        if not isinstance(self.edit_neighbours, numbers.Integral) or isinstance(self.edit_neighbours, bool):
            raise ValueError(f"edit_neighbours must be a whole number, not {self.edit_neighbours!r}")
        p.edit_neighbours = int(self.edit_neighbours) if abs(int(self.edit_neighbours)) < 2**31 else -1
        p.prototypes = float(self.prototypes)
        p.centre_thresholds = int(bool(self.centre_thresholds))
        if self.directions not in _DIRECTIONS:
            raise ValueError(f'directions must be "one" or "both", not {self.directions!r}')
        p.directions = 2 if self.directions == "both" else 1
        if not isinstance(self.bags, numbers.Integral) or isinstance(self.bags, bool):
            raise ValueError(f"bags must be a whole number, not {self.bags!r}")
        p.bags = int(self.bags) if -1 <= self.bags <= 1_000_000 else -1
        p.bag_rows = float(self.bag_rows)
        seed = self.random_state
        if not isinstance(seed, numbers.Integral) or isinstance(seed, bool) or not 0 <= seed <= 0xFFFFFFFF:
            raise ValueError(f"random_state must be a whole number from 0 to 4294967295, not {seed!r}")
        p.seed = int(seed)
        p.threads = 1 if self.n_jobs is None else threads_of(self.n_jobs)
        p.program = f"lumora (Python) {__version__}".encode()
        if self.positive is not None and len(classes) == 2:
            matches = np.flatnonzero(classes == self.positive)
            if len(matches) != 1:
                raise ValueError(f"positive={self.positive!r} is not one of the classes {list(classes)}")
            p.positive = int(matches[0])
        problem = _core.check(p)
        if problem:
            raise ValueError(problem)
        return p

    def _fit(self, X, y):
        X, y = self._check_fit_input(X, y)
        check_classification_targets(y)
        if X.shape[1] < 2:
            raise ValueError(f"LumoraClassifier needs at least 2 features, got {X.shape[1]} feature(s)")
        classes, codes = np.unique(y, return_inverse=True)
        if len(classes) < 2:
            raise ValueError(f"LumoraClassifier needs samples of at least 2 classes; got {len(classes)} class")
        parameters = self._parameters(classes)
        check_single_range(X)
        names = getattr(self, "feature_names_in_", None)
        progress = _VerboseProgress(self._plan_names(classes, parameters)) if self.verbose else None
        try:
            model = _run_aside(lambda: _core.fit(np.ascontiguousarray(X, dtype=np.float32), codes.ravel(),
                                                 [_label_text(c) for c in classes], parameters,
                                                 feature_names=None if names is None else list(names),
                                                 progress=progress))
        except (NoProgress, InconsistentData) as error:
            if self.scale is None and getattr(error, "rows", None) is None:
                error.args = (str(error) + ' The features are not scaled: LumoraClassifier(scale="minmax") scales '
                              "them to a small range.",) + error.args[1:]
            raise
        self._take_model(model, classes)
        self.conflicts_ = [{"samples": rows, "kept": None if kept is None else classes[kept]}
                           for rows, kept in model.conflicts()]

    def _plan_names(self, classes, parameters):
        """How each network of the fit's plan is named: its classes."""
        if len(classes) == 2:
            one = parameters.positive if parameters.positive >= 0 else 1
            plan = [(one, 1 - one)]
        elif self.multi_class == "ovo":
            plan = [(j, i) for i, j in combinations(range(len(classes)), 2)]
        else:
            plan = [(k, None) for k in range(len(classes))]
        names = [f"{classes[one]!r} against {'the rest' if zero is None else repr(classes[zero])}"
                 for one, zero in plan]
        # An ensemble builds, per pair, each bag forward and then reversed.
        bags, both = max(1, parameters.bags), parameters.directions == 2
        return [name + (f", bag {b + 1}" if parameters.bags else "") + (", reversed" if reverse else "")
                for name in names for b in range(bags) for reverse in ((False, True) if both else (False,))]

    def _take_model(self, model, classes):
        """The fitted attributes of a core model."""
        info = model.info()
        kind = {_core.BINARY: "binary", _core.ONE_VS_ONE: "ovo", _core.ONE_VS_REST: "ovr"}[info.multi_class]
        networks, plan = [], []
        for k in range(info.networks):
            net_info, layers = model.network(k)
            network = Network(layers, gains=tuple(net_info.gains), dmin=net_info.dmin)
            network.ones, network.zeros = net_info.ones, net_info.zeros
            if info.has_error:
                network.error = info.error
            networks.append(network)
            pair = (net_info.positive, None if net_info.negative < 0 else net_info.negative)
            # A reversed network of an ensemble took the other side's vectors as its 1-vecs.
            plan.append(pair[::-1] if model.reversed(k) else pair)
        self._model = model
        self.classes_ = classes
        self.multi_class_ = kind
        self.networks_ = networks
        self.network_classes_ = plan
        self.network_ = networks[0] if kind == "binary" else None
        self.scaling_ = Scaling(model) if info.has_scaling else None
        self.n_features_in_ = info.features
        if kind == "binary":
            self.positive_index_ = plan[0][0]
        else:
            self.__dict__.pop("positive_index_", None)

    # ---- prediction ---------------------------------------------------------

    def _predicted(self, X, labels=False, probabilities=False, scores=False):
        """The library's labels, probabilities and scores for X, a chunk of rows at a time."""
        check_is_fitted(self)
        X = self._check_input(X)
        parts = []
        overflow = -1
        for first in range(0, len(X), _CHUNK_ROWS):
            batch = X[first:first + _CHUNK_ROWS]
            check_single_range(batch, first)
            out = self._model.predict(np.ascontiguousarray(batch, dtype=np.float32), labels, probabilities, scores)
            if out[3] >= 0 and overflow < 0:
                overflow = first + out[3]
            parts.append(out[:3])
        if overflow >= 0:
            warnings.warn(f"sample {overflow} lies beyond single precision once scaled by the model's scaling: "
                          "its features lie far outside the training range", PrecisionWarning, stacklevel=3)
        info = self._model.info()
        width = 1 if info.multi_class == _core.BINARY else info.classes
        empty = (np.empty(0, dtype=np.int32), np.empty((0, info.classes)), np.empty((0, width)))
        return tuple(empty[k] if not parts or parts[0][k] is None else np.concatenate([p[k] for p in parts])
                     for k in range(3))

    def decision_function(self, X) -> np.ndarray:
        """Two classes: the SNN output less one half, positive on the side of classes_[1].

        "ovo": each class's votes plus its probability (below 1), so that
        the largest score is the predicted class; "ovr": each network's SNN
        output less one half.
        """
        scores = self._predicted(X, scores=True)[2]
        return scores[:, 0] if self.multi_class_ == "binary" else scores

    def predict_proba(self, X) -> np.ndarray:
        """Class probabilities, columns ordered as `classes_`, from the SNN outputs.

        Two classes: [1 - s, s] with s the SNN output for `positive`; "ovo":
        each class's summed confidence over its pairs divided by the number
        of pairs; "ovr": the SNN outputs divided by their sum.
        """
        return self._predicted(X, probabilities=True)[1]

    def predict(self, X) -> np.ndarray:
        """The label of each row.

        Two classes: the PNN of the network.  "ovo": the class with the most
        votes; a tie goes to the tied class of largest summed SNN confidence,
        then to the first in `classes_`.  "ovr": the class of highest SNN
        output, a tie to the first.
        """
        index = self._predicted(X, labels=True)[0]
        return self.classes_[index]

    # ---- model file and pickles ---------------------------------------------

    def save(self, path) -> None:
        """Writes the fitted model as the model file that lumora-cli also reads (docs/model-file.md)."""
        check_is_fitted(self)
        self._model.write(path)

    def __getstate__(self):
        state = dict(self.__dict__)
        model = state.pop("_model", None)
        # What the model holds is made again from its text.
        for name in ("scaling_", "networks_", "network_"):
            state.pop(name, None)
        state["_model_text"] = None if model is None else model.text()
        state["_lumora_pickle"] = PICKLE_VERSION
        return state

    def __setstate__(self, state):
        state = dict(state)
        version = state.pop("_lumora_pickle", None)
        if version != PICKLE_VERSION:
            raise ValueError(f"this LumoraClassifier was pickled by another version of lumora (pickle version "
                             f"{version!r}; this version reads {PICKLE_VERSION}): fit it again or save it as a "
                             "model file")
        text = state.pop("_model_text", None)
        missing = [name for name in self._get_param_names() if name not in state]
        if missing:
            raise ValueError(f"the pickled LumoraClassifier lacks {', '.join(missing)}")
        self.__dict__.update(state)
        if text is not None:
            classes = state.get("classes_")
            if classes is None:
                raise ValueError("the pickled LumoraClassifier holds a model but no classes_")
            self._take_model(_core.parse_model(text), classes)


PICKLE_VERSION = 1


class Scaling:
    """The min-max scaling of a model: `minimum`, `maximum`, `low`, `high`; `apply` maps rows as predict does."""

    def __init__(self, model):
        self._model = model
        self.minimum, self.maximum, self.low, self.high = model.scaling()

    def apply(self, X):
        scaled, _ = _core.scale(self._model, np.ascontiguousarray(X, dtype=np.float32))
        return scaled

    def __getstate__(self):
        raise TypeError("a Scaling is pickled with its classifier")


def _label_text(label):
    """A class label as the model file holds it: (text, is a number)."""
    if isinstance(label, (bool, np.bool_)):
        raise ValueError(f"the label {label!r} cannot be used: a model holds text or number labels")
    if isinstance(label, (str, np.str_)):
        return str(label), False
    if isinstance(label, numbers.Integral):
        return str(int(label)), True
    if isinstance(label, numbers.Real):
        return repr(float(label)), True
    raise ValueError(f"the label {label!r} cannot be used: a model holds text or number labels")


def _candidates_name(value):
    """The keyword's value for a model's candidates: a file without them is "auto"'s exact choice."""
    return "auto" if value in (0, _core.CANDIDATES_AUTO) else value


def _candidates_of(value):
    """`candidates` as the core takes it: "auto" or a whole number (the core checks its range)."""
    if isinstance(value, str) and value == "auto":
        return _core.CANDIDATES_AUTO
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise ValueError(f"candidates must be \"auto\" or a whole number, 0 for the exact search, not {value!r}")
    if not -2**31 <= value < 2**31:  # past the C int; the core's check names every other count
        raise ValueError(f"candidates takes 0 (the exact search) or a count from 1 on, not {value}")
    return int(value)


def model_of(core_model):
    """A fitted LumoraClassifier over a core model (a model file's)."""
    info = core_model.info()
    labels = [core_model.label(k) for k in range(info.classes)]
    classes = _labels_array(labels)
    kind = {_core.BINARY: "binary", _core.ONE_VS_ONE: "ovo", _core.ONE_VS_REST: "ovr"}[info.multi_class]
    first_positive = core_model.network(0)[0].positive
    zeros_inside, ones_uncovered = core_model.tolerance()
    edit_neighbours, prototypes, centre_thresholds = core_model.generalisation()
    directions, bags, bag_rows, seed = core_model.ensemble()
    model = LumoraClassifier(strip1=info.strip1, strip0=info.strip0, error=info.error if info.has_error else None,
                             zeros_inside=zeros_inside, ones_uncovered=ones_uncovered,
                             candidates=_candidates_name(core_model.candidates()),
                             edit_neighbours=edit_neighbours, prototypes=prototypes,
                             centre_thresholds=centre_thresholds,
                             directions="both" if directions == 2 else "one", bags=bags,
                             bag_rows=bag_rows if bags else 0.5, random_state=seed,
                             scale="minmax" if info.has_scaling else None,
                             multi_class="ovr" if kind == "ovr" else "ovo",
                             positive=classes[first_positive] if kind == "binary" else None,
                             probability=core_model.probability())
    model._take_model(core_model, classes)
    names = core_model.feature_names()
    if names is not None:
        model.feature_names_in_ = np.array(names, dtype=object)
    return model


def _labels_array(labels):
    if not any(number for _, number in labels):
        return np.array([text for text, _ in labels], dtype=str)
    if all(number for _, number in labels):
        values = [float(text) for text, _ in labels]
        if all("." not in text and "e" not in text.lower() for text, _ in labels):
            return np.array([int(text) for text, _ in labels], dtype=np.int64)
        return np.array(values, dtype=np.float64)
    return np.array([float(text) if number else text for text, number in labels], dtype=object)



class StratifiedFolds:
    """The stratified K folds of `lumora-cli cv --folds K --seed S`, as a scikit-learn splitter.

    Given the same rows in the same order, the same labels and the same
    seed, every row falls in the fold the CLI puts it in, so that a grid
    search and `cv` compare the same splits.  The rule: row i (from 0) has
    the key SplitMix64((seed << 32) + i); the classes, in sorted order, are
    taken from the last to the first, each class's rows by rising key (ties
    by row), and dealt to folds 0, 1, ..., K-1, 0, ... with one counter
    running through the classes.  (The CLI drops exact duplicate rows before
    it deals: give it the same rows, without duplicates.)  The folds come
    from the core library, from the same code as the CLI's.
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
        classes, codes = np.unique(np.asarray(y), return_inverse=True)
        return _core.stratified_folds(codes.ravel(), len(classes), int(self.n_splits), int(self.seed))

    def split(self, X, y, groups=None):
        fold = self.folds(y)
        rows = np.arange(len(fold))
        for k in range(int(self.n_splits)):
            yield rows[fold != k], rows[fold == k]


class _VerboseProgress:
    """verbose's lines: one as each network's build starts, one as it ends (H, C and the seconds)."""

    def __init__(self, names):
        self._names = names
        self._started = 0.0
        self._shape = (0, 0)

    def __call__(self, event):
        k, count = event["network"], event["networks"]
        which = f"network {k + 1} of {count} ({self._names[k] if k < len(self._names) else k + 1})"
        if event["kind"] == _core.PROGRESS_START:
            self._started = time.monotonic()
            self._shape = (0, 0)
            print(f"Building {which}: {event['ones']} 1-vecs, {event['zeros']} 0-vecs", file=sys.stderr, flush=True)
        elif event["kind"] == _core.PROGRESS_STEP:
            self._shape = (event["neurons"], event["cells"])
        elif event["kind"] == _core.PROGRESS_END and event["result"] == 0:
            print(f"Built {which}: H {self._shape[0]}, C {self._shape[1]}, {time.monotonic() - self._started:.3f} s",
                  file=sys.stderr, flush=True)
