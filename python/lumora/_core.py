"""The core library (lumora_core.h) through ctypes: training, model files and prediction.

Every file rule, number rule, vote and tie rule lives in the library; this
module only moves arrays in and out and turns a status into an exception.
"""

import ctypes
import os
import sysconfig
import threading
from pathlib import Path

import numpy as np

from ._errors import InconsistentData, LumoraError, NetworkTooLarge, NoProgress, PrecisionError

_SYSTEM_NAME = "libLumoraCore.so.1"

OK, INVALID, INCONSISTENT, NO_PROGRESS, OUT_OF_MEMORY, TOO_LARGE, FILE, PRECISION, UNREADABLE = range(9)
ONE_VS_ONE, ONE_VS_REST = 1, 2
BINARY = 0
PROGRESS_START, PROGRESS_STEP, PROGRESS_END = range(3)
SCALE_NONE, SCALE_ZERO_TO_ONE, SCALE_MINUS_ONE_TO_ONE = 0, 1, 2
PNN, SNN = 0, 1
CANDIDATES_AUTO = -1


class ModelFileError(LumoraError, ValueError):
    """A file that is no model file this version can read; the message says why."""


class _Progress(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in ("network", "networks", "kind", "ones", "zeros", "threads",
                                                    "covered", "excluded", "neurons", "cells", "result")]


_PROGRESS_FN = ctypes.CFUNCTYPE(None, ctypes.POINTER(_Progress), ctypes.c_void_p)


class FitParameters(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("strip1", ctypes.c_double), ("strip0", ctypes.c_double),
                ("error_units", ctypes.c_int), ("multi_class", ctypes.c_int), ("scale", ctypes.c_int),
                ("positive", ctypes.c_int), ("threads", ctypes.c_int), ("keep_repeats", ctypes.c_int),
                ("progress", _PROGRESS_FN), ("progress_data", ctypes.c_void_p), ("program", ctypes.c_char_p),
                ("on_conflict", ctypes.c_int), ("probability", ctypes.c_int),
                ("zeros_inside", ctypes.c_double), ("ones_uncovered", ctypes.c_double),
                ("candidates", ctypes.c_int),
                ("edit_neighbours", ctypes.c_int), ("prototypes", ctypes.c_double),
                ("centre_thresholds", ctypes.c_int),
                ("directions", ctypes.c_int), ("bags", ctypes.c_int), ("bag_rows", ctypes.c_double),
                ("seed", ctypes.c_uint32)]


class _Label(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p), ("number", ctypes.c_int)]


class _Failure(ctypes.Structure):
    _fields_ = [("network", ctypes.c_int), ("engine_result", ctypes.c_int), ("first_row", ctypes.c_int64),
                ("second_row", ctypes.c_int64)]


class _ModelInfo(ctypes.Structure):
    _fields_ = [("features", ctypes.c_int), ("classes", ctypes.c_int), ("multi_class", ctypes.c_int),
                ("networks", ctypes.c_int), ("has_scaling", ctypes.c_int), ("has_feature_names", ctypes.c_int),
                ("has_error", ctypes.c_int), ("strip1", ctypes.c_double), ("strip0", ctypes.c_double),
                ("error", ctypes.c_double)]


class _NetworkInfo(ctypes.Structure):
    _fields_ = [("positive", ctypes.c_int), ("negative", ctypes.c_int), ("ones", ctypes.c_int),
                ("zeros", ctypes.c_int), ("rows", ctypes.c_int * 3), ("columns", ctypes.c_int * 3),
                ("dmin", ctypes.c_float), ("gains", ctypes.c_float * 3)]


def _candidate_paths():
    """Where the core library may be, in the order it is looked for (as the engine is found)."""
    candidates = []
    package = Path(__file__).resolve().parent
    # <prefix>/lib/python3/dist-packages/lumora -> <prefix>/lib
    if len(package.parents) > 2 and package.parent.name in ("dist-packages", "site-packages"):
        prefix_lib = package.parents[2]
        multiarch = sysconfig.get_config_var("MULTIARCH")
        folders = [prefix_lib] + ([prefix_lib / multiarch] if multiarch else [])
        candidates += [folder / name for folder in folders for name in (_SYSTEM_NAME, "libLumoraCore.so")]
    # The source tree's python/lumora -> <root>/build/bin.
    root = package.parents[1]
    if package.parent.name == "python" and (root / "CMakeLists.txt").is_file():
        build = Path(os.environ["LUMORA_BUILD_DIR"]) if os.environ.get("LUMORA_BUILD_DIR") else root / "build"
        candidates.append(build / "bin" / "libLumoraCore.so")
    return candidates


