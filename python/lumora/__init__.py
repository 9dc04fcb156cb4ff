"""Lumora: three-layer networks of threshold neurons, built without iterative training.

    import lumora
    net = lumora.build(ones, zeros)          # a Network
    net.predict(X); net.predict_proba(X)
    net.save_hvs("net.hvs"); net.save_sgm("net.sgm", error=0.1)
    lumora.load("net.sgm")

    from lumora import LumoraClassifier       # scikit-learn style
    model = LumoraClassifier().fit(X, y); model.save("model.json")
    lumora.load_model("model.json")           # also a model of lumora-cli
"""

from ._core import find_core_library as find_library
from ._errors import (InconsistentData, LumoraError, NetworkTooLarge, NoProgress, PrecisionError, PrecisionWarning,
                      WeightFileError)
from ._network import Network, build, load, read_vpo, write_vpo
from ._version import __version__


def __getattr__(name):
    # scikit-learn takes a while to import: only the classifier needs it.
    if name in ("LumoraClassifier", "StratifiedFolds"):
        from . import classifier
        return getattr(classifier, name)
    if name == "load_model":
        from ._model import load_model
        return load_model
    if name == "ModelFileError":
        from ._core import ModelFileError
        return ModelFileError
    raise AttributeError(f"module 'lumora' has no attribute {name!r}")


__all__ = [
    "InconsistentData",
    "LumoraClassifier",
    "LumoraError",
    "StratifiedFolds",
    "ModelFileError",
    "Network",
    "NetworkTooLarge",
    "NoProgress",
    "PrecisionError",
    "PrecisionWarning",
    "WeightFileError",
    "__version__",
    "build",
    "find_library",
    "load",
    "load_model",
    "read_vpo",
    "write_vpo",
]
