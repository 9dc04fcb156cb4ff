"""The engine library: finding it, calling it, and one build at a time."""

import contextlib
import ctypes
import logging
import os
import sys
import sysconfig
import tempfile
import threading
from pathlib import Path

import numpy as np

from ._errors import InconsistentData, NetworkTooLarge, NoProgress

logger = logging.getLogger("lumora")

LUMORA_OK = 0
LUMORA_INCONSISTENT = 1
LUMORA_NO_PROGRESS = 2
LUMORA_OUT_OF_MEMORY = 3
LUMORA_TOO_LARGE = 4

# The texts of lumora-cli's build refusals, so that a notebook and a shell
# say the same thing about the same data.
_PREFIX = "Error in network construction: "
_NO_PROGRESS = (
    "the construction could not go on; no hyperplane separates the remaining vectors{code}. "
    "Narrower strips, or components scaled to a small range, may help."
)
_OUT_OF_MEMORY = "not enough memory to build this network{code}. Select fewer vectors."
_TOO_LARGE = "the network is too large: a layer would have more than 32767 neurons{code}."

_INT16_MAX = 32767

# The engine keeps its result between CalcularRed and ObtenerCapas in
# process-wide state, so two builds must never overlap.
_build_lock = threading.Lock()


def _new_lock_in_child():
    global _build_lock
    _build_lock = threading.Lock()


# A child forked while another thread builds would inherit a held lock.
if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_new_lock_in_child)

_library = None
_library_guard = threading.Lock()


def _candidate_paths():
    """Where the engine may be, in the order it is looked for."""
    candidates = []
    package = Path(__file__).resolve().parent
    # <prefix>/lib/python3/dist-packages/lumora -> <prefix>/lib
    prefix_lib = package.parents[2] if len(package.parents) > 2 else None
    if prefix_lib is not None and package.parent.name in ("dist-packages", "site-packages"):
        multiarch = sysconfig.get_config_var("MULTIARCH")
        folders = [prefix_lib] + ([prefix_lib / multiarch] if multiarch else [])
        candidates += [folder / name for folder in folders for name in ("libLumora.so.1", "libLumora.so")]
    # The source tree's python/lumora -> <root>/build/bin, the application folder.
    root = package.parents[1]
    if package.parent.name == "python" and (root / "CMakeLists.txt").is_file():
        candidates.append(root / "build" / "bin" / "libLumora.so")
    return candidates


_SYSTEM_NAME = "libLumora.so.1"


def find_library():
    """The engine library that `build` loads: a path, or the name the system's search finds."""
    explicit = os.environ.get("LUMORA_LIBRARY")
    if explicit:
        return explicit
    for path in _candidate_paths():
        if path.is_file():
            return str(path)
    return _SYSTEM_NAME


def _load():
    global _library
    with _library_guard:
        if _library is not None:
            return _library
        name = find_library()
        try:
            library = ctypes.CDLL(name)
        except OSError as error:
            if os.environ.get("LUMORA_LIBRARY"):
                tried = [f"LUMORA_LIBRARY={name}"]
            else:
                tried = ["LUMORA_LIBRARY (not set)"] + [str(p) for p in _candidate_paths()]
                tried.append(f"{_SYSTEM_NAME} on the system's library path")
            raise OSError(
                "Could not load the network engine. Tried: " + "; ".join(tried) + f". Last error: {error}"
            ) from None
        try:
            _bind(library)
        except AttributeError as error:
            raise OSError(f"{name} is no network engine: {error}") from None
        _library = library
        return library


def _bind(library):
    int16_p = ctypes.POINTER(ctypes.c_int16)
    float_p = ctypes.POINTER(ctypes.c_float)
    library.CalcularRed.restype = ctypes.c_int32
    library.CalcularRed.argtypes = (
        [ctypes.c_int16] * 3 + [ctypes.c_float] * 2 + [float_p] * 2
        + [int16_p] * 9 + [float_p] * 4 + [ctypes.c_void_p] * 3
    )
    library.ObtenerCapas.restype = ctypes.c_int32
    library.ObtenerCapas.argtypes = [float_p] * 3


_libc = ctypes.CDLL(None)


@contextlib.contextmanager
def _engine_text_captured():
    """Sends file descriptor 1 to a temporary file meanwhile; yields a holder of the text."""
    holder = []
    for stream in (sys.stdout, sys.__stdout__):
        with contextlib.suppress(Exception):
            stream.flush()
    _libc.fflush(None)
    with tempfile.TemporaryFile() as capture:
        saved = os.dup(1)
        try:
            os.dup2(capture.fileno(), 1)
            yield holder
        finally:
            _libc.fflush(None)
            os.dup2(saved, 1)
            os.close(saved)
            capture.seek(0)
            holder.append(capture.read().decode("latin-1"))


def _threads_value(n_jobs):
    if n_jobs is None:
        return None
    n_jobs = int(n_jobs)
    if n_jobs == 0:
        raise ValueError("n_jobs must not be 0")
    if n_jobs < 0:
        n_jobs = max(1, (os.cpu_count() or 1) + 1 + n_jobs)
    return str(n_jobs)