def find_core_library():
    """The core library the package loads: a path, or the name the system's search finds."""
    explicit = os.environ.get("LUMORA_CORE_LIBRARY")
    if explicit:
        return explicit
    for path in _candidate_paths():
        if path.is_file():
            return str(path)
    return _SYSTEM_NAME


_library = None
_guard = threading.Lock()


def library():
    global _library
    with _guard:
        if _library is None:
            name = find_core_library()
            try:
                loaded = ctypes.CDLL(name)
            except OSError as error:
                if os.environ.get("LUMORA_CORE_LIBRARY"):
                    tried = [f"LUMORA_CORE_LIBRARY={name}"]
                else:
                    tried = (["LUMORA_CORE_LIBRARY (not set)"] + [str(p) for p in _candidate_paths()]
                             + [f"{_SYSTEM_NAME} on the system's library path"])
                raise OSError("Could not load the Lumora core library. Tried: " + "; ".join(tried)
                              + f". Last error: {error}") from None
            _bind(loaded)
            _bind_scale(loaded)
            _library = loaded
        return _library


def _bind(lib):
    P = ctypes.POINTER
    text_p = P(ctypes.c_void_p)
    model_p = ctypes.c_void_p
    lib.lumora_free.argtypes = [ctypes.c_void_p]
    lib.lumora_fit_defaults.argtypes = [P(FitParameters)]
    lib.lumora_stratified_folds.argtypes = [P(ctypes.c_int32), ctypes.c_size_t, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_uint32, P(ctypes.c_int32), text_p]
    lib.lumora_check_fit_parameters.argtypes = [P(FitParameters)]
    lib.lumora_check_fit_parameters.restype = ctypes.c_void_p
    lib.lumora_fit.argtypes = [P(ctypes.c_float), ctypes.c_size_t, ctypes.c_int, P(ctypes.c_int32), P(_Label),
                               ctypes.c_int, P(ctypes.c_char_p), P(FitParameters), P(model_p), P(_Failure), text_p]
    lib.lumora_build.argtypes = [P(ctypes.c_float), ctypes.c_size_t, P(ctypes.c_float), ctypes.c_size_t,
                                 ctypes.c_int, P(FitParameters), P(model_p), P(_Failure), text_p]
    lib.lumora_model_free.argtypes = [model_p]
    lib.lumora_model_read.argtypes = [ctypes.c_char_p, P(model_p), text_p]
    lib.lumora_model_parse.argtypes = [ctypes.c_char_p, ctypes.c_size_t, P(model_p), text_p]
    lib.lumora_model_write.argtypes = [model_p, ctypes.c_char_p, text_p]
    lib.lumora_model_text.argtypes = [model_p]
    lib.lumora_model_text.restype = ctypes.c_void_p
    lib.lumora_model_describe.argtypes = [model_p, P(_ModelInfo)]
    lib.lumora_model_label.argtypes = [model_p, ctypes.c_int]
    lib.lumora_model_label.restype = _Label
    lib.lumora_model_feature_name.argtypes = [model_p, ctypes.c_int]
    lib.lumora_model_feature_name.restype = ctypes.c_char_p
    lib.lumora_model_network.argtypes = [model_p, ctypes.c_int, P(_NetworkInfo)]
    lib.lumora_model_layer.argtypes = [model_p, ctypes.c_int, ctypes.c_int, P(ctypes.c_float)]
    lib.lumora_model_scaling.argtypes = [model_p] + [P(ctypes.c_float)] * 4
    lib.lumora_model_tolerance.argtypes = [model_p, P(ctypes.c_double), P(ctypes.c_double)]
    lib.lumora_model_candidates.argtypes = [model_p]
    lib.lumora_model_candidates.restype = ctypes.c_int
    lib.lumora_model_generalisation.argtypes = [model_p, P(ctypes.c_int), P(ctypes.c_double), P(ctypes.c_int)]
    lib.lumora_model_ensemble.argtypes = [model_p, P(ctypes.c_int), P(ctypes.c_int), P(ctypes.c_double),
                                          P(ctypes.c_uint32)]
    lib.lumora_model_network_reversed.argtypes = [model_p, ctypes.c_int]
    lib.lumora_model_probability.argtypes = [model_p]
    lib.lumora_model_probability.restype = ctypes.c_int
    lib.lumora_model_conflicts.argtypes = [model_p]
    lib.lumora_model_conflict.argtypes = [model_p, ctypes.c_int, P(ctypes.c_int64), ctypes.c_int64,
                                          P(ctypes.c_int)]
    lib.lumora_model_conflict.restype = ctypes.c_int64
    lib.lumora_model_predict.argtypes = [model_p, P(ctypes.c_float), ctypes.c_size_t, P(ctypes.c_int32),
                                         P(ctypes.c_double), P(ctypes.c_double), P(ctypes.c_int64), text_p]
    lib.lumora_network_new.argtypes = [ctypes.c_int * 3, ctypes.c_int * 3, ctypes.c_void_p * 3, ctypes.c_float * 3,
                                       P(ctypes.c_void_p), text_p]
    lib.lumora_network_free.argtypes = [ctypes.c_void_p]
    lib.lumora_network_outputs.argtypes = [ctypes.c_void_p, ctypes.c_int, P(ctypes.c_float), ctypes.c_size_t,
                                           P(ctypes.c_float), ctypes.c_int, text_p]


