"""Lumora: three-layer networks of threshold neurons, built without iterative training.

    import lumora
    net = lumora.build(ones, zeros)          # a Network
    net.predict(X); net.predict_proba(X)
    net.save_hvs("net.hvs"); net.save_sgm("net.sgm", error=0.1)
    lumora.load("net.sgm")

    from lumora import LumoraClassifier       # scikit-learn style
"""

from ._engine import find_library
from ._errors import InconsistentData, LumoraError, NetworkTooLarge, NoProgress, WeightFileError
from ._network import Network, build, load, read_vpo


def __getattr__(name):
    # scikit-learn takes a while to import: only the classifier needs it.
    if name == "LumoraClassifier":
        from .classifier import LumoraClassifier
        return LumoraClassifier
    raise AttributeError(f"module 'lumora' has no attribute {name!r}")

__all__ = [
    "InconsistentData",
    "LumoraClassifier",
    "LumoraError",
    "Network",
    "NetworkTooLarge",
    "NoProgress",
    "WeightFileError",
    "build",
    "find_library",
    "load",
    "read_vpo",
]
