"""Held-out accuracy of the engine's noise settings beside 1-NN and SVC.

    /usr/bin/python3 bench/noise_accuracy.py [--sets a,b] [--settings NAME=k:v,k:v ...] [--folds 5]

Every data set: stratified 5-fold, shuffled with seed 0, the same folds for
every tool; each fold min-max scaled on its training rows.  The project's
networks are built by build/bench/noise_experiment (the engine's static core,
one network per pair of classes) with each setting; 1-NN and SVC (rbf) are
scikit-learn's.  Prints accuracy (mean over folds), summed H over the pairs
and build seconds (mean per fold).
"""

import argparse
import json
import os
import subprocess
import tempfile
import time
from pathlib import Path

import numpy as np
from sklearn import datasets
from sklearn.model_selection import StratifiedKFold
from sklearn.neighbors import KNeighborsClassifier
from sklearn.preprocessing import MinMaxScaler
from sklearn.svm import SVC

ROOT = Path(__file__).resolve().parents[1]
PROGRAM = ROOT / "build" / "bench" / "noise_experiment"
SONAR = Path("/work/shared/data/sonar_table.txt")


def flipped(n, share, seed):
    X, y = datasets.make_classification(n_samples=n, n_features=20, n_informative=10, flip_y=0, random_state=seed)
    rng = np.random.default_rng(seed)
    wrong = rng.random(n) < share
    return X, np.where(wrong, 1 - y, y)


def data_set(name):
    if name in ("iris", "wine", "breast_cancer", "digits"):
        bunch = getattr(datasets, f"load_{name}")()
        return bunch.data, bunch.target
    if name == "sonar":
        table = np.loadtxt(SONAR, comments="#")
        return table[:, :-1], table[:, -1].astype(int)
    if name.startswith("synthetic"):  # syntheticN: N rows, 10 informative of 20, 1 % of the labels redrawn
        return datasets.make_classification(n_samples=int(name[9:]), n_features=20, n_informative=10, flip_y=0.01,
                                            random_state=0)
    if name.startswith("synthetic"):  # syntheticN: the same kind of table with N rows
        return datasets.make_classification(n_samples=int(name[9:]), n_features=20, n_informative=10, flip_y=0.01,
                                            random_state=0)
    if name == "flip6000":  # about 10 % of the labels wrong
        return flipped(6000, 0.10, 1)
    if name.startswith("flip"):  # flipN: N rows, 10 % wrong
        return flipped(int(name[4:]), 0.10, 2)
    raise SystemExit(f"unknown data set {name}")


def write_table(path, X, codes, classes):
    with open(path, "w") as f:
        f.write(f"{len(X)} {X.shape[1]} {classes}\n")
        for row, c in zip(X.astype(np.float32), codes):
            f.write(f"{c} " + " ".join(repr(float(v)) for v in row) + "\n")


def folds_of(X, y, count):
    return list(StratifiedKFold(count, shuffle=True, random_state=0).split(X, y))


def scaled(X, train, test):
    scaler = MinMaxScaler().fit(X[train])
    return scaler.transform(X[train]), scaler.transform(X[test])


def run_setting(X, codes, classes, folds, setting, folder):
    accuracy, H, seconds = [], [], []
    for k, (train, test) in enumerate(folds):
        a, b = scaled(X, train, test)
        tr, te = folder / f"train{k}.txt", folder / f"test{k}.txt"
        write_table(tr, a, codes[train], classes)
        write_table(te, b, codes[test], classes)
        args = [str(PROGRAM), str(tr), str(te)] + [f"{key}={value}" for key, value in setting.items()]
        out = subprocess.run(args, capture_output=True, text=True)
        result = json.loads(out.stdout.strip().splitlines()[-1]) if out.stdout.strip() else {"failed": out.stderr}
        if "failed" in result:
            accuracy.append(0.0)
            continue
        accuracy.append(result["accuracy"])
        H.append(result["H"])
        seconds.append(result["seconds"])
    return np.mean(accuracy), (np.mean(H) if H else float("nan")), (np.mean(seconds) if seconds else float("nan"))


def run_peer(model, X, y, folds):
    scores = []
    start = time.perf_counter()
    for train, test in folds:
        a, b = scaled(X, train, test)
        scores.append(model.fit(a, y[train]).score(b, y[test]))
    return np.mean(scores), (time.perf_counter() - start) / len(folds)


def parse_setting(text):
    name, _, values = text.partition("=")
    setting = {}
    for item in filter(None, values.split(",")):
        key, _, value = item.partition(":")
        setting[key] = value
    return name, setting


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sets", default="iris,wine,breast_cancer,digits,sonar,synthetic3000,flip6000")
    parser.add_argument("--settings", nargs="*", default=["exact="])
    parser.add_argument("--folds", type=int, default=5)
    parser.add_argument("--threads", default=str(os.cpu_count()))
    parser.add_argument("--peers", action="store_true")
    options = parser.parse_args()
    settings = [parse_setting(s) for s in options.settings]
    print(f"{'data set':14} {'setting':28} {'accuracy':>9} {'H':>8} {'seconds':>8}", flush=True)
    for name in options.sets.split(","):
        X, y = data_set(name)
        classes, codes = np.unique(y, return_inverse=True)
        folds = folds_of(X, codes, options.folds)
        with tempfile.TemporaryDirectory() as tmp:
            for label, setting in settings:
                setting = {"threads": options.threads, **setting}
                acc, H, sec = run_setting(X, codes, len(classes), folds, setting, Path(tmp))
                print(f"{name:14} {label:28} {acc:9.3f} {H:8.0f} {sec:8.2f}", flush=True)
        if options.peers:
            for label, model in (("1-NN", KNeighborsClassifier(1)), ("SVC rbf", SVC())):
                acc, sec = run_peer(model, X, codes, folds)
                print(f"{name:14} {label:28} {acc:9.3f} {'':>8} {sec:8.2f}", flush=True)


if __name__ == "__main__":
    main()
