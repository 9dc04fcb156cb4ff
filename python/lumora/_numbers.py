"""Numbers as the system's files write and read them.

A weight is written with four decimals ("0.0000"), rounded on the exact value
of the 32-bit float with halves away from zero; a negative value that rounds
to zero keeps its sign ("-0.0000").  Files are read back into 32-bit floats,
correctly rounded from the decimal text.
"""

import decimal as _decimal
import math

import numpy as np

_FOUR_PLACES = _decimal.Decimal("0.0001")
# Enough digits for the integer part of the largest float and four decimals.
_CONTEXT = _decimal.Context(prec=80, rounding=_decimal.ROUND_HALF_UP)


def check_decimal(decimal):
    """The decimal symbol of a number format: "." or ","."""
    if decimal not in (".", ","):
        raise ValueError(f'decimal must be "." or ",", not {decimal!r}')
    return decimal


def format4(value, decimal="."):
    """A 32-bit value as the text "0.0000" of the weight files."""
    f = float(np.float32(value))
    if math.isnan(f):
        return "nan"
    if math.isinf(f):
        return "inf" if f > 0 else "-inf"
    rounded = _decimal.Decimal(f).quantize(_FOUR_PLACES, context=_CONTEXT)
    text = f"{rounded:f}"
    if f == 0.0 and text.startswith("-"):
        text = text[1:]  # a negative zero is no negative value
    return text if decimal == "." else text.replace(".", decimal)


def round4(values):
    """The 32-bit values that the four-decimal texts of `values` read back as.

    float64(v) * 10000 is exact for a 32-bit v (24 + 14 significant bits), so
    halves are found exactly; q / 10000 rounded once to double and once to
    float gives the correctly rounded float for every |v| below 2**23, and
    larger floats are whole numbers that the rounding leaves alone.
    """
    v = np.asarray(values, dtype=np.float32)
    scaled = v.astype(np.float64) * 10000.0
    magnitude = np.abs(scaled)
    whole = np.floor(magnitude)
    q = np.copysign(whole + (magnitude - whole >= 0.5), scaled)
    with np.errstate(invalid="ignore"):
        small = np.abs(v) < 2.0**23
    return np.where(small, (q / 10000.0).astype(np.float32), v)


def _is_digit(c):
    return "0" <= c <= "9"


def is_component_token(field, decimal="."):
    """Digits, a leading sign and at most one decimal symbol of this format."""
    if not field:
        return False
    grouping = "," if decimal == "." else "."
    if len(field) == 1 and field in (decimal, grouping, ".", "-", "+"):
        return False
    seen_decimal = False
    for i, c in enumerate(field):
        if _is_digit(c):
            continue
        if c in "+-" and i == 0:
            continue
        if c == decimal and not seen_decimal:
            seen_decimal = True
            continue
        return False
    return True


_FLOAT32_MAX = float(np.finfo(np.float32).max)


def _nearest_float32(exact):
    """The float nearest a Decimal, ties to even, or None beyond the range."""
    with np.errstate(over="ignore"):
        guess = np.float32(float(exact))
    if np.isinf(guess):
        limit = _decimal.Decimal(_FLOAT32_MAX) + _decimal.Decimal(2.0**103)  # half a step above the largest
        if abs(exact) < limit:
            return np.float32(math.copysign(_FLOAT32_MAX, exact))
        return None
    best = guess
    for candidate in (np.nextafter(guess, np.float32(-np.inf)), np.nextafter(guess, np.float32(np.inf))):
        if np.isinf(candidate):
            continue
        d_best = abs(_decimal.Decimal(float(best)) - exact)
        d_cand = abs(_decimal.Decimal(float(candidate)) - exact)
        mantissa_even = (int(np.float32(candidate).view(np.uint32)) & 1) == 0
        if d_cand < d_best or (d_cand == d_best and mantissa_even):
            best = candidate
    return np.float32(best)


def parse_component(field, decimal="."):
    """A checked component token as a 32-bit float, or None when it is out of range."""
    text = field[1:] if field.startswith("+") else field
    if decimal != ".":
        text = text.replace(decimal, ".")
    if text in ("-", "") or text.endswith("-"):
        return None
    body = text.lstrip("-")
    if body.startswith("."):
        text = text.replace(".", "0.", 1)
    if text.endswith("."):
        text += "0"
    exact = _decimal.Decimal(text)
    value = _nearest_float32(exact)
    if value is None:
        return None
    if value == 0 and text.startswith("-"):
        return np.float32(-0.0)
    return value


def shortest_text(value, decimal="."):
    """A 32-bit value in the fewest fixed-notation digits that read back as the same value."""
    v = np.float32(value)
    if v == 0:
        v = np.float32(0.0)  # no "-0"
    text = np.format_float_positional(v, unique=True, trim="-")
    return text if decimal == "." else text.replace(".", decimal)
