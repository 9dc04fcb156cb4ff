import json
import os
import subprocess
import sys
import warnings
from pathlib import Path

import numpy as np
import pytest

import lumora
from lumora import LumoraClassifier

sklearn = pytest.importorskip("sklearn")
from sklearn.base import clone  # noqa: E402
from sklearn.datasets import load_breast_cancer, load_digits  # noqa: E402
from sklearn.exceptions import NotFittedError  # noqa: E402
from sklearn.model_selection import GridSearchCV, cross_val_score  # noqa: E402
from sklearn.pipeline import make_pipeline  # noqa: E402
from sklearn.preprocessing import StandardScaler  # noqa: E402
from sklearn.utils.estimator_checks import check_estimator  # noqa: E402


@pytest.fixture(scope="module")
def sonar(data):
    X, y = lumora.read_vpo(data / "sonar.vpo")
    return X.astype(np.float64), np.where(y == 1, "M", "R")


def three_classes():
    rng = np.random.default_rng(5)
    centres = np.array([[0, 0, 0], [3, 0, 1], [0, 3, -1]])
    X = np.concatenate([c + rng.normal(scale=0.8, size=(40, 3)) for c in centres])
    y = np.repeat(["a", "b", "c"], 40)
    order = rng.permutation(len(y))
    return X[order], y[order]


def test_binary_fit_is_one_build_over_every_sample(sonar):
    X, y = sonar
    model = LumoraClassifier(positive="M", scale=None).fit(X, y)
    net = lumora.build(X[y == "M"], X[y == "R"])
    for got, want in zip(model.network_.layers, net.layers):
        np.testing.assert_array_equal(got, want)
    assert list(model.classes_) == ["M", "R"]
    assert model.score(X, y) == 1.0
    # The model's SNN is the network in full precision, not its sgm file.
    proba = model.predict_proba(X)
    np.testing.assert_array_equal(proba[:, 0], net.full_snn_output(X).astype(np.float64))
    assert np.all((model.decision_function(X) > 0) == (proba[:, 1] > 0.5))


def test_minmax_scaling_is_the_build_on_scaled_vectors(sonar):
    X, y = sonar
    model = LumoraClassifier().fit(X, y)
    # As lumora-cli scale: float32 extremes, the position taken in double.
    X32 = X.astype(np.float32).astype(np.float64)
    low, high = X32.min(axis=0), X32.max(axis=0)
    scaled = ((X32 - low) / (high - low)).astype(np.float32)
    net = lumora.build(scaled[y == "R"], scaled[y == "M"])
    for got, want in zip(model.network_.layers, net.layers):
        np.testing.assert_array_equal(got, want)
    np.testing.assert_array_equal(model.predict(X[:50]), np.where(net.predict(scaled[:50]) == 1, "R", "M"))


def test_duplicates_are_dropped_and_conflicts_named():
    X = np.array([[0, 0], [1, 1], [0, 0], [2, 0], [1, 1.0]])
    model = LumoraClassifier().fit(X, [0, 1, 0, 1, 1])
    assert model.predict(X).tolist() == [0, 1, 0, 1, 1]
    with pytest.raises(lumora.InconsistentData, match="samples 1 and 4") as failure:
        LumoraClassifier().fit(X, [0, 1, 0, 1, 0])
    assert failure.value.rows == (1, 4)


@pytest.mark.parametrize("rule, kept_rows, kept_labels", [
    # [1, 1] has labels 1, 0, 1 (samples 1, 4, 5); [3, 3] labels 0 and 1 (a tie).
    ("drop", [0, 3], [None, None]),
    ("majority", [0, 1, 3], [1, None]),
])
def test_conflicts_dropped_or_given_to_the_majority(rule, kept_rows, kept_labels):
    X = np.array([[0, 0], [1, 1], [0, 0], [2, 0], [1, 1.0], [1, 1], [3, 3], [3, 3]])
    y = np.array([0, 1, 0, 1, 0, 1, 0, 1])
    model = LumoraClassifier(on_conflict=rule).fit(X, y)
    assert [c["samples"] for c in model.conflicts_] == [[1, 4, 5], [6, 7]]
    assert [c["kept"] for c in model.conflicts_] == kept_labels
    # The build saw exactly the kept rows: it separates them.
    np.testing.assert_array_equal(model.predict(X[kept_rows]), y[kept_rows])
    assert model.network_.ones + model.network_.zeros == len(kept_rows)
    with pytest.raises(ValueError, match="on_conflict"):
        LumoraClassifier(on_conflict="first").fit(X, y)


