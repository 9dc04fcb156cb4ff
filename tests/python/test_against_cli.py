"""The package and lumora-cli agree: builds, files, evaluations and cross-validation folds."""

import json
import subprocess

import numpy as np
import pytest

import lumora
from conftest import eva_outputs, run_cli


@pytest.fixture(scope="module")
def sonar(data):
    X, y = lumora.read_vpo(data / "sonar_train.vpo")
    return X, y, lumora.build(X[y == 1], X[y == 0])


def test_build_agrees(cli, data, sonar):
    _, _, net = sonar
    report = json.loads(run_cli(cli, "build", data / "sonar_train.vpo", "--all", "--json"))
    assert (net.H, net.C) == (report["H"], report["C"])
    for name in ("dmin", "g1", "g2", "g3"):
        assert getattr(net, name) == np.float32(report[name]), name


@pytest.mark.parametrize("error", [None, 0.05, 0.49])
def test_files_are_byte_identical(cli, data, sonar, tmp_path, error):
    _, _, net = sonar
    options = [] if error is None else ["--error", f"{error:.2f}"]
    run_cli(cli, "build", data / "sonar_train.vpo", "--all", "-o", tmp_path / "cli.hvs",
            "--sgm", tmp_path / "cli.sgm", *options)
    net.save_hvs(tmp_path / "py.hvs")
    net.save_sgm(tmp_path / "py.sgm", error=error)
    assert (tmp_path / "py.hvs").read_bytes() == (tmp_path / "cli.hvs").read_bytes()
    assert (tmp_path / "py.sgm").read_bytes() == (tmp_path / "cli.sgm").read_bytes()


def test_comma_files_are_byte_identical(cli, data, tmp_path):
    comma = tmp_path / "sonar_comma.vpo"
    comma.write_bytes((data / "sonar_train.vpo").read_bytes().replace(b".", b","))
    env = {"LC_ALL": "es_ES.UTF-8"}
    run_cli(cli, "build", comma, "--all", "-o", tmp_path / "cli.hvs", "--sgm", tmp_path / "cli.sgm", env=env)
    if b"," not in (tmp_path / "cli.hvs").read_bytes():
        pytest.skip("lumora-cli found no comma number format")
    X, y = lumora.read_vpo(comma, decimal=",")
    net = lumora.build(X[y == 1], X[y == 0])
    net.save_hvs(tmp_path / "py.hvs", decimal=",")
    net.save_sgm(tmp_path / "py.sgm", decimal=",")
    assert (tmp_path / "py.hvs").read_bytes() == (tmp_path / "cli.hvs").read_bytes()
    assert (tmp_path / "py.sgm").read_bytes() == (tmp_path / "cli.sgm").read_bytes()


@pytest.mark.parametrize("test_file", ["sonar_test.vpo", "sonar_test_C.vpo"])
def test_evaluations_agree_row_by_row(cli, data, sonar, tmp_path, test_file):
    _, _, net = sonar
    net.save_hvs(tmp_path / "net.hvs")
    net.save_sgm(tmp_path / "net.sgm", error=0.1)
    run_cli(cli, "evaluate", tmp_path / "net.hvs", data / test_file, "-o", tmp_path / "pnn.eva")
    run_cli(cli, "evaluate", tmp_path / "net.sgm", data / test_file, "-o", tmp_path / "snn.eva")
    X, _ = lumora.read_vpo(data / test_file)
    pnn = [str(v) for v in net.predict(X)]
    assert pnn == eva_outputs(tmp_path / "pnn.eva")
    assert pnn == [str(v) for v in lumora.load(tmp_path / "net.hvs").predict(X)]
    snn = [f"{v:.4f}" for v in net.set_error(0.1).predict_proba(X)[:, 1]]
    assert snn == eva_outputs(tmp_path / "snn.eva")
    assert snn == [f"{v:.4f}" for v in lumora.load(tmp_path / "net.sgm").predict_proba(X)[:, 1]]


def test_write_vpo_writes_what_lumora_cli_convert_writes(cli, data, tmp_path):
    run_cli(cli, "convert", data / "sonar_train.vpo", "-o", tmp_path / "cli.vpo", "-q")
    X, y = lumora.read_vpo(data / "sonar_train.vpo")
    lumora.write_vpo(tmp_path / "py.vpo", X, y)
    assert (tmp_path / "py.vpo").read_bytes() == (tmp_path / "cli.vpo").read_bytes()


@pytest.mark.parametrize("seed", [0, 7])
@pytest.mark.parametrize("options, parameters", [
    ([], {}),
    # cv draws the bags from its fold seed; each fold decides by the ensemble, two classes too.
    (["--directions", "both", "--bags", "3"], {"directions": "both", "bags": 3}),
], ids=["plain", "ensemble"])
def test_stratified_folds_are_the_folds_of_cli_cv(cli, tmp_path, seed, options, parameters):
    pytest.importorskip("sklearn")
    from sklearn.model_selection import cross_val_score
    rng = np.random.default_rng(3)
    X = rng.uniform(size=(60, 3)).round(3)
    y = np.where(X[:, 0] + 0.3 * rng.normal(size=60) > 0.5, "up", "down")
    (tmp_path / "rows.csv").write_text("a,b,c,kind\n" + "".join(
        f"{a},{b},{c},{k}\n" for (a, b, c), k in zip(X, y)))
    report = json.loads(run_cli(cli, "cv", tmp_path / "rows.csv", "--folds", "4", "--seed", seed, "--scale", "none",
                                "--json", "-q", *options))
    model = lumora.LumoraClassifier(scale=None, random_state=seed, **parameters)
    scores = cross_val_score(model, X, y, cv=lumora.StratifiedFolds(4, seed))
    np.testing.assert_allclose(report["best"]["fold_accuracy"], scores, rtol=0, atol=1e-12)


@pytest.mark.parametrize("text", [
    "1 2 1\n1 x 0\n",        # a component that is no number
    "1 2 1\n1 2 3 0\n",      # a row longer than the first
    "1 2 7\n",               # an output other than 1 and 0
])
def test_a_file_that_is_no_vpo_file_gets_the_message_of_lumora_cli(cli, tmp_path, text):
    path = tmp_path / "bad.vpo"
    path.write_text(text)
    with pytest.raises(ValueError) as raised:
        lumora.read_vpo(path)
    done = subprocess.run([str(cli), "convert", str(path), "-o", str(tmp_path / "out.vpo")],
                          capture_output=True, text=True)
    assert done.returncode != 0
    assert str(raised.value) in done.stderr
    assert not (tmp_path / "out.vpo").exists()
