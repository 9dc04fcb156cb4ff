"""Hostile model files: lumora-cli and the package read them with one reader, so each gets one answer in both."""

import copy
import json
import os
import subprocess

import numpy as np
import pytest

import lumora

pytest.importorskip("sklearn")
from lumora import LumoraClassifier  # noqa: E402


def models():
    X = np.array([[0, 0], [1, 1], [0, 1], [1, 0], [2, 2], [2, 0], [0, 2], [1, 2], [2, 1]], dtype=float)
    binary = json.loads(LumoraClassifier().fit(X[:4], ["a", "a", "b", "b"])._model.text())
    ovo = json.loads(LumoraClassifier(scale=None).fit(X, list("aaabbbccc"))._model.text())
    ovr = json.loads(LumoraClassifier(scale=None, multi_class="ovr").fit(X, list("aaabbbccc"))._model.text())
    return {"binary": binary, "ovo": ovo, "ovr": ovr}


def put(path, value):
    def change(doc):
        *holders, last = path
        target = doc
        for key in holders:
            target = target[key]
        if value is KeyError:
            del target[last]
        else:
            target[last] = value
    return change


NET = ("networks", 0)
CASES = {
    # Numbers beyond single precision, or no numbers at all.
    "gain NaN": ("binary", put(NET + ("g1",), float("nan"))),
    "gain Infinity": ("binary", put(NET + ("g2",), float("inf"))),
    "gain 1e400": ("binary", lambda d: d["networks"][0].update(g3="@1e400@")),
    "gain 1e39": ("binary", put(NET + ("g1",), 1e39)),
    "scaling 1e39": ("binary", put(("scaling", "maximum", 0), 1e39)),
    "scaling NaN": ("binary", put(("scaling", "minimum", 1), float("nan"))),
    "weight times gain": ("binary", lambda d: (d["networks"][0]["layers"][0][0].__setitem__(1, -8.2631e37),
                                               d["networks"][0].update(g1=5.0))),
    "weight a text": ("binary", put(NET + ("layers", 0, 0, 1), "1")),
    "weight true": ("binary", put(NET + ("layers", 0, 0, 1), True)),
    # Classes and networks that do not make a classifier.
    "positive equals negative": ("binary", lambda d: d["networks"][0].update(negative=d["networks"][0]["positive"])),
    "duplicate pair": ("ovo", lambda d: d["networks"].__setitem__(2, copy.deepcopy(d["networks"][0]))),
    "ovr networks share a class": ("ovr", lambda d: d["networks"][1].update(positive=d["networks"][0]["positive"])),
    "label an object": ("ovo", put(("classes", 0), {"a": 1})),
    "label null": ("ovo", put(("classes", 1), None)),
    "label a boolean": ("ovo", put(("classes", 2), True)),
    "label twice": ("ovo", put(("classes", 2), "a")),
    # Versions and members.
    "format_version 0": ("binary", put(("format_version",), 0)),
    "format_version -1": ("binary", put(("format_version",), -1)),
    "format_version true": ("binary", put(("format_version",), True)),
    "format_version 3": ("binary", put(("format_version",), 3)),
    "format_version 2 without an ensemble": ("binary", put(("format_version",), 2)),
    "format other": ("binary", put(("format",), "other")),
    "no names": ("binary", put(("features", "names"), KeyError)),
    "no scaling": ("binary", put(("scaling",), KeyError)),
    "no dmin": ("binary", put(NET + ("dmin",), KeyError)),
    "no strip1": ("binary", put(("build", "strip1"), KeyError)),
    "no error": ("binary", put(("build", "error"), KeyError)),
    "negative count": ("binary", put(NET + ("ones",), -3)),
    "string count": ("binary", put(NET + ("zeros",), "4")),
    "feature count 2.7": ("binary", put(("features", "count"), 2.7)),
    "H off by one": ("binary", lambda d: d["networks"][0].update(H=d["networks"][0]["H"] + 1)),
    "deeply nested": ("binary", put(("program",), "@" + "[" * 100000 + "]" * 100000 + "@")),
    "not JSON": ("binary", lambda d: d.update(format="@{@")),
}


def written(tmp_path, kind, change):
    doc = copy.deepcopy(models()[kind])
    change(doc)
    text = json.dumps(doc)
    # Texts JSON cannot hold as values: written raw where a case asks.
    text = text.replace('"@', "").replace('@"', "")
    path = tmp_path / "hostile.json"
    path.write_text(text)
    return path


@pytest.mark.parametrize("name", sorted(CASES))
def test_cli_and_package_give_one_answer(cli, tmp_path, name):
    kind, change = CASES[name]
    path = written(tmp_path, kind, change)
    rows = tmp_path / "rows.csv"
    rows.write_text("0.5,0.5\n")
    environment = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_NUMERIC")}
    done = subprocess.run([str(cli), "predict", str(path), str(rows), "-q"], capture_output=True, text=True,
                          env=environment)
    try:
        lumora.load_model(path)
        package = None
    except lumora.ModelFileError as error:
        package = str(error)
    # Every case here is unsound: both refuse it, with the same reason.
    assert package is not None, name
    assert done.returncode != 0, (name, done.stdout)
    assert package in done.stderr, (name, package, done.stderr)


def test_a_sound_model_reads_alike(cli, tmp_path):
    path = written(tmp_path, "ovo", lambda d: None)
    rows = tmp_path / "rows.csv"
    rows.write_text("0.5,0.5\n2,2\n")
    done = subprocess.run([str(cli), "predict", str(path), str(rows), "-q"], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == list(lumora.load_model(path).predict([[0.5, 0.5], [2, 2]]))


def test_a_row_the_scaling_carries_beyond_single_precision_is_reported_by_both(cli, tmp_path):
    # The second feature spans [0, 1e-30]: 1e10 scales to 1e40.
    X = np.array([[0, 0], [1, 1e-30], [0, 1e-30], [1, 0]])
    model = LumoraClassifier().fit(X, ["a", "b", "a", "b"])
    model.save(tmp_path / "m.json")
    rows = tmp_path / "rows.csv"
    rows.write_text("0.5,0\n0.5,1e10\n")
    done = subprocess.run([str(cli), "predict", str(tmp_path / "m.json"), str(rows), "-q"], capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    assert "line 2 of" in done.stderr and "beyond single precision once scaled" in done.stderr
    with pytest.warns(lumora.PrecisionWarning, match="sample 1 lies beyond single precision once scaled"):
        probabilities = model.predict_proba([[0.5, 0], [0.5, 1e10]])
    assert np.all(np.isfinite(probabilities))
