"""The model file both ways: what lumora-cli builds the package applies, and
what the package fits lumora-cli applies, with the same labels."""

import csv
import json
import subprocess
from pathlib import Path

import numpy as np
import pytest

import lumora
from conftest import run_cli

BLOCKS = Path(__file__).resolve().parents[2] / "examples" / "data"


def table(name):
    with open(BLOCKS / name, newline="") as source:
        rows = list(csv.reader(source))[1:]
    return np.array([[float(v) for v in r[:4]] for r in rows]), np.array([r[4] for r in rows])


@pytest.fixture(scope="module")
def unlabelled(tmp_path_factory):
    X, _ = table("blocks_test.csv")
    path = tmp_path_factory.mktemp("rows") / "rows.csv"
    np.savetxt(path, X, delimiter=",", fmt="%.1f")
    return X, path


@pytest.mark.parametrize("options", [[], ["--scale", "0:1"]], ids=["raw", "scaled"])
def test_a_model_of_lumora_cli_decides_alike_in_python(cli, tmp_path, unlabelled, options):
    X, rows = unlabelled
    run_cli(cli, "build", BLOCKS / "blocks.csv", "--model", tmp_path / "m.json", "-q", *options)
    model = lumora.load_model(tmp_path / "m.json")
    assert list(model.classes_) == ["cube", "rod", "slab"]
    assert list(model.predict(X)) == run_cli(cli, "predict", tmp_path / "m.json", rows, "-q").split()
    shown = json.loads(run_cli(cli, "predict", tmp_path / "m.json", rows, "--proba", "--json", "-q"))
    # lumora-cli gives four decimals.
    assert np.abs(model.predict_proba(X) - np.array(shown["probabilities"])).max() <= 5e-5


@pytest.mark.parametrize("parameters", [{}, {"multi_class": "ovr"}, {"scale": "minmax"}],
                         ids=["ovo", "ovr", "scaled"])
def test_a_model_of_the_package_decides_alike_in_lumora_cli(cli, tmp_path, unlabelled, parameters):
    X, rows = unlabelled
    train, labels = table("blocks.csv")
    model = lumora.LumoraClassifier(**parameters).fit(train, labels)
    model.save(tmp_path / "py.json")
    assert run_cli(cli, "predict", tmp_path / "py.json", rows, "-q").split() == list(model.predict(X))


def test_calibrated_probabilities_are_fitted_alike_and_applied_alike(cli, tmp_path, unlabelled):
    """lumora-cli build --probability and probability=True fold alike: the same curves, the same probabilities."""
    X, rows = unlabelled
    train, labels = table("blocks.csv")
    run_cli(cli, "build", BLOCKS / "blocks.csv", "--scale", "0:1", "--probability", "--model", tmp_path / "m.json", "-q")
    from_cli = json.loads((tmp_path / "m.json").read_text())["networks"]
    model = lumora.LumoraClassifier(probability=True).fit(train, labels)
    model.save(tmp_path / "py.json")
    from_python = json.loads((tmp_path / "py.json").read_text())["networks"]
    for entry, other in zip(from_cli, from_python):
        np.testing.assert_allclose([entry["calibration"]["a"], entry["calibration"]["b"]],
                                   [other["calibration"]["a"], other["calibration"]["b"]], rtol=1e-5, atol=1e-6)
    shown = json.loads(run_cli(cli, "predict", tmp_path / "m.json", rows, "--proba", "--json", "-q"))
    assert np.abs(model.predict_proba(X) - np.array(shown["probabilities"])).max() <= 1e-4


def noisy_table(folder):
    """300 rows of 4 columns, two classes split by a plane, 15 labels flipped."""
    rng = np.random.default_rng(7)
    X = rng.normal(size=(300, 4)).round(3)
    y = np.where(X[:, 0] + X[:, 1] > 0, "b", "a")
    flipped = rng.choice(len(y), 15, replace=False)
    y[flipped] = np.where(y[flipped] == "a", "b", "a")
    path = folder / "noisy.csv"
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["f0", "f1", "f2", "f3", "label"])
        writer.writerows([*map(repr, row), label] for row, label in zip(X.tolist(), y))
    return X, y, path


