"""Held-out accuracy of the ensemble options through LumoraClassifier, beside the exact build.

    PYTHONPATH=python /usr/bin/python3 bench/ensemble_accuracy.py [--sets a,b] [--settings NAME=k:v,k:v ...]
        [--n-jobs 4] [--folds 5]

The data sets and folds of bench/noise_accuracy.py (stratified 5-fold,
shuffled with seed 0, each fold min-max scaled on its training rows), so
that the figures stand beside its table.  Each setting is a set of
LumoraClassifier parameters (directions:both,bags:10,bag_rows:0.5, ...),
built with scale=None on the scaled rows, random_state=0 and the exact
search (candidates=0) unless the setting names candidates.  Prints the
accuracy (mean over folds), H summed over every network of a fold (mean)
and the seconds of a fold's fit (mean).
"""

import argparse
import sys
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from noise_accuracy import data_set, folds_of, scaled  # noqa: E402  the same data and folds

import lumora  # noqa: E402

SETTINGS = ["exact=", "both=directions:both", "ens=directions:both,bags:10,bag_rows:0.5"]


def parse_setting(text):
    name, _, values = text.partition("=")
    setting = {}
    for item in filter(None, values.split(",")):
        key, _, value = item.partition(":")
        setting[key] = value if key == "directions" else (int(value) if key in ("bags", "candidates") else float(value))
    return name, setting


def run_setting(X, y, folds, setting, n_jobs):
    accuracy, H, seconds = [], [], []
    for train, test in folds:
        a, b = scaled(X, train, test)
        # The exact search unless the setting names another, as the figures were taken.
        model = lumora.LumoraClassifier(scale=None, n_jobs=n_jobs, random_state=0, **{"candidates": 0, **setting})
        start = time.perf_counter()
        try:
            model.fit(a, y[train])
        except Exception as error:  # a lost fold counts as accuracy 0, as in noise_accuracy.py
            print(f"  failed: {error}", file=sys.stderr)
            accuracy.append(0.0)
            continue
        seconds.append(time.perf_counter() - start)
        accuracy.append(model.score(b, y[test]))
        H.append(sum(n.layers[0].shape[0] for n in model.networks_))
    return np.mean(accuracy), np.mean(H) if H else float("nan"), np.mean(seconds) if seconds else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sets", default="iris,wine,breast_cancer,digits,sonar,synthetic3000,flip6000")
    parser.add_argument("--settings", nargs="*", default=SETTINGS)
    parser.add_argument("--folds", type=int, default=5)
    parser.add_argument("--n-jobs", type=int, default=4)
    options = parser.parse_args()
    settings = [parse_setting(s) for s in options.settings]
    print(f"{'data set':14} {'setting':28} {'accuracy':>9} {'H':>8} {'seconds':>8}", flush=True)
    for name in options.sets.split(","):
        X, y = data_set(name)
        _, codes = np.unique(y, return_inverse=True)
        folds = folds_of(X, codes, options.folds)
        for label, setting in settings:
            acc, H, sec = run_setting(X, codes, folds, setting, options.n_jobs)
            print(f"{name:14} {label:28} {acc:9.3f} {H:8.0f} {sec:8.2f}", flush=True)


if __name__ == "__main__":
    main()
