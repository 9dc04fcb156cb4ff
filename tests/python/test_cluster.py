"""Model selection on a cluster: joblib's Dask backend over worker processes on the loopback interface."""

import json
import os
import subprocess
import sys

import numpy as np
import pytest

pytest.importorskip("sklearn")
pytest.importorskip("distributed")

from sklearn.model_selection import GridSearchCV, cross_val_score  # noqa: E402

import lumora  # noqa: E402

GRID = {"strip1": [0.1, 0.311, 0.6], "strip0": [0.2, 0.5]}

CLUSTER = """
import json, sys
import joblib
from distributed import Client, LocalCluster, get_task_stream
from sklearn.model_selection import GridSearchCV, cross_val_score
import lumora

if __name__ == "__main__":
    X, y = lumora.read_vpo(sys.argv[1])
    grid = json.loads(sys.argv[2])
    with LocalCluster(host="127.0.0.1", n_workers=3, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        with joblib.parallel_backend("dask"), get_task_stream(client) as tasks:
            search = GridSearchCV(lumora.LumoraClassifier(), grid, cv=4).fit(X, y)
            scores = cross_val_score(lumora.LumoraClassifier(scale=None), X, y, cv=4)
        workers = client.run(lambda: __import__("os").getpid())
    results = {k: [str(v) for v in values] for k, values in search.cv_results_.items() if "time" not in k}
    print(json.dumps({"results": results, "scores": scores.tolist(), "workers": len(set(workers.values())),
                      "tasks": len(tasks.data)}))
"""


def test_grid_search_and_cross_validation_on_a_local_cluster_equal_a_serial_run(data, tmp_path):
    script = tmp_path / "cluster.py"
    script.write_text(CLUSTER)
    done = subprocess.run([sys.executable, str(script), str(data / "sonar.vpo"), json.dumps(GRID)],
                          capture_output=True, text=True, timeout=240, cwd=tmp_path, env=os.environ)
    assert done.returncode == 0, done.stderr[-3000:]
    remote = json.loads(done.stdout.strip().splitlines()[-1])
    assert remote["workers"] == 3 and remote["tasks"] > 0

    X, y = lumora.read_vpo(data / "sonar.vpo")
    search = GridSearchCV(lumora.LumoraClassifier(), GRID, cv=4).fit(X, y)
    serial = {k: [str(v) for v in values] for k, values in search.cv_results_.items() if "time" not in k}
    assert remote["results"] == serial
    np.testing.assert_array_equal(remote["scores"],
                                  cross_val_score(lumora.LumoraClassifier(scale=None), X, y, cv=4))