def _take_text(pointer):
    if not pointer:
        return None
    text = ctypes.string_at(pointer).decode("utf-8", "replace")
    library().lumora_free(pointer)
    return text


_ERRORS = {INVALID: ValueError, INCONSISTENT: InconsistentData, NO_PROGRESS: NoProgress,
           OUT_OF_MEMORY: MemoryError, TOO_LARGE: NetworkTooLarge, FILE: ModelFileError, PRECISION: PrecisionError,
           UNREADABLE: OSError}


def _raise(status, problem, rows=None):
    kind = _ERRORS.get(status, LumoraError)
    if kind is InconsistentData:
        raise InconsistentData(problem, rows=rows)
    raise kind(problem)


def _floats(array):
    return array.ctypes.data_as(ctypes.POINTER(ctypes.c_float))


def defaults():
    parameters = FitParameters()
    library().lumora_fit_defaults(ctypes.byref(parameters))
    return parameters


def stratified_folds(codes, class_count, folds, seed):
    """The fold of each row of class indices `codes`, as lumora-cli cv deals them."""
    codes = np.ascontiguousarray(codes, dtype=np.int32)
    fold_of = np.zeros(len(codes), dtype=np.int32)
    problem = ctypes.c_void_p()
    pointer = ctypes.POINTER(ctypes.c_int32)
    status = library().lumora_stratified_folds(codes.ctypes.data_as(pointer), len(codes), int(class_count), int(folds),
                                               int(seed), fold_of.ctypes.data_as(pointer), ctypes.byref(problem))
    if status != OK:
        _raise(status, _take_text(problem.value), None)
    return fold_of.astype(np.int64)


def check(parameters):
    """The library's message for unsound parameters, or None."""
    return _take_text(library().lumora_check_fit_parameters(ctypes.byref(parameters)))


