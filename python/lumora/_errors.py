"""What a build or a file can fail with."""

from __future__ import annotations


class LumoraError(Exception):
    """Base of the package's own errors."""


class InconsistentData(LumoraError, ValueError):
    """A vector occurs twice, or as a 1-vec and as a 0-vec.

    `rows` names the two vectors, for instance (("1-vec", 3), ("0-vec", 7)),
    or for a classifier the two sample indices; None when not known.
    """

    def __init__(self, message, rows=None, engine_text=""):
        super().__init__(message)
        self.rows = rows
        self.engine_text = engine_text


class NoProgress(LumoraError, RuntimeError):
    """The construction could not go on."""


class NetworkTooLarge(LumoraError, RuntimeError):
    """A layer would have more than 32767 neurons."""


class WeightFileError(LumoraError, ValueError):
    """A weight file that is no three-layer network; the message is the system's."""


class PrecisionError(LumoraError, ValueError):
    """Values that single precision, in which the engine and the networks compute, cannot hold."""


class PrecisionWarning(UserWarning):
    """A network that single precision kept from separating its own training vectors."""
