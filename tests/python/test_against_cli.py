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


def rows_on_the_first_layer_planes(net, X):
    """Each row of X moved onto each first-layer neuron's plane, to four decimals.

    Their PNN outputs hang on the last digits of the sums: on the order the
    products are added in, and on the fifth decimal of the weights, which an
    hvs file does not keep.
    """
    weights = net.layers[0].astype(np.float64)
    bias, w = weights[:, 0], weights[:, 1:]
    x = X.astype(np.float64)[:, np.newaxis, :]
    steps = (bias + np.einsum("rkj,kj->rk", x, w)) / np.einsum("kj,kj->k", w, w)
    return np.round(x - steps[..., np.newaxis] * w, 4).reshape(-1, X.shape[1])


@pytest.fixture(scope="module")
def test_files(data, sonar, tmp_path_factory):
    """The generated test files, and rows of sonar_test.vpo moved onto the sonar network's planes."""
    _, _, net = sonar
    X, _ = lumora.read_vpo(data / "sonar_test.vpo")
    planes = tmp_path_factory.mktemp("planes") / "on_the_planes.vpo"
    rows = rows_on_the_first_layer_planes(net, X[:10])
    lumora.write_vpo(planes, rows, np.arange(len(rows)) % 2)
    return {"sonar_test.vpo": data / "sonar_test.vpo", "sonar_test_C.vpo": data / "sonar_test_C.vpo",
            "on_the_planes.vpo": planes}


def assert_rows_agree(package, eva, X, what):
    """The package's output texts are the eva file's AO column; else the first differing row explains itself."""
    assert len(package) == len(eva), f"{what}: {len(package)} outputs from the package, {len(eva)} in the eva file"
    differing = [i for i, (a, b) in enumerate(zip(package, eva)) if a != b]
    if differing:
        i = differing[0]
        pytest.fail(f"{what}: {len(differing)} of {len(eva)} rows differ; first row {i}: package {package[i]!r}, "
                    f"lumora-cli {eva[i]!r}, vector {' '.join(map(str, X[i]))}")


# sonar_test_C's rows are drawn anew by every vpoforge run; the rows on the
# planes hold for every run what a rare draw of them would show.
@pytest.mark.parametrize("test_file", ["sonar_test.vpo", "sonar_test_C.vpo", "on_the_planes.vpo"])
def test_evaluations_agree_row_by_row(cli, sonar, test_files, tmp_path, test_file):
    _, _, net = sonar
    path = test_files[test_file]
    net.save_hvs(tmp_path / "net.hvs")
    net.save_sgm(tmp_path / "net.sgm", error=0.1)
    run_cli(cli, "evaluate", tmp_path / "net.hvs", path, "-o", tmp_path / "pnn.eva")
    run_cli(cli, "evaluate", tmp_path / "net.sgm", path, "-o", tmp_path / "snn.eva")
    X, _ = lumora.read_vpo(path)
    # The built network's own PNN keeps its weights' every digit, the file
    # four decimals (rows within about 1e-4 of a plane can part): the
    # evaluations are compared on the network the file holds.
    pnn = [str(v) for v in lumora.load(tmp_path / "net.hvs").predict(X)]
    assert_rows_agree(pnn, eva_outputs(tmp_path / "pnn.eva"), X, "PNN")
    # The SNN is the network as its sgm file holds it, built or read.
    snn = [f"{v:.4f}" for v in net.set_error(0.1).predict_proba(X)[:, 1]]
    assert_rows_agree(snn, eva_outputs(tmp_path / "snn.eva"), X, "SNN of the built network")
    snn = [f"{v:.4f}" for v in lumora.load(tmp_path / "net.sgm").predict_proba(X)[:, 1]]
    assert_rows_agree(snn, eva_outputs(tmp_path / "snn.eva"), X, "SNN of the sgm file")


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