class Model:
    """An owned lumora_model."""

    def __init__(self, handle):
        self._handle = ctypes.c_void_p(handle)
        self._lib = library()

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle is not None and handle.value:
            self._lib.lumora_model_free(handle)
            self._handle = None

    @property
    def handle(self):
        return self._handle

    def info(self):
        info = _ModelInfo()
        self._lib.lumora_model_describe(self._handle, ctypes.byref(info))
        return info

    def label(self, index):
        label = self._lib.lumora_model_label(self._handle, index)
        return label.text.decode("utf-8"), bool(label.number)

    def feature_names(self):
        info = self.info()
        if not info.has_feature_names:
            return None
        return [self._lib.lumora_model_feature_name(self._handle, k).decode("utf-8") for k in range(info.features)]

    def network(self, k):
        info = _NetworkInfo()
        self._lib.lumora_model_network(self._handle, k, ctypes.byref(info))
        layers = []
        for layer in range(3):
            values = np.empty((info.rows[layer], info.columns[layer]), dtype=np.float32)
            self._lib.lumora_model_layer(self._handle, k, layer + 1, _floats(values))
            layers.append(values)
        return info, layers

    def tolerance(self):
        """(zeros_inside, ones_uncovered) of the build."""
        zeros, ones = ctypes.c_double(), ctypes.c_double()
        self._lib.lumora_model_tolerance(self._handle, ctypes.byref(zeros), ctypes.byref(ones))
        return zeros.value, ones.value

    def candidates(self):
        """The candidate search's count of the build (0: the exact search)."""
        return self._lib.lumora_model_candidates(self._handle)

    def generalisation(self):
        """(edit_neighbours, prototypes, centre_thresholds) of the build."""
        edit, factor, centre = ctypes.c_int(), ctypes.c_double(), ctypes.c_int()
        self._lib.lumora_model_generalisation(self._handle, ctypes.byref(edit), ctypes.byref(factor),
                                              ctypes.byref(centre))
        return edit.value, factor.value, bool(centre.value)

    def ensemble(self):
        """(directions 1 or 2, bags, bag_rows, seed) of the build; (1, 0, 1.0, 0) for one network per pair."""
        directions, bags, rows, seed = ctypes.c_int(), ctypes.c_int(), ctypes.c_double(), ctypes.c_uint32()
        self._lib.lumora_model_ensemble(self._handle, ctypes.byref(directions), ctypes.byref(bags),
                                        ctypes.byref(rows), ctypes.byref(seed))
        return directions.value, bags.value, rows.value, seed.value

    def reversed(self, k):
        """Whether network k of an ensemble was built the other way round."""
        return bool(self._lib.lumora_model_network_reversed(self._handle, k))

    def probability(self):
        """Whether the build fitted calibrated probabilities."""
        return bool(self._lib.lumora_model_probability(self._handle))

    def conflicts(self):
        """[(rows, kept class index or None)] of the vectors with more than one label that the fit resolved."""
        found = []
        for k in range(self._lib.lumora_model_conflicts(self._handle)):
            kept = ctypes.c_int()
            count = self._lib.lumora_model_conflict(self._handle, k, None, 0, ctypes.byref(kept))
            rows = (ctypes.c_int64 * count)()
            self._lib.lumora_model_conflict(self._handle, k, rows, count, ctypes.byref(kept))
            found.append((list(rows), None if kept.value < 0 else kept.value))
        return found

    def scaling(self):
        info = self.info()
        if not info.has_scaling:
            return None
        minimum = np.empty(info.features, dtype=np.float32)
        maximum = np.empty(info.features, dtype=np.float32)
        low, high = ctypes.c_float(), ctypes.c_float()
        self._lib.lumora_model_scaling(self._handle, _floats(minimum), _floats(maximum), ctypes.byref(low),
                                       ctypes.byref(high))
        return minimum, maximum, low.value, high.value

    def text(self):
        return _take_text(self._lib.lumora_model_text(self._handle))

    def write(self, path):
        problem = ctypes.c_void_p()
        status = self._lib.lumora_model_write(self._handle, os.fsencode(path), ctypes.byref(problem))
        if status != OK:
            message = _take_text(problem.value)
            if status == FILE:
                raise OSError(message)
            _raise(status, message)

    def predict(self, X, labels=True, probabilities=False, scores=False):
        """(labels, probabilities, scores, first overflowing row or -1) for float32 rows X."""
        info = self.info()
        count = len(X)
        out_labels = np.empty(count, dtype=np.int32) if labels else None
        out_proba = np.empty((count, info.classes), dtype=np.float64) if probabilities else None
        width = 1 if info.multi_class == BINARY else info.classes
        out_scores = np.empty((count, width), dtype=np.float64) if scores else None
        overflow = ctypes.c_int64(-1)
        problem = ctypes.c_void_p()
        P = ctypes.POINTER

        def pointer(array, kind):
            return None if array is None else array.ctypes.data_as(P(kind))

        status = self._lib.lumora_model_predict(self._handle, _floats(X), count, pointer(out_labels, ctypes.c_int32),
                                                pointer(out_proba, ctypes.c_double),
                                                pointer(out_scores, ctypes.c_double), ctypes.byref(overflow),
                                                ctypes.byref(problem))
        if status != OK:
            _raise(status, _take_text(problem.value))
        return out_labels, out_proba, out_scores, overflow.value


