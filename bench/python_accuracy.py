"""Cross-validated accuracy of LumoraClassifier with its build options.

    PYTHONPATH=python /usr/bin/python3 bench/python_accuracy.py [--sets a,b]
        [--settings NAME=keyword:value,... ...] [--jobs N]

The data sets and folds of bench/noise_accuracy.py (stratified 5-fold,
shuffled with seed 0, scale="minmax" inside each fold); every fold's build
counts, a failed build as a fold of accuracy 0.  Each setting is a set of
LumoraClassifier keywords, for example
`proto=edit_neighbours:5,prototypes:8,centre_thresholds:1`; the exact build
is `exact=`.  Prints accuracy, summed H over the networks (mean per fold)
and seconds a fold.
"""

import argparse
import sys
import time
import warnings
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from noise_accuracy import data_set, folds_of  # noqa: E402

import lumora  # noqa: E402

KINDS = {"edit_neighbours": int, "prototypes": float, "centre_thresholds": lambda v: bool(int(v)),
         "zeros_inside": float, "ones_uncovered": float, "multi_class": str, "probability": lambda v: bool(int(v)),
         "directions": str, "bags": int, "bag_rows": float, "candidates": lambda v: v if v == "auto" else int(v)}


def parse_setting(text):
    name, _, values = text.partition("=")
    keywords = {}
    for item in filter(None, values.split(",")):
        key, _, value = item.partition(":")
        keywords[key] = KINDS[key](value)
    return name, keywords


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sets", default="iris,wine,breast_cancer,digits,sonar,synthetic3000")
    parser.add_argument("--settings", nargs="*", default=["exact="])
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    settings = [parse_setting(s) for s in options.settings]
    print(f"{'data set':14} {'setting':24} {'accuracy':>9} {'H':>8} {'seconds':>8}", flush=True)
    for name in options.sets.split(","):
        X, y = data_set(name)
        folds = folds_of(X, y, 5)
        for label, keywords in settings:
            scores, H = [], []
            start = time.perf_counter()
            for train, test in folds:
                model = lumora.LumoraClassifier(n_jobs=options.jobs, **keywords)
                try:
                    with warnings.catch_warnings():
                        warnings.simplefilter("ignore")
                        model.fit(X[train], y[train])
                except lumora.LumoraError:
                    scores.append(0.0)
                    continue
                scores.append(model.score(X[test], y[test]))
                H.append(sum(n.H for n in model.networks_))
            seconds = (time.perf_counter() - start) / len(folds)
            print(f"{name:14} {label:24} {np.mean(scores):9.3f} {np.mean(H) if H else float('nan'):8.0f} "
                  f"{seconds:8.2f}", flush=True)


if __name__ == "__main__":
    main()
