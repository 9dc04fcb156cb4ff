"""Cross-validated accuracy of LumoraClassifier with and without scale="minmax".

    PYTHONPATH=python /usr/bin/python3 bench/python_accuracy.py [build/bin/DATA]

Five data sets: iris, wine, breast cancer and digits as scikit-learn ships
them, and the generated sonar.vpo.  Stratified 5-fold, shuffled with seed 0;
every fold's build counts, a failed build as a fold of accuracy 0.
"""

import sys
import time
import warnings
from pathlib import Path

import numpy as np
from sklearn import datasets
from sklearn.model_selection import StratifiedKFold, cross_val_score

import lumora


def data_sets(folder):
    for name in ("iris", "wine", "breast_cancer", "digits"):
        bunch = getattr(datasets, f"load_{name}")()
        yield name, bunch.data, bunch.target
    sonar = Path(folder) / "sonar.vpo"
    if sonar.is_file():
        X, y = lumora.read_vpo(sonar)
        yield "sonar", X.astype(np.float64), y


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/bin/DATA"
    folds = StratifiedKFold(5, shuffle=True, random_state=0)
    print(f"{'data set':14} {'scale':7} {'multi':5} {'accuracy':>9} {'std':>6} {'seconds':>8}")
    for name, X, y in data_sets(folder):
        for multi_class in ("ovo", "ovr") if len(set(y)) > 2 else ("ovo",):
            for scale in (None, "minmax"):
                model = lumora.LumoraClassifier(scale=scale, multi_class=multi_class)
                start = time.perf_counter()
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    scores = cross_val_score(model, X, y, cv=folds, error_score=0.0)
                seconds = time.perf_counter() - start
                print(f"{name:14} {str(scale):7} {multi_class if len(set(y)) > 2 else '-':5} "
                      f"{scores.mean():9.3f} {scores.std():6.3f} {seconds:8.2f}", flush=True)


if __name__ == "__main__":
    main()