def _model_call(call, *arguments):
    handle = ctypes.c_void_p()
    problem = ctypes.c_void_p()
    status = call(*arguments, ctypes.byref(handle), ctypes.byref(problem))
    if status != OK:
        _raise(status, _take_text(problem.value))
    return Model(handle.value)


def read_model(path):
    return _model_call(library().lumora_model_read, os.fsencode(path))


def parse_model(text):
    data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    return _model_call(library().lumora_model_parse, data, len(data))


def _progress_callback(progress):
    if progress is None:
        return _PROGRESS_FN()

    def report(pointer, _data):
        p = pointer.contents
        progress({name: getattr(p, name) for name, _ in _Progress._fields_})

    return _PROGRESS_FN(report)


def fit(X, codes, labels, parameters, feature_names=None, progress=None):
    """A Model from float32 rows X, each row's class index and the classes' (text, is_number) labels."""
    lib = library()
    X = np.ascontiguousarray(X, dtype=np.float32)
    codes = np.ascontiguousarray(codes, dtype=np.int32)
    c_labels = (_Label * len(labels))(*[_Label(text.encode("utf-8"), int(number)) for text, number in labels])
    names = None
    if feature_names is not None:
        names = (ctypes.c_char_p * len(feature_names))(*[str(n).encode("utf-8") for n in feature_names])
    callback = _progress_callback(progress)
    parameters.progress = callback
    handle = ctypes.c_void_p()
    failure = _Failure()
    problem = ctypes.c_void_p()
    status = lib.lumora_fit(_floats(X), len(X), X.shape[1], codes.ctypes.data_as(ctypes.POINTER(ctypes.c_int32)),
                            c_labels, len(labels), names, ctypes.byref(parameters), ctypes.byref(handle),
                            ctypes.byref(failure), ctypes.byref(problem))
    if status != OK:
        rows = (failure.first_row, failure.second_row) if failure.first_row >= 0 else None
        _raise(status, _take_text(problem.value), rows)
    return Model(handle.value)


def build(ones, zeros, parameters):
    """(Model of one network, failure) for float32 1-vecs and 0-vecs; raises on failure."""
    lib = library()
    handle = ctypes.c_void_p()
    failure = _Failure()
    problem = ctypes.c_void_p()
    status = lib.lumora_build(_floats(ones), len(ones), _floats(zeros), len(zeros), ones.shape[1],
                              ctypes.byref(parameters), ctypes.byref(handle), ctypes.byref(failure),
                              ctypes.byref(problem))
    if status != OK:
        rows = None
        if failure.first_row >= 0:
            rows = tuple(("1-vec", int(r)) if r < len(ones) else ("0-vec", int(r - len(ones)))
                         for r in (failure.first_row, failure.second_row))
        _raise(status, _take_text(problem.value), rows)
    return Model(handle.value)


class NetworkEvaluator:
    """An owned lumora_network: one network's PNN and SNN outputs for many rows."""

    def __init__(self, layers, gains):
        lib = library()
        layers = [np.ascontiguousarray(layer, dtype=np.float32) for layer in layers]
        rows = (ctypes.c_int * 3)(*[layer.shape[0] for layer in layers])
        columns = (ctypes.c_int * 3)(*[layer.shape[1] for layer in layers])
        pointers = (ctypes.c_void_p * 3)(*[layer.ctypes.data for layer in layers])
        handle = ctypes.c_void_p()
        problem = ctypes.c_void_p()
        status = lib.lumora_network_new(rows, columns, pointers, (ctypes.c_float * 3)(*map(float, gains)),
                                        ctypes.byref(handle), ctypes.byref(problem))
        if status != OK:
            _raise(status, _take_text(problem.value))
        self._handle = handle
        self._lib = lib

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle is not None and handle.value:
            self._lib.lumora_network_free(handle)
            self._handle = None

    def outputs(self, X, kind, threads=0):
        X = np.ascontiguousarray(X, dtype=np.float32)
        out = np.empty(len(X), dtype=np.float32)
        problem = ctypes.c_void_p()
        status = self._lib.lumora_network_outputs(self._handle, kind, _floats(X), len(X), _floats(out), threads,
                                                  ctypes.byref(problem))
        if status != OK:
            _raise(status, _take_text(problem.value))
        return out


