"""The model file shared with lumora-cli, read and written by the core library."""

from __future__ import annotations

from . import _core
from ._core import ModelFileError


def load_model(path):
    """Reads a model file written by LumoraClassifier.save or lumora-cli: a fitted LumoraClassifier."""
    from .classifier import model_of

    return model_of(_core.read_model(path))


__all__ = ["ModelFileError", "load_model"]
