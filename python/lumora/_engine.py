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
from ._evaluate import FLOAT32_MAX, check_single_range
from ._limits import (BUILD_FAILURE_PREFIX, DIMENSION_TOO_LARGE, INT16_MAX, LARGEST_BUILDABLE_DIMENSION,
                      LUMORA_INCONSISTENT, LUMORA_NO_PROGRESS, LUMORA_OK, LUMORA_OUT_OF_MEMORY, LUMORA_TOO_LARGE,
                      NO_PROGRESS, OUT_OF_MEMORY, REPEAT_ONE_AND_ZERO, REPEAT_SAME_KIND, STRIP_ABOVE, STRIP_BELOW,
                      STRIP_RANGE_TEXT, TOO_LARGE)

logger = logging.getLogger("lumora")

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


# The saved descriptor 1 while a build's text is captured, so that an
# interrupted wait can give the process its output back at once.
_capture_guard = threading.Lock()
_saved_output = [None]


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
            with _capture_guard:
                _saved_output[0] = saved
            yield holder
        finally:
            _libc.fflush(None)
            with _capture_guard:
                if _saved_output[0] is not None:
                    os.dup2(saved, 1)
                    _saved_output[0] = None
                os.close(saved)
            capture.seek(0)
            holder.append(capture.read().decode("latin-1"))


def _give_output_back():
    """Points descriptor 1 at the process's output again while a build goes on aside."""
    with _capture_guard:
        if _saved_output[0] is not None:
            _libc.fflush(None)
            os.dup2(_saved_output[0], 1)
            _saved_output[0] = None


def _threads_value(n_jobs):
    if n_jobs is None:
        return None
    n_jobs = int(n_jobs)
    if n_jobs == 0:
        raise ValueError("n_jobs must not be 0")
    if n_jobs < 0:
        n_jobs = max(1, allowed_cores() + 1 + n_jobs)
    return str(n_jobs)


def allowed_cores():
    """The cores this process may run on (its affinity), as the engine counts them."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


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


def _strip(name, value):
    # The engine reads the width as a single: the rounded value must be inside.
    strip = np.float32(value)
    if not STRIP_ABOVE < float(strip) < STRIP_BELOW:
        raise ValueError(f"{name} takes {STRIP_RANGE_TEXT}, not {value}")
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
    (kind_a, a), (kind_b, b) = rows
    first, second = f"{kind_a} {a}", f"{kind_b} {b}"
    if kind_a != kind_b:
        return REPEAT_ONE_AND_ZERO.format(first=first, second=second, code=code)
    return REPEAT_SAME_KIND.format(kind=kind_a, first=first, second=second, code=code)


def _scale_advice(ones, zeros):
    """Why single precision may have stopped the build, and what to do, or ""."""
    vectors = np.concatenate([ones, zeros]).astype(np.float64)
    spread = vectors.max(axis=0) - vectors.min(axis=0)
    widest = float(np.max(spread))
    offset = float(np.max(np.abs(vectors.mean(axis=0))))
    remedy = 'scale the components to a small range (LumoraClassifier(scale="minmax"), or lumora-cli scale)'
    if widest * widest * vectors.shape[1] > FLOAT32_MAX:
        return (f" The components spread over up to {widest:.3g}: their squared distances exceed single "
                f"precision; {remedy}.")
    if widest > 0 and offset > 5 * widest:
        return (f" The vectors lie around {offset:.3g} from the origin but only {widest:.3g} apart: the "
                f"engine's single-precision tables lose their differences; {remedy}.")
    return ""


def _below_resolution_text(ones, zeros, code):
    vectors = np.concatenate([ones, zeros]).astype(np.float64)
    widest = float(np.max(vectors.max(axis=0) - vectors.min(axis=0)))
    return (f"no two selected vectors are equal, but some lie closer than single precision resolves (their "
            f"squared distance rounds to 0; the components span at most {widest:.3g}){code}. Scale the components "
            f'to a small range (LumoraClassifier(scale="minmax"), or lumora-cli scale).')


def _raise_for(result, ones, zeros, text):
    code = f" (engine result {result})"
    if result == LUMORA_INCONSISTENT:
        rows = _first_repeat(ones, zeros)
        message = _repeat_text(rows, code) if rows else _below_resolution_text(ones, zeros, code)
        raise InconsistentData(BUILD_FAILURE_PREFIX + message, rows=rows, engine_text=text)
    if result == LUMORA_OUT_OF_MEMORY:
        raise MemoryError(BUILD_FAILURE_PREFIX + OUT_OF_MEMORY.format(code=code))
    if result == LUMORA_TOO_LARGE:
        raise NetworkTooLarge(BUILD_FAILURE_PREFIX + TOO_LARGE.format(code=code))
    advice = _scale_advice(ones, zeros) or " Narrower strips may help."
    raise NoProgress(BUILD_FAILURE_PREFIX + NO_PROGRESS.format(code=code) + advice)


def _check_shapes(ones, zeros):
    if ones.shape[1] != zeros.shape[1]:
        raise ValueError(f"ones have {ones.shape[1]} components and zeros {zeros.shape[1]}; they must agree")
    n = ones.shape[1]
    if n > LARGEST_BUILDABLE_DIMENSION:
        raise ValueError("too many components: " + DIMENSION_TOO_LARGE.format(dimension=n, columns=n + 1))
    if n < 2:
        raise ValueError(f"vectors need at least 2 components, got {n} feature(s)")
    for name, array in (("ones", ones), ("zeros", zeros)):
        if not 1 <= len(array) <= INT16_MAX:
            raise ValueError(f"{name} must hold from 1 to {INT16_MAX} vectors, got {len(array)}")


def _call_engine(ones, zeros, s1, s0, n_jobs):
    """One CalcularRed and ObtenerCapas behind the lock; returns (result, layers, floats, engine text)."""
    library = _load()
    n = ones.shape[1]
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
    return result, layers, [v.value for v in floats], text[0] if text else ""


def _run_aside(work):
    """Runs `work` on a helper thread and waits for it so that Ctrl-C ends the wait at once.

    The engine cannot be stopped: after a KeyboardInterrupt the build goes on
    aside and the next build waits for it.  Only the main thread receives
    signals, so elsewhere `work` simply runs.
    """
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
    try:
        while not finished.wait(0.05):
            pass
    except KeyboardInterrupt:
        _give_output_back()
        raise
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def run_engine(ones, zeros, strip1, strip0, n_jobs=None):
    """One engine build; returns (layers, dmin, (g1, g2, g3), (ones, zeros) as float32)."""
    ones = _vectors("ones", ones)
    zeros = _vectors("zeros", zeros)
    _check_shapes(ones, zeros)
    s1 = _strip("strip1", strip1)
    s0 = _strip("strip0", strip0)
    _threads_value(n_jobs)
    result, layers, floats, engine_text = _run_aside(lambda: _call_engine(ones, zeros, s1, s0, n_jobs))
    if engine_text:
        logger.debug("engine: %s", engine_text.strip())
    if result != LUMORA_OK:
        _raise_for(result, ones, zeros, engine_text)
    dmin, g1, g2, g3 = floats
    return layers, dmin, (g1, g2, g3), (ones, zeros)
