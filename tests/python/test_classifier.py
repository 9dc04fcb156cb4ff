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
    model = LumoraClassifier(positive="M").fit(X, y)
    net = lumora.build(X[y == "M"], X[y == "R"])
    for got, want in zip(model.network_.layers, net.layers):
        np.testing.assert_array_equal(got, want)
    assert list(model.classes_) == ["M", "R"]
    assert model.score(X, y) == 1.0
    proba = model.predict_proba(X)
    np.testing.assert_array_equal(proba[:, 0], net.predict_proba(X)[:, 1])
    assert np.all((model.decision_function(X) > 0) == (model.predict(X) == "R"))


def test_duplicates_are_dropped_and_conflicts_named():
    X = np.array([[0, 0], [1, 1], [0, 0], [2, 0], [1, 1.0]])
    model = LumoraClassifier().fit(X, [0, 1, 0, 1, 1])
    assert model.predict(X).tolist() == [0, 1, 0, 1, 1]
    with pytest.raises(lumora.InconsistentData, match="samples 1 and 4") as failure:
        LumoraClassifier().fit(X, [0, 1, 0, 1, 0])
    assert failure.value.rows == (1, 4)


def test_three_classes_one_network_each():
    X, y = three_classes()
    model = LumoraClassifier().fit(X[:90], y[:90])
    assert len(model.networks_) == 3 and model.network_ is None
    outputs = np.column_stack([net.snn_output(X[90:]) for net in model.networks_])
    assert list(model.predict(X[90:])) == list(model.classes_[np.argmax(outputs, axis=1)])
    np.testing.assert_allclose(model.predict_proba(X[90:]).sum(axis=1), 1)
    assert model.score(X[90:], y[90:]) > 0.8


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


def test_check_estimator_skips_only_what_the_readme_lists():
    from sklearn.exceptions import SkipTestWarning

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", SkipTestWarning)
        check_estimator(LumoraClassifier())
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


def test_readme_example_runs_as_written(data, tmp_path):
    readme = (Path(__file__).resolve().parents[2] / "README.md").read_text()
    code = readme.split("<!-- python-example -->\n```python\n", 1)[1].split("```", 1)[0]
    (tmp_path / "build" / "bin").mkdir(parents=True)
    (tmp_path / "build" / "bin" / "DATA").symlink_to(data)
    package = Path(lumora.__file__).resolve().parents[1]
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=str(package)))
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "sonar_train.sgm").is_file()


def test_example_script_runs(data, tmp_path):
    example = Path(__file__).resolve().parents[2] / "python" / "examples" / "sonar.py"
    done = subprocess.run([sys.executable, str(example), str(data), str(tmp_path)], capture_output=True,
                          text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert "PNN: 89.42% right" in done.stdout