def reference_ovo(model, X):
    """The one-vs-one rule row by row, from each network's own outputs."""
    pnn = [net.predict(model.scaling_.apply(X)) for net in model.networks_]
    snn = [net.full_snn_output(model.scaling_.apply(X)) for net in model.networks_]
    labels, ties = [], 0
    for r in range(len(X)):
        votes, confidence = [0] * len(model.classes_), [0.0] * len(model.classes_)
        for m, (one, zero) in enumerate(model.network_classes_):
            votes[one if pnn[m][r] == 1 else zero] += 1
            confidence[one] += float(snn[m][r])
            confidence[zero] += 1.0 - float(snn[m][r])
        tied = [k for k in range(len(votes)) if votes[k] == max(votes)]
        ties += len(tied) > 1
        labels.append(model.classes_[max(tied, key=lambda k: (confidence[k], -k))])
    return labels, ties


def test_one_vs_one_votes_and_breaks_ties_by_confidence():
    X, y = load_digits(return_X_y=True)
    model = LumoraClassifier().fit(X[:600], y[:600])
    assert model.multi_class_ == "ovo" and len(model.networks_) == 45 and model.network_ is None
    assert all(one > zero for one, zero in model.network_classes_)   # class j the 1-vecs of pair i < j
    labels, ties = reference_ovo(model, X[600:900])
    assert ties > 0
    assert list(model.predict(X[600:900])) == labels
    proba = model.predict_proba(X[600:900])
    np.testing.assert_allclose(proba.sum(axis=1), 1)
    assert list(np.argmax(model.decision_function(X[600:900]), axis=1)) == labels
    assert model.score(X[900:1200], y[900:1200]) > 0.85


def test_one_vs_rest_takes_the_highest_output_and_the_first_on_a_tie():
    X, y = three_classes()
    model = LumoraClassifier(multi_class="ovr").fit(X[:90], y[:90])
    assert model.network_classes_ == [(0, None), (1, None), (2, None)]
    outputs = np.column_stack([net.full_snn_output(model.scaling_.apply(X)) for net in model.networks_])
    assert list(model.predict(X)) == list(model.classes_[np.argmax(outputs, axis=1)])
    np.testing.assert_allclose(model.predict_proba(X), outputs / outputs.sum(axis=1, keepdims=True))
    assert model.score(X[90:], y[90:]) > 0.8


def failing_pair_data():
    """Three classes whose second pair ("c" against "a") cannot be built: the vectors of "c" lie closer than
    single precision resolves their squared distances."""
    X, y = three_classes()
    tiny = np.array([[k * 1e-30, 0.0, 0.0] for k in range(4)])
    return np.concatenate([X[y != "c"], tiny]), np.concatenate([y[y != "c"], ["c"] * 4])


@pytest.mark.parametrize("n_jobs, threads", [(None, 1), (1, 1), (3, 3), (-1, -1)])
def test_n_jobs_none_is_one_thread_as_in_scikit_learn(monkeypatch, n_jobs, threads):
    real, seen = lumora._core.fit, []

    def fit(X, codes, labels, parameters, **kwargs):
        seen.append(parameters.threads)
        return real(X, codes, labels, parameters, **kwargs)

    monkeypatch.setattr(lumora._core, "fit", fit)
    X, y = three_classes()
    LumoraClassifier(n_jobs=n_jobs).fit(X, y)
    expected = threads if threads > 0 else lumora._arrays.threads_of(threads)
    assert seen == [expected]


@pytest.mark.parametrize("verbose", [0, 1])
def test_verbose_says_when_each_build_starts_and_ends(capsys, verbose):
    X, y = three_classes()
    LumoraClassifier(verbose=verbose).fit(X, y)
    lines = capsys.readouterr().err.splitlines()
    if not verbose:
        assert lines == []
        return
    assert len(lines) == 6
    assert lines[0] == "Building network 1 of 3 ('b' against 'a'): 40 1-vecs, 40 0-vecs"
    assert lines[1].startswith("Built network 1 of 3 ('b' against 'a'): H ")
    assert lines[5].endswith(" s")