def test_a_tolerant_build_gives_the_same_model_in_lumora_cli_and_python(cli, tmp_path):
    """--zeros-inside/--ones-uncovered and zeros_inside=/ones_uncovered=: the same networks, kept in the file."""
    X, y, path = noisy_table(tmp_path)
    run_cli(cli, "build", path, "--positive", "b", "--scale", "0:1", "--zeros-inside", "0.1",
            "--ones-uncovered", "0.05", "--model", tmp_path / "cli.json", "-q")
    run_cli(cli, "build", path, "--positive", "b", "--scale", "0:1", "--model", tmp_path / "exact.json", "-q")
    model = lumora.LumoraClassifier(positive="b", zeros_inside=0.1, ones_uncovered=0.05).fit(X, y)
    model.save(tmp_path / "py.json")
    from_cli, from_python, exact = (json.loads((tmp_path / name).read_text())
                                    for name in ("cli.json", "py.json", "exact.json"))
    assert from_cli["build"] == from_python["build"]
    assert from_cli["build"]["zeros_inside"] == 0.1 and from_cli["build"]["ones_uncovered"] == 0.05
    assert "zeros_inside" not in exact["build"]
    assert from_cli["networks"] == from_python["networks"]
    assert from_cli["networks"][0]["H"] < exact["networks"][0]["H"]
    loaded = lumora.load_model(tmp_path / "cli.json")
    assert (loaded.zeros_inside, loaded.ones_uncovered) == (0.1, 0.05)
    # The hvs and sgm files hold exact builds only.
    refused = subprocess.run([str(cli), "build", str(path), "--positive", "b", "--zeros-inside", "0.1", "-o",
                              str(tmp_path / "n.hvs")], capture_output=True, text=True)
    assert refused.returncode == 2 and "kept in the model file only" in refused.stderr


def test_a_candidate_build_gives_the_same_model_in_lumora_cli_and_python(cli, tmp_path):
    """--candidates and candidates=: the same networks, every training row separated, kept in the file."""
    rng = np.random.default_rng(11)
    X = rng.normal(size=(400, 3)).round(3)
    y = np.where(X[:, 0] + rng.normal(scale=0.5, size=400) > 0, "b", "a")
    path = tmp_path / "overlapping.csv"
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["f0", "f1", "f2", "label"])
        writer.writerows([*map(repr, row), label] for row, label in zip(X.tolist(), y))
    run_cli(cli, "build", path, "--positive", "b", "--candidates", "2", "--model", tmp_path / "cli.json", "-q")
    model = lumora.LumoraClassifier(positive="b", candidates=2).fit(X, y)
    model.save(tmp_path / "py.json")
    from_cli, from_python = (json.loads((tmp_path / name).read_text()) for name in ("cli.json", "py.json"))
    assert from_cli["build"]["candidates"] == 2 and from_cli["build"] == from_python["build"]
    assert from_cli["networks"] == from_python["networks"]
    assert model.score(X, y) == 1.0
    loaded = lumora.load_model(tmp_path / "cli.json")
    assert loaded.candidates == 2 and list(loaded.predict(X)) == list(model.predict(X))
    model.set_params(candidates=0).fit(X, y).save(tmp_path / "exact.json")
    assert "candidates" not in json.loads((tmp_path / "exact.json").read_text())["build"]
    # The hvs and sgm files hold exact builds only; a count is a whole number from 0 on.
    for options in (["--candidates", "2", "-o", str(tmp_path / "n.hvs")], ["--candidates", "two", "--model", str(tmp_path / "m.json")]):
        refused = subprocess.run([str(cli), "build", str(path), "--positive", "b", *options], capture_output=True, text=True)
        assert refused.returncode == 2, options
    for bad in (-2, 1.5, True, "fast"):
        with pytest.raises(ValueError, match="candidates"):
            lumora.LumoraClassifier(candidates=bad).fit(X, y)