@contextlib.contextmanager
def _threads(n_jobs):
    value = _threads_value(n_jobs)
    if value is None:
        yield
        return
    before = os.environ.get("LUMORA_THREADS")
    os.environ["LUMORA_THREADS"] = value
    try:
        yield
    finally:
        if before is None:
            del os.environ["LUMORA_THREADS"]
        else:
            os.environ["LUMORA_THREADS"] = before


def _vectors(name, values):
    array = np.ascontiguousarray(values, dtype=np.float32)
    if array.ndim != 2:
        raise ValueError(f"{name} must be a 2-D array of vectors, got {array.ndim} dimension(s)")
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{name} holds a NaN or an infinite component")
    return array


def _strip(name, value):
    strip = np.float32(value)
    if not 0.001 <= float(value) <= 0.999:
        raise ValueError(f"{name} must be from 0.001 to 0.999, not {value}")
    return strip


def _row_key(matrix):
    # +0.0 turns -0.0 into +0.0: the engine finds their distance 0.
    plain = np.ascontiguousarray(matrix + np.float32(0.0))
    return plain.view(np.dtype((np.void, plain.dtype.itemsize * plain.shape[1]))).ravel()


def _first_repeat(ones, zeros):
    """The first pair of equal vectors as ((kind, index), (kind, index)), or None."""
    labelled = [("1-vec", i) for i in range(len(ones))] + [("0-vec", i) for i in range(len(zeros))]
    keys = _row_key(np.concatenate([ones, zeros]))
    seen = {}
    for position, key in enumerate(keys.tolist()):
        if key in seen:
            return labelled[seen[key]], labelled[position]
        seen[key] = position
    return None


def _repeat_text(rows, code):
    if rows is None:
        return f"the selected vectors repeat{code}."
    (kind_a, a), (kind_b, b) = rows
    if kind_a != kind_b:
        return f"the same vector is a 1-vec and a 0-vec, on {kind_a} {a} and {kind_b} {b}{code}."
    return f"{kind_a}s repeat: {kind_a} {a} and {kind_b} {b} hold the same vector{code}."


def _raise_for(result, ones, zeros, text):
    code = f" (engine result {result})"
    if result == LUMORA_INCONSISTENT:
        rows = _first_repeat(ones, zeros)
        raise InconsistentData(_PREFIX + _repeat_text(rows, code), rows=rows, engine_text=text)
    if result == LUMORA_OUT_OF_MEMORY:
        raise MemoryError(_PREFIX + _OUT_OF_MEMORY.format(code=code))
    if result == LUMORA_TOO_LARGE:
        raise NetworkTooLarge(_PREFIX + _TOO_LARGE.format(code=code))
    raise NoProgress(_PREFIX + _NO_PROGRESS.format(code=code))


def run_engine(ones, zeros, strip1, strip0, n_jobs=None):
    """One CalcularRed and ObtenerCapas; returns (layers, dmin, (g1, g2, g3))."""
    ones = _vectors("ones", ones)
    zeros = _vectors("zeros", zeros)
    if ones.shape[1] != zeros.shape[1]:
        raise ValueError(f"ones have {ones.shape[1]} components and zeros {zeros.shape[1]}; they must agree")
    n = ones.shape[1]
    if not 2 <= n <= _INT16_MAX:
        raise ValueError(f"vectors need from 2 to {_INT16_MAX} components, got {n} feature(s)")
    for name, array in (("ones", ones), ("zeros", zeros)):
        if not 1 <= len(array) <= _INT16_MAX:
            raise ValueError(f"{name} must hold from 1 to {_INT16_MAX} vectors, got {len(array)}")
    s1 = _strip("strip1", strip1)
    s0 = _strip("strip0", strip0)
    library = _load()

    shorts = [ctypes.c_int16(0) for _ in range(9)]
    floats = [ctypes.c_float(0) for _ in range(4)]
    float_p = ctypes.POINTER(ctypes.c_float)
    with _build_lock, _threads(n_jobs), _engine_text_captured() as text:
        result = library.CalcularRed(
            n, len(ones), len(zeros), float(s1), float(s0),
            ones.ctypes.data_as(float_p), zeros.ctypes.data_as(float_p),
            *[ctypes.byref(v) for v in shorts], *[ctypes.byref(v) for v in floats],
            None, None, None,
        )
        layers = None
        if result == LUMORA_OK:
            cols1, rows1, cols2, rows2, cols3, rows3 = (v.value for v in shorts[:6])
            layers = [np.zeros((rows, cols), dtype=np.float32)
                      for rows, cols in ((rows1, cols1), (rows2, cols2), (rows3, cols3))]
            copied = library.ObtenerCapas(*[layer.ctypes.data_as(float_p) for layer in layers])
            if copied != LUMORA_OK:
                result = LUMORA_NO_PROGRESS
    engine_text = text[0] if text else ""
    if engine_text:
        logger.debug("engine: %s", engine_text.strip())
    if result != LUMORA_OK:
        _raise_for(result, ones, zeros, engine_text)
    dmin, g1, g2, g3 = (v.value for v in floats)
    return layers, dmin, (g1, g2, g3)