@pytest.mark.parametrize("first, second", [
    ("binary", "failing pair"),
    ("three classes", "conflicting labels"),
    ("binary", "other features, conflicting"),
    ("unfitted", "failing pair"),
])
def test_a_failed_fit_leaves_the_model_as_it_was(first, second):
    X3, y3 = three_classes()
    data = {"binary": (X3[y3 != "c"], y3[y3 != "c"]), "three classes": (X3, y3),
            "failing pair": failing_pair_data(),
            "conflicting labels": (np.concatenate([X3, X3[:1]]), np.concatenate([y3, ["b" if y3[0] != "b" else "a"]])),
            "other features, conflicting": (np.column_stack([X3, X3])[:6].tolist() + [list(X3[0]) * 2],
                                            list(y3[:6]) + ["z"])}
    model = LumoraClassifier(scale=None)
    if first != "unfitted":
        model.fit(*data[first])
        before = model.predict(X3), model.predict_proba(X3), dict(model.__dict__)
    with pytest.raises(lumora.LumoraError):
        model.fit(*data[second])
    if first == "unfitted":
        with pytest.raises(NotFittedError):
            model.predict(X3)
        return
    assert model.__dict__.keys() == before[2].keys()
    np.testing.assert_array_equal(model.predict(X3), before[0])
    np.testing.assert_array_equal(model.predict_proba(X3), before[1])


def test_a_failed_pair_names_its_classes():
    with pytest.raises(lumora.InconsistentData, match="^The network of c against a could not be built: "):
        LumoraClassifier(scale=None).fit(*failing_pair_data())


@pytest.mark.parametrize("factor, offset", [(1e20, 0), (1e-30, 0), (1, 50)])
def test_scaled_by_default_far_from_the_origin_or_of_a_tiny_range(factor, offset):
    X, y = load_breast_cancer(return_X_y=True)
    X = X * factor + offset
    assert LumoraClassifier().fit(X, y).score(X, y) == 1.0
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", lumora.PrecisionWarning)
        try:
            model = LumoraClassifier(scale=None).fit(X, y)
        except (lumora.NoProgress, lumora.InconsistentData) as failure:
            assert 'scale="minmax"' in str(failure)
            assert "the selected vectors repeat" not in str(failure)
            return
    assert offset and model.score(X, y) > 0.9


def test_values_beyond_single_precision_are_refused():
    X, y = load_breast_cancer(return_X_y=True)
    with pytest.raises(lumora.PrecisionError, match="sample 0, feature 0 .* beyond single precision"):
        LumoraClassifier().fit(X * 1e300, y)
    model = LumoraClassifier().fit(X, y)
    row = X[:1].copy()
    row[0, 3] = 1e39
    with pytest.raises(lumora.PrecisionError, match="sample 0, feature 3 holds 1e\\+39"):
        model.predict(np.concatenate([X[:5], row])[5:])
    with pytest.raises(lumora.PrecisionError, match="sample 5, feature 3"):
        model.predict_proba(np.concatenate([X[:5], row]))


def test_in_pipeline_cross_validation_and_grid_search(sonar):
    X, y = sonar
    pipeline = make_pipeline(StandardScaler(), LumoraClassifier())
    scores = cross_val_score(pipeline, X, y, cv=3)
    assert scores.mean() > 0.6
    # Worker processes: each has an engine of its own.
    search = GridSearchCV(LumoraClassifier(), {"strip1": [0.2, 0.311], "strip0": [0.301, 0.5]}, cv=2, n_jobs=2)
    search.fit(X[::2], y[::2])
    assert search.best_params_["strip1"] in (0.2, 0.311)
    assert clone(search.best_estimator_).get_params() == search.best_estimator_.get_params()