def _bind_scale(lib):
    P = ctypes.POINTER
    lib.lumora_network_read.argtypes = [ctypes.c_char_p, ctypes.c_char, P(ctypes.c_void_p), P(ctypes.c_void_p)]
    lib.lumora_network_shape.argtypes = [ctypes.c_void_p, ctypes.c_int * 3, ctypes.c_int * 3]
    lib.lumora_network_layer.argtypes = [ctypes.c_void_p, ctypes.c_int, P(ctypes.c_float)]
    lib.lumora_network_text.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_char]
    lib.lumora_network_text.restype = ctypes.c_void_p
    lib.lumora_model_scale.argtypes = [ctypes.c_void_p, P(ctypes.c_float), ctypes.c_size_t, P(ctypes.c_float),
                                       P(ctypes.c_int64)]


def scale(model, X):
    """(the model's scaling applied to float32 rows X, first overflowing row or -1)."""
    lib = library()
    X = np.ascontiguousarray(X, dtype=np.float32)
    out = np.empty_like(X)
    overflow = ctypes.c_int64(-1)
    status = lib.lumora_model_scale(model.handle, _floats(X), len(X), _floats(out), ctypes.byref(overflow))
    if status != OK:
        raise ValueError("the rows cannot be scaled by this model")
    return out, overflow.value


def read_network(path, decimal):
    """The three float32 layers of an hvs or sgm file; WeightFileError with the window's message, or OSError."""
    from ._errors import WeightFileError

    lib = library()
    handle = ctypes.c_void_p()
    problem = ctypes.c_void_p()
    status = lib.lumora_network_read(os.fsencode(path), decimal.encode(), ctypes.byref(handle), ctypes.byref(problem))
    if status != OK:
        message = _take_text(problem.value)
        if status == FILE:
            raise WeightFileError(message)
        _raise(status, message)
    try:
        rows, columns = (ctypes.c_int * 3)(), (ctypes.c_int * 3)()
        lib.lumora_network_shape(handle, rows, columns)
        layers = []
        for k in range(3):
            values = np.empty((rows[k], columns[k]), dtype=np.float32)
            lib.lumora_network_layer(handle, k + 1, _floats(values))
            layers.append(values)
        return layers
    finally:
        lib.lumora_network_free(handle)


def network_text(layers, gains, kind, decimal):
    """The hvs (PNN) or sgm (SNN) text of a network, as the window and lumora-cli write it."""
    evaluator = NetworkEvaluator(layers, gains)
    return _take_text(evaluator._lib.lumora_network_text(evaluator._handle, kind, decimal.encode()))


# ---- number rules, vpo files and saves ---------------------------------------

_files_bound = False


class _Rows(ctypes.Structure):
    _fields_ = [("count", ctypes.c_size_t), ("dimension", ctypes.c_int), ("values", ctypes.POINTER(ctypes.c_float)),
                ("outputs", ctypes.POINTER(ctypes.c_int8))]


def _files_library():
    global _files_bound
    lib = library()
    with _guard:
        if not _files_bound:
            P = ctypes.POINTER
            text_p = P(ctypes.c_void_p)
            lib.lumora_error_units.argtypes = [ctypes.c_double, P(ctypes.c_int), text_p]
            lib.lumora_output_gain.argtypes = [ctypes.c_int, ctypes.c_int, P(ctypes.c_float), text_p]
            lib.lumora_network_sgm_layer.argtypes = [ctypes.c_void_p, ctypes.c_int, P(ctypes.c_float)]
            lib.lumora_rows_free.argtypes = [P(_Rows)]
            lib.lumora_vpo_read.argtypes = [ctypes.c_char_p, ctypes.c_char, P(_Rows), text_p]
            lib.lumora_vpo_text.argtypes = [P(ctypes.c_float), P(ctypes.c_int8), ctypes.c_size_t, ctypes.c_int,
                                            ctypes.c_char]
            lib.lumora_vpo_text.restype = ctypes.c_void_p
            lib.lumora_text_save.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t, text_p]
            _files_bound = True
    return lib


