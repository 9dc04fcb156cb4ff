"""The package's copies of the ranges and texts, held against the C++ header
that the programs use, so that a change on one side fails here."""

import re
from pathlib import Path

import pytest

import lumora
from lumora import _limits

HEADER = Path(__file__).resolve().parents[2] / "core" / "vocabulary" / "limits.h"


def header_constants():
    """NAME -> value of every `inline constexpr` number or string in the header."""
    text = HEADER.read_text()
    constants = {}
    for name, value in re.findall(r"inline constexpr [\w:]+ (k\w+)\s*=\s*(.*?);\n", text, flags=re.S):
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', value)
        if strings:
            constants[name] = "".join(strings)
        elif re.fullmatch(r"-?[\d.]+", value.strip()):
            number = value.strip()
            constants[name] = float(number) if "." in number else int(number)
        elif "int16_t>::max()" in value:
            constants[name] = 32767
    return constants


CPP = header_constants()


@pytest.mark.parametrize("cpp, python", [
    ("kStripAbove", "STRIP_ABOVE"),
    ("kStripBelow", "STRIP_BELOW"),
    ("kStripRangeText", "STRIP_RANGE_TEXT"),
    ("kLeastCutoff1", "CUTOFF1_UNITS_MIN"),
    ("kMostCutoff1", "CUTOFF1_UNITS_MAX"),
    ("kLeastCutoff0", "CUTOFF0_UNITS_MIN"),
    ("kMostCutoff0", "CUTOFF0_UNITS_MAX"),
    ("kLeastAdjustError", "ERROR_UNITS_MIN"),
    ("kMostAdjustError", "ERROR_UNITS_MAX"),
    ("kMostComponents", "INT16_MAX"),
    ("kMostVectorsOfOneKind", "INT16_MAX"),
])
def test_ranges_are_the_programs(cpp, python):
    assert CPP[cpp] == getattr(_limits, python)


@pytest.mark.parametrize("cpp, python", [
    ("kConstructionError", "BUILD_FAILURE_PREFIX"),
    ("kNoHyperplane", "NO_PROGRESS"),
    ("kBuildNeedsLessMemory", "OUT_OF_MEMORY"),
    ("kSelectFewer", "OUT_OF_MEMORY"),
    ("kLayerTooLarge", "TOO_LARGE"),
])
def test_build_refusals_use_the_programs_words(cpp, python):
    assert CPP[cpp].lstrip(". ") in getattr(_limits, python)


@pytest.mark.parametrize("strip", [0.0, 1.0, -0.5, 1e-50, float("nan"), float("inf")])
def test_a_strip_outside_the_engines_range_is_refused_before_the_build(strip):
    with pytest.raises(ValueError, match="greater than 0 and less than 1"):
        lumora.build([[0.0, 1.0]], [[1.0, 0.0]], strip1=strip)


def test_any_width_inside_the_range_builds():
    assert lumora.build([[0.0, 1.0]], [[1.0, 0.0]], strip1=0.3115, strip0=0.0005).H > 0
