import numpy as np
import pytest

from lumora._numbers import format4, is_component_token, parse_component, round4


@pytest.mark.parametrize("value, text", [
    (2.0, "2.0000"),
    (1.23456, "1.2346"),
    (0.03125, "0.0313"),        # an exact half goes away from zero
    (-0.03125, "-0.0313"),
    (0.00005, "0.0000"),        # the float lies just below the half
    (-0.00001, "-0.0000"),      # a negative value keeps its sign
    (-0.5, "-0.5000"),
    (123456.78, "123456.7813"),   # the float is 123456.78125
    (float("inf"), "inf"),
])
def test_format4(value, text):
    assert format4(value) == text


def test_format4_with_comma():
    assert format4(-1.5, ",") == "-1,5000"


def test_round4_reads_back_the_written_text():
    rng = np.random.default_rng(7)
    values = np.concatenate([
        rng.normal(0, 1, 3000), rng.normal(0, 500, 3000), np.arange(-64, 65) / 32.0 / 10000,
    ]).astype(np.float32)
    expected = np.array([parse_component(format4(v)) for v in values], dtype=np.float32)
    np.testing.assert_array_equal(round4(values), expected)


@pytest.mark.parametrize("field, decimal, value", [
    ("0.5", ".", 0.5), ("+1,5", ",", 1.5), ("-.25", ".", -0.25), ("3.", ".", 3.0),
    ("0.1", ".", np.float32(0.1)), ("1" + "0" * 39, ".", None),
])
def test_parse_component(field, decimal, value):
    assert is_component_token(field, decimal)
    parsed = parse_component(field, decimal)
    assert parsed == value if value is not None else parsed is None


@pytest.mark.parametrize("field", ["", ".", "-", "1e5", "1.2.3", "1,5", "5a"])
def test_not_component_tokens(field):
    assert not is_component_token(field, ".")
