"""The model file: what LumoraClassifier.save writes, lumora.load_model reads, and lumora-cli shares."""

import json
import pickle
import subprocess
import warnings

import numpy as np
import pytest

import lumora
from conftest import run_cli

pytest.importorskip("sklearn")
from sklearn.datasets import load_iris  # noqa: E402

from lumora import LumoraClassifier  # noqa: E402


def iris(labels="text"):
    X, y = load_iris(return_X_y=True)
    names = np.array(["setosa", "versicolor", "virginica"])
    return X, (names[y] if labels == "text" else y if labels == "int" else y * 2.0)


@pytest.mark.parametrize("labels, params", [
    ("text", {}),
    ("int", {"multi_class": "ovr", "scale": None, "error": 0.2}),
    ("float", {"strip1": 0.5, "strip0": 0.1}),
    ("text", {"probability": True, "zeros_inside": 0.1, "ones_uncovered": 0.05}),
])
def test_a_saved_model_reads_back_identically_and_predicts_identically(tmp_path, labels, params):
    X, y = iris(labels)
    model = LumoraClassifier(**params).fit(X[::2], y[::2])
    model.save(tmp_path / "m.json")
    back = lumora.load_model(tmp_path / "m.json")
    assert back.get_params() == model.get_params()
    assert back.classes_.dtype.kind == model.classes_.dtype.kind
    np.testing.assert_array_equal(back.classes_, model.classes_)
    assert back.network_classes_ == model.network_classes_
    for saved, read in zip(model.networks_, back.networks_):
        for a, b in zip(saved.layers + (saved.gains,), read.layers + (read.gains,)):
            np.testing.assert_array_equal(np.asarray(a), np.asarray(b))
    np.testing.assert_array_equal(back.predict(X), model.predict(X))
    np.testing.assert_array_equal(back.predict_proba(X), model.predict_proba(X))
    np.testing.assert_array_equal(pickle.loads(pickle.dumps(back)).predict_proba(X), model.predict_proba(X))
    back.save(tmp_path / "again.json")
    assert (tmp_path / "again.json").read_bytes() == (tmp_path / "m.json").read_bytes()


def test_the_file_describes_itself(tmp_path):
    X, y = iris()
    model = LumoraClassifier().fit(X[y != "virginica"], y[y != "virginica"])
    model.save(tmp_path / "m.json")
    document = json.loads((tmp_path / "m.json").read_text())
    assert (document["format"], document["format_version"], document["multi_class"]) == ("lumora-model", 1, "binary")
    assert document["classes"] == ["setosa", "versicolor"]
    assert document["features"] == {"count": 4, "names": None}
    assert document["scaling"]["method"] == "minmax"
    np.testing.assert_array_equal(np.float32(document["scaling"]["minimum"]), X[y != "virginica"].astype(np.float32).min(axis=0))
    (network,) = document["networks"]
    assert (network["positive"], network["negative"]) == ("versicolor", "setosa")
    assert (network["ones"], network["zeros"]) == (50, 50)
    assert [len(layer) for layer in network["layers"]] == [network["H"], network["C"], 1]


@pytest.mark.parametrize("change, message", [
    ({"format": "other"}, 'its "format" is not "lumora-model"'),
    ({"format_version": 3}, "format version 3, and this program reads up to version 2"),
    ({"format_version": 2}, "of format version 2 and holds no \"ensemble\""),
    ({"multi_class": "binary"}, "3 classes in a binary model"),
    ({"networks": []}, "0 networks where 3 classes need 3"),
    ({"classes": ["setosa", "versicolor"]}, "the positive class of a network is not one of the classes"),
    ({"features": {"count": 5, "names": None}, "scaling": None}, "its first layer does not take 5 inputs"),
    ({"scaling": {"method": "minmax", "low": 0, "high": 1, "minimum": [0], "maximum": [1]}}, "one minimum"),
])
def test_files_that_are_no_model_are_refused_with_the_reason(tmp_path, change, message):
    X, y = iris()
    LumoraClassifier().fit(X, y).save(tmp_path / "m.json")
    document = json.loads((tmp_path / "m.json").read_text())
    document.update(change)
    (tmp_path / "bad.json").write_text(json.dumps(document))
    with pytest.raises(lumora.ModelFileError, match=message):
        lumora.load_model(tmp_path / "bad.json")


def test_members_a_later_version_adds_are_ignored(tmp_path):
    X, y = iris()
    model = LumoraClassifier().fit(X, y)
    model.save(tmp_path / "m.json")
    document = json.loads((tmp_path / "m.json").read_text())
    document["later"] = {"anything": [1, 2]}
    document["networks"][0]["later"] = True
    (tmp_path / "more.json").write_text(json.dumps(document))
    np.testing.assert_array_equal(lumora.load_model(tmp_path / "more.json").predict(X), model.predict(X))


def cli_labels(cli, model, rows):
    """The labels lumora-cli predict prints for the rows, with the model file in place of a network."""
    out = json.loads(run_cli(cli, "predict", model, rows, "--json", "-q"))
    return [str(v) for v in out["labels"]]


@pytest.mark.parametrize("labels", ["text", "int"])
def test_lumora_cli_predicts_as_the_package(cli, tmp_path, labels):
    X, y = iris(labels)
    model = LumoraClassifier().fit(X[::2], y[::2])
    model.save(tmp_path / "m.json")
    rows = tmp_path / "rows.csv"
    rows.write_text("".join(",".join(repr(float(v)) for v in row) + "\n" for row in X))
    assert cli_labels(cli, tmp_path / "m.json", rows) == [str(v) for v in model.predict(X)]


def test_a_model_of_lumora_cli_predicts_as_in_lumora_cli(cli, data, tmp_path):
    run_cli(cli, "build", data / "sonar_train.vpo", "--all", "--model", tmp_path / "cli.json", "-q")
    model = lumora.load_model(tmp_path / "cli.json")
    X, _ = lumora.read_vpo(data / "sonar_test.vpo")
    assert cli_labels(cli, tmp_path / "cli.json", data / "sonar_test.vpo") == [str(v) for v in model.predict(X)]


def test_a_model_with_feature_names_predicts_plain_arrays_without_a_warning(cli, tmp_path):
    pytest.importorskip("sklearn")
    rows = ["width,height,kind"] + [f"{x},{y},{'a' if x < 2 else 'b'}" for x in range(4) for y in range(3)]
    (tmp_path / "named.csv").write_text("\n".join(rows) + "\n")
    run_cli(cli, "build", tmp_path / "named.csv", "--model", tmp_path / "named.json", "-q")
    model = lumora.load_model(tmp_path / "named.json")
    assert list(model.feature_names_in_) == ["width", "height"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert list(model.predict(np.array([[0.0, 1.0], [3.0, 2.0]]))) == ["a", "b"]


def test_a_pickle_carries_its_version_and_an_incomplete_one_fails_when_read():
    X, y = iris()
    model = LumoraClassifier().fit(X, y)
    state = model.__getstate__()
    assert state["_lumora_pickle"] == 1
    np.testing.assert_array_equal(pickle.loads(pickle.dumps(model)).predict(X), model.predict(X))
    for change, message in [(lambda s: s.pop("strip1"), "lacks strip1"),
                            (lambda s: s.update(_lumora_pickle=None), "pickled by another version"),
                            (lambda s: s.pop("classes_"), "no classes_"),
                            (lambda s: s.update(_model_text="{}"), "no model")]:
        broken = dict(state)
        change(broken)
        with pytest.raises((ValueError, lumora.ModelFileError), match=message):
            LumoraClassifier.__new__(LumoraClassifier).__setstate__(broken)
