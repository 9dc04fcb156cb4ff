"""Sonar, mines against rocks, in the style of a notebook.

Run from the project folder after a build (build/bin/vpoforge writes the data):

    PYTHONPATH=python /usr/bin/python3 python/examples/sonar.py [DATA [OUT]]

DATA is the folder of the vpo files (build/bin/DATA); the network and model
files it saves go to OUT (the current folder).
"""

import sys
from pathlib import Path

import numpy as np

import lumora

data = Path(sys.argv[1] if len(sys.argv) > 1 else "build/bin/DATA")

# %% One network from the training file, as lumora-cli builds it.
X_train, y_train = lumora.read_vpo(data / "sonar_train.vpo")
X_test, y_test = lumora.read_vpo(data / "sonar_test.vpo")
net = lumora.build(X_train[y_train == 1], X_train[y_train == 0])
print(net, f"dmin={net.dmin:.4f} g1={net.g1:.4f} g2={net.g2:.4f} g3={net.g3:.4f}")

# %% The PNN (threshold transfers) and the SNN (sigmoids, E = 0.10) on the test file.
pnn = net.predict(X_test)
snn = net.set_error(0.10).predict_proba(X_test)[:, 1]
print(f"PNN: {np.mean(pnn == y_test):.2%} right; SNN at cutoffs 0.90/0.10: "
      f"{np.mean(snn[y_test == 1] >= 0.9):.2%} of 1-vecs, {np.mean(snn[y_test == 0] <= 0.1):.2%} of 0-vecs")

# %% The files the main program and lumora-cli read.
out = Path(sys.argv[2] if len(sys.argv) > 2 else ".")
net.save_hvs(out / "sonar_train.hvs")
net.save_sgm(out / "sonar_train.sgm")
print("saved", out / "sonar_train.hvs", "and", out / "sonar_train.sgm;",
      "read back:", lumora.load(out / "sonar_train.sgm"))

# %% As a scikit-learn classifier: cross-validation and a search over the strips.
from sklearn.model_selection import GridSearchCV, cross_val_score  # noqa: E402

X, y = lumora.read_vpo(data / "sonar.vpo")
labels = np.where(y == 1, "mine", "rock")
scores = cross_val_score(lumora.LumoraClassifier(positive="mine"), X, labels, cv=5)
print(f"5-fold accuracy: {scores.mean():.3f} (+/- {scores.std():.3f})")
search = GridSearchCV(lumora.LumoraClassifier(positive="mine"),
                      {"strip1": [0.1, 0.311], "strip0": [0.301, 0.5]}, cv=3)
search.fit(X, labels)
print("best strips:", search.best_params_, f"accuracy {search.best_score_:.3f}")

# %% The model file: the fitted classifier, its scaling and labels, for lumora-cli or a later session.
model = lumora.LumoraClassifier(positive="mine").fit(X, labels)
model.save(out / "sonar_model.json")
back = lumora.load_model(out / "sonar_model.json")
print("model file read back, same predictions:", bool((back.predict(X) == model.predict(X)).all()))