def test_grid_search_on_threads_matches_one_at_a_time(sonar):
    from joblib import parallel_backend

    X, y = sonar
    grid = {"strip1": [0.1, 0.311, 0.6], "strip0": [0.2, 0.5]}
    plain = GridSearchCV(LumoraClassifier(), grid, cv=2).fit(X, y)
    with parallel_backend("threading", n_jobs=6):
        threaded = GridSearchCV(LumoraClassifier(), grid, cv=2).fit(X, y)
    np.testing.assert_array_equal(plain.cv_results_["mean_test_score"], threaded.cv_results_["mean_test_score"])


def test_check_estimator_skips_nothing_of_its_own():
    from sklearn.exceptions import SkipTestWarning

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", SkipTestWarning)
        check_estimator(LumoraClassifier())
    skipped = {str(w.message).split(":")[0] for w in caught if issubclass(w.category, SkipTestWarning)}
    assert skipped <= {"pandas is not installed"}


def test_check_estimator_unscaled_skips_only_the_centred_data_check():
    from sklearn.exceptions import SkipTestWarning

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", SkipTestWarning)
        check_estimator(LumoraClassifier(scale=None, multi_class="ovr"))
    skipped = {str(w.message).split(":")[0] for w in caught if issubclass(w.category, SkipTestWarning)}
    assert skipped <= {"pandas is not installed", "Skipping check_n_features_in for LumoraClassifier"}


def test_usable_without_scikit_learn():
    code = (
        "import sys; sys.modules['sklearn'] = None\n"
        "import lumora\n"
        "m = lumora.LumoraClassifier(strip1=0.2).fit([[0, 0], [1, 1], [0, 1]], ['x', 'y', 'x'])\n"
        "print(m.predict([[1, 1]])[0], m.get_params()['strip1'], m.score([[0, 0]], ['x']))\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["y", "0.2", "1.0"]


def readme_examples():
    readme = (Path(__file__).resolve().parents[2] / "docs" / "python.md").read_text()
    return [block.split("```", 1)[0] for block in readme.split("<!-- python-example -->\n```python\n")[1:]]


@pytest.mark.parametrize("number", range(len(readme_examples())))
def test_readme_examples_run_as_written(data, tmp_path, number):
    if "distributed" in readme_examples()[number]:
        pytest.importorskip("distributed")
    (tmp_path / "build" / "bin").mkdir(parents=True)
    (tmp_path / "build" / "bin" / "DATA").symlink_to(data)
    (tmp_path / "example.py").write_text(readme_examples()[number])
    package = Path(lumora.__file__).resolve().parents[1]
    done = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True,
                          timeout=240, env=dict(os.environ, PYTHONPATH=str(package)))
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip()


def test_example_script_runs(data, tmp_path):
    example = Path(__file__).resolve().parents[2] / "python" / "examples" / "sonar.py"
    done = subprocess.run([sys.executable, str(example), str(data), str(tmp_path)], capture_output=True,
                          text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert "PNN: 89.42% right" in done.stdout


def test_calibrated_probabilities_rank_and_travel_in_the_model_file(tmp_path):
    from sklearn.datasets import load_breast_cancer
    X, y = load_breast_cancer(return_X_y=True)
    train, test = np.arange(len(y)) % 3 != 0, np.arange(len(y)) % 3 == 0
    plain = LumoraClassifier().fit(X[train], y[train])
    calibrated = LumoraClassifier(probability=True).fit(X[train], y[train])
    plain.save(tmp_path / "plain.json")
    calibrated.save(tmp_path / "m.json")
    assert "calibration" not in json.loads((tmp_path / "plain.json").read_text())["networks"][0]
    curve = json.loads((tmp_path / "m.json").read_text())["networks"][0]["calibration"]
    assert curve["a"] < 0  # deeper inside the cells: more likely the positive class
    # The same network and labels; only the probabilities change.
    np.testing.assert_array_equal(calibrated.predict(X[test]), plain.predict(X[test]))
    p = calibrated.predict_proba(X[test])
    np.testing.assert_allclose(p.sum(axis=1), 1.0)
    assert len(np.unique(p[:, 1])) > 50
    def log_loss(q):
        return -np.mean(np.log(np.clip(q[np.arange(len(q)), y[test]], 1e-15, 1)))
    assert log_loss(p) < 0.2 < log_loss(plain.predict_proba(X[test]))
    np.testing.assert_array_equal(lumora.load_model(tmp_path / "m.json").predict_proba(X[test]), p)