def test_prototypes_and_centred_thresholds_give_the_same_model_in_lumora_cli_and_python(cli, tmp_path):
    """--edit-neighbours/--prototypes/--centre-thresholds and their keywords: the same networks, kept in the file."""
    X, y, path = noisy_table(tmp_path)
    run_cli(cli, "build", path, "--positive", "b", "--scale", "0:1", "--edit-neighbours", "5", "--prototypes", "2",
            "--centre-thresholds", "--model", tmp_path / "cli.json", "-q")
    model = lumora.LumoraClassifier(positive="b", edit_neighbours=5, prototypes=2.0, centre_thresholds=True).fit(X, y)
    model.save(tmp_path / "py.json")
    from_cli, from_python = (json.loads((tmp_path / name).read_text()) for name in ("cli.json", "py.json"))
    assert from_cli["build"] == from_python["build"]
    assert (from_cli["build"]["edit_neighbours"], from_cli["build"]["prototypes"],
            from_cli["build"]["centre_thresholds"]) == (5, 2.0, True)
    assert from_cli["networks"] == from_python["networks"]
    # Built on ceil(2 sqrt(n)) centroids of each class (n <= 150: at most 25), not on the 300 rows.
    assert from_cli["networks"][0]["ones"] + from_cli["networks"][0]["zeros"] <= 2 * 25
    loaded = lumora.load_model(tmp_path / "cli.json")
    assert (loaded.edit_neighbours, loaded.prototypes, loaded.centre_thresholds) == (5, 2.0, True)
    assert (loaded.predict(X) == model.predict(X)).all()
    refused = subprocess.run([str(cli), "build", str(path), "--positive", "b", "--centre-thresholds", "-o",
                              str(tmp_path / "n.hvs")], capture_output=True, text=True)
    assert refused.returncode == 2 and "kept in the model file only" in refused.stderr


def test_an_ensemble_is_the_same_model_in_lumora_cli_and_python_for_the_same_seed(cli, tmp_path, unlabelled):
    """--directions/--bags/--bag-rows/--seed and directions=/bags=/bag_rows=/random_state=: one model, one answer."""
    X, rows = unlabelled
    train, labels = table("blocks.csv")
    options = ["--directions", "both", "--bags", "3", "--bag-rows", "0.6", "--probability", "--scale", "0:1"]
    run_cli(cli, "build", BLOCKS / "blocks.csv", *options, "--seed", "5", "--model", tmp_path / "cli.json", "-q")
    run_cli(cli, "build", BLOCKS / "blocks.csv", *options, "--seed", "6", "--model", tmp_path / "other.json", "-q")
    model = lumora.LumoraClassifier(directions="both", bags=3, bag_rows=0.6, probability=True,
                                    random_state=5).fit(train, labels)
    model.save(tmp_path / "py.json")
    from_cli, from_python, other = (json.loads((tmp_path / name).read_text())
                                    for name in ("cli.json", "py.json", "other.json"))
    assert from_cli["format_version"] == 2
    assert from_cli["ensemble"] == from_python["ensemble"]
    assert from_cli["networks"] == from_python["networks"]
    # Three pairs, each with three bags in each direction; another seed draws other bags.
    assert len(from_cli["networks"]) == 18 and sum(n.get("reversed", False) for n in from_cli["networks"]) == 9
    assert from_cli["networks"] != other["networks"]
    shown = json.loads(run_cli(cli, "predict", tmp_path / "cli.json", rows, "--proba", "--json", "-q"))
    assert list(model.predict(X)) == shown["labels"]
    assert np.abs(model.predict_proba(X) - np.array(shown["probabilities"])).max() <= 5e-5
    loaded = lumora.load_model(tmp_path / "cli.json")
    assert (loaded.directions, loaded.bags, loaded.bag_rows, loaded.random_state, loaded.probability) == \
        ("both", 3, 0.6, 5, True)
    # Each bag forward, then reversed: the 1-vecs' class first.
    assert loaded.network_classes_[:2] == [(1, 0), (0, 1)]
    assert list(loaded.predict(X)) == shown["labels"]