def output_gain(error, second_layer_neurons):
    """g3 for an adjustment error E (0.01 to 0.49 in steps of 0.01); ValueError with the library's message."""
    lib = _files_library()
    units, gain, problem = ctypes.c_int(), ctypes.c_float(), ctypes.c_void_p()
    status = lib.lumora_error_units(float(error), ctypes.byref(units), ctypes.byref(problem))
    if status == OK:
        status = lib.lumora_output_gain(units, int(second_layer_neurons), ctypes.byref(gain), ctypes.byref(problem))
    if status != OK:
        _raise(status, _take_text(problem.value))
    return np.float32(gain.value)


def sgm_layers(layers, gains):
    """The layers as the sgm file holds them: times their gains, four decimals, read back."""
    evaluator = NetworkEvaluator(layers, gains)
    lib = _files_library()
    result = []
    for k, layer in enumerate(layers):
        values = np.empty(np.shape(layer), dtype=np.float32)
        lib.lumora_network_sgm_layer(evaluator._handle, k + 1, _floats(values))
        result.append(values)
    return tuple(result)


def read_vpo(path, decimal):
    """(float32 rows, int64 outputs) of a vpo file; ValueError with lumora-cli's message, or OSError."""
    lib = _files_library()
    rows, problem = _Rows(), ctypes.c_void_p()
    status = lib.lumora_vpo_read(os.fsencode(path), decimal.encode(), ctypes.byref(rows), ctypes.byref(problem))
    if status != OK:
        message = _take_text(problem.value)
        if status == UNREADABLE:
            raise _os_error(message, path)
        raise (ValueError if status == FILE else _ERRORS.get(status, LumoraError))(message)
    try:
        count, dimension = rows.count, rows.dimension
        X = np.ctypeslib.as_array(rows.values, (count * dimension,)).reshape(count, dimension).copy() \
            if count else np.empty((0, dimension), dtype=np.float32)
        y = np.ctypeslib.as_array(rows.outputs, (count,)).astype(np.int64) if count else np.empty(0, dtype=np.int64)
        return X, y
    finally:
        lib.lumora_rows_free(ctypes.byref(rows))


def vpo_text(X, y, decimal):
    """The vpo text of float32 rows X with outputs y (1 or 0), as lumora-cli convert writes it."""
    lib = _files_library()
    X = np.ascontiguousarray(X, dtype=np.float32)
    y = np.ascontiguousarray(y, dtype=np.int8)
    pointer = lib.lumora_vpo_text(_floats(X), y.ctypes.data_as(ctypes.POINTER(ctypes.c_int8)), len(X), X.shape[1],
                                  decimal.encode())
    if not pointer:
        raise ValueError("the rows cannot be written as a vpo file")
    return _take_text(pointer)


def _system_error(reason):
    """The errno whose text is `reason`, or None: a refused save raises the matching OSError subclass."""
    import errno

    for code in errno.errorcode:
        if os.strerror(code) == reason:
            return code
    return None


def save_text(path, content):
    """Replaces the file at `path` with the bytes `content` as every program saves; OSError on failure."""
    lib = _files_library()
    problem = ctypes.c_void_p()
    status = lib.lumora_text_save(os.fsencode(path), content, len(content), ctypes.byref(problem))
    if status == OK:
        return
    message = _take_text(problem.value)
    if status != FILE:
        _raise(status, message)
    raise _os_error(message, path, "Could not write ")


def _os_error(message, path, prefix=""):
    """OSError for the library's "path: reason": the subclass of the system's error where the reason is one."""
    reason = message.rpartition(": ")[2]
    code = _system_error(reason)
    if code is None:
        return OSError(prefix + message)
    return OSError(code, reason, os.fsdecode(path))
