"""ROC AUC and log-loss of LumoraClassifier.predict_proba without and with probability=True.

    PYTHONPATH=python /usr/bin/python3 bench/python_calibration.py

Two-class sets (breast cancer as scikit-learn ships it, sonar from
/work/shared/data, the synthetic 3,000 x 20 set of noise_accuracy.py);
stratified 5-fold, shuffled with seed 0, min-max scaled by the estimator;
SVC(probability=True) beside it on the same folds.  Means over the folds.
"""

import time

import numpy as np
from sklearn.metrics import log_loss, roc_auc_score
from sklearn.model_selection import StratifiedKFold
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import MinMaxScaler
from sklearn.svm import SVC

import lumora
from noise_accuracy import data_set


def scores(make, X, y):
    auc, loss, distinct = [], [], []
    start = time.perf_counter()
    for train, test in StratifiedKFold(5, shuffle=True, random_state=0).split(X, y):
        p = make().fit(X[train], y[train]).predict_proba(X[test])[:, 1]
        auc.append(roc_auc_score(y[test], p))
        loss.append(log_loss(y[test], np.clip(p, 1e-15, 1 - 1e-15)))
        distinct.append(len(np.unique(p)))
    return np.mean(auc), np.mean(loss), np.mean(distinct), (time.perf_counter() - start) / 5


def main():
    print(f"{'data set':14} {'model':24} {'AUC':>6} {'log-loss':>9} {'distinct':>9} {'s/fold':>7}", flush=True)
    for name in ("breast_cancer", "sonar", "synthetic3000"):
        X, y = data_set(name)
        for label, make in (("lumora", lambda: lumora.LumoraClassifier()),
                            ("lumora probability=True", lambda: lumora.LumoraClassifier(probability=True)),
                            ("SVC probability=True", lambda: make_pipeline(MinMaxScaler(), SVC(probability=True)))):
            auc, loss, distinct, seconds = scores(make, X, y)
            print(f"{name:14} {label:24} {auc:6.3f} {loss:9.3f} {distinct:9.0f} {seconds:7.2f}", flush=True)


if __name__ == "__main__":
    main()
