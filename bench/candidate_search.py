"""The candidate search beside the exact search, in one run.

    /usr/bin/python3 bench/candidate_search.py [--rows 3000,10001,30000] [--candidates 1] [--threads N]

Synthetic tables x 20 (scikit-learn's make_classification, 10 informative
components, 1 % of the labels redrawn), each of ROWS training rows and a
quarter as many held-out rows drawn with them, min-max scaled on the
training rows.  Each network is built by build/bench/noise_experiment (the
engine's static core, strips 0.311 and 0.301) on every processor; the exact
search only where its tables fit (3,000 rows), the candidate search on every
size.  Prints build seconds, H, C, held-out accuracy and the build
program's peak resident memory, and for 3,000 rows the exact search's time
over the candidate search's.
"""

import argparse
import json
import os
import subprocess
import tempfile
from pathlib import Path

import numpy as np
from sklearn import datasets
from sklearn.preprocessing import MinMaxScaler

ROOT = Path(__file__).resolve().parents[1]
PROGRAM = ROOT / "build" / "bench" / "noise_experiment"
EXACT_UP_TO = 3000  # the exact search's per-pair state: 44 bytes x N1 x N0, 1.1 GB at 10,001 rows


def split_table(rows, seed=0):
    held = rows // 4
    X, y = datasets.make_classification(n_samples=rows + held, n_features=20, n_informative=10, flip_y=0.01,
                                        random_state=seed)
    rng = np.random.default_rng(seed)
    order = rng.permutation(len(y))
    train, test = order[:rows], order[rows:]
    scaler = MinMaxScaler().fit(X[train])
    return (scaler.transform(X[train]), y[train]), (scaler.transform(X[test]), y[test])


def write_table(path, X, y):
    with open(path, "w") as f:
        f.write(f"{len(X)} {X.shape[1]} 2\n")
        for row, c in zip(X.astype(np.float32), y):
            f.write(f"{c} " + " ".join(repr(float(v)) for v in row) + "\n")


def build(train, test, settings):
    """One build and its held-out accuracy; with the child's peak memory (wait4's rusage, KB on Linux)."""
    args = [str(PROGRAM), str(train), str(test)] + [f"{k}={v}" for k, v in settings.items()]
    child = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    result = json.loads(out.strip().splitlines()[-1])
    result["peak_mb"] = usage.ru_maxrss / 1024
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", default="3000,10001,30000")
    parser.add_argument("--candidates", default="1")
    parser.add_argument("--threads", default=str(os.cpu_count()))
    options = parser.parse_args()
    with open("/proc/loadavg") as f:
        print(f"load average at the start: {' '.join(f.read().split()[:3])}", flush=True)
    print(f"{'rows':>6} {'search':>14} {'seconds':>8} {'H':>6} {'C':>5} {'accuracy':>9} {'peak MB':>8}", flush=True)
    with tempfile.TemporaryDirectory() as folder:
        for rows in map(int, options.rows.split(",")):
            (a, ya), (b, yb) = split_table(rows)
            train, test = Path(folder) / "train.txt", Path(folder) / "test.txt"
            write_table(train, a, ya)
            write_table(test, b, yb)
            runs = [("exact", 0)] if rows <= EXACT_UP_TO else []
            runs += [(f"candidates {k}", int(k)) for k in options.candidates.split(",")]
            seconds = {}
            for label, k in runs:
                r = build(train, test, {"threads": options.threads, "candidates": k})
                seconds[label] = r["seconds"]
                print(f"{rows:6} {label:>14} {r['seconds']:8.2f} {r['H']:6} {r['C']:5} {r['accuracy']:9.3f} "
                      f"{r['peak_mb']:8.0f}", flush=True)
            if "exact" in seconds:
                for label, s in seconds.items():
                    if label != "exact":
                        print(f"{rows:6} exact / {label}: {seconds['exact'] / s:.1f}x", flush=True)
    with open("/proc/loadavg") as f:
        print(f"load average at the end: {' '.join(f.read().split()[:3])}", flush=True)


if __name__ == "__main__":
    main()
