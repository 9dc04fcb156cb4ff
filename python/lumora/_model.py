"""The model file shared with lumora-cli: a fitted classifier as one JSON object."""

from __future__ import annotations

import json
import numbers
from typing import Any, List

import numpy as np

from ._errors import LumoraError
from ._files import PathLike, open_regular, replace_file
from ._network import Network
from ._scaling import MinMaxScaling
from ._version import __version__

FORMAT = "lumora-model"
FORMAT_VERSION = 1


class ModelFileError(LumoraError, ValueError):
    """A file that is no model file this version can read; the message says why."""


def _single(value) -> float:
    """A float32 as the shortest decimal that reads back as the same float32."""
    return float(str(np.float32(value)))


def _label_to_json(label) -> Any:
    if isinstance(label, (bool, np.bool_)):
        raise ValueError(f"the label {label!r} cannot be saved: a model file holds text or number labels")
    if isinstance(label, str):
        return str(label)
    if isinstance(label, numbers.Integral):
        return int(label)
    if isinstance(label, numbers.Real):
        return float(label)
    raise ValueError(f"the label {label!r} cannot be saved: a model file holds text or number labels")


def _labels_from_json(labels: List[Any]) -> np.ndarray:
    if all(isinstance(v, str) for v in labels):
        return np.array(labels, dtype=str)
    if all(isinstance(v, int) and not isinstance(v, bool) for v in labels):
        return np.array(labels, dtype=np.int64)
    if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in labels):
        return np.array(labels, dtype=np.float64)
    return np.array(labels, dtype=object)


def model_document(model) -> dict:
    """The model file's object for a fitted LumoraClassifier."""
    classes = [_label_to_json(c) for c in model.classes_]
    names = getattr(model, "feature_names_in_", None)
    scaling = model.scaling_
    networks = []
    for network, (one, zero) in zip(model.networks_, model.network_classes_):
        entry = {
            "positive": classes[one],
            "negative": None if zero is None else classes[zero],
            "ones": int(network.ones), "zeros": int(network.zeros),
            "H": int(network.H), "C": int(network.C),
            "dmin": None if network.dmin is None else _single(network.dmin),
            "g1": _single(network.g1), "g2": _single(network.g2), "g3": _single(network.g3),
        }
        # Only when fitted, so that a file without it reads as before.
        if getattr(network, "calibration", None) is not None:
            a, b = network.calibration
            entry["calibration"] = {"method": "platt", "score": "cell_margin", "a": float(a), "b": float(b)}
        entry["layers"] = [[[_single(v) for v in row] for row in layer.tolist()] for layer in network.layers]
        networks.append(entry)
    return {
        "format": FORMAT,
        "format_version": FORMAT_VERSION,
        "program": f"lumora (Python) {__version__}",
        "features": {"count": int(model.n_features_in_),
                     "names": None if names is None else [str(n) for n in names]},
        "scaling": None if scaling is None else {
            "method": "minmax", "low": _single(scaling.low), "high": _single(scaling.high),
            "minimum": [_single(v) for v in scaling.minimum], "maximum": [_single(v) for v in scaling.maximum]},
        "classes": classes,
        "multi_class": model.multi_class_,
        "build": {"strip1": float(model.strip1), "strip0": float(model.strip0),
                  "error": None if model.error is None else float(model.error)},
        "networks": networks,
    }


def model_text(model) -> str:
    """The document with one line per neuron and per list of numbers, so that a person can read the file."""
    document = model_document(model)
    rows = []

    def on_one_line(holder, key):
        rows.append(json.dumps(holder[key], ensure_ascii=False))
        holder[key] = f"@row{len(rows) - 1}@"

    for key in ("classes",):
        on_one_line(document, key)
    if document["scaling"] is not None:
        for key in ("minimum", "maximum"):
            on_one_line(document["scaling"], key)
    for network in document["networks"]:
        for layer in network["layers"]:
            for k in range(len(layer)):
                on_one_line(layer, k)
    text = json.dumps(document, indent=2, ensure_ascii=False)
    for k, row in enumerate(rows):
        text = text.replace(f'"@row{k}@"', row, 1)
    return text + "\n"


def save_model(model, path: PathLike) -> None:
    replace_file(path, model_text(model).encode("utf-8"))


def _require(condition: bool, path, why: str) -> None:
    if not condition:
        raise ModelFileError(f"{path} is no model file: {why}")


def _index_of(classes: List[Any], label, path) -> int:
    matches = [k for k, c in enumerate(classes) if c == label]
    _require(len(matches) == 1, path, f"the label {label!r} of a network is not one of the classes")
    return matches[0]


def _network(entry: dict, n_features: int, path) -> Network:
    try:
        layers = [np.array(layer, dtype=np.float32) for layer in entry["layers"]]
        network = Network(layers, gains=(entry["g1"], entry["g2"], entry["g3"]), dmin=entry.get("dmin"))
    except (KeyError, TypeError, ValueError) as error:
        raise ModelFileError(f"{path} is no model file: a network that is not three layers ({error})") from None
    _require(network.n_features == n_features, path,
             f"a network takes {network.n_features} inputs, the features are {n_features}")
    _require(all(np.all(np.isfinite(layer)) for layer in network.layers), path, "a weight beyond single precision")
    _require((entry.get("H"), entry.get("C")) == (network.H, network.C), path, "H or C do not match the layers")
    network.ones, network.zeros = entry.get("ones"), entry.get("zeros")
    calibration = entry.get("calibration")
    if calibration is not None:
        _require(isinstance(calibration, dict) and calibration.get("method") == "platt"
                 and calibration.get("score") == "cell_margin", path,
                 f"its calibration {calibration!r} is unknown")
        try:
            network.calibration = (float(calibration["a"]), float(calibration["b"]))
        except (KeyError, TypeError, ValueError):
            raise ModelFileError(f"{path} is no model file: a calibration without numbers a and b") from None
    return network


def document_model(document: dict, path="the model"):
    """A fitted LumoraClassifier from a model file's object."""
    from .classifier import LumoraClassifier

    _require(isinstance(document, dict) and document.get("format") == FORMAT, path,
             f'its "format" is not "{FORMAT}"')
    version = document.get("format_version")
    _require(isinstance(version, int), path, 'it has no whole "format_version"')
    if version > FORMAT_VERSION:
        raise ModelFileError(f"{path} is a model file of format version {version}; this version of lumora "
                             f"reads up to version {FORMAT_VERSION}")
    try:
        n_features = int(document["features"]["count"])
        names = document["features"].get("names")
        labels = list(document["classes"])
        kind = document["multi_class"]
        build = document["build"]
        entries = list(document["networks"])
        scaling_entry = document.get("scaling")
    except (KeyError, TypeError, ValueError) as error:
        raise ModelFileError(f"{path} is no model file: a member is missing or of the wrong kind ({error})") from None
    count = len(labels)
    expected = {"binary": 1, "ovo": count * (count - 1) // 2, "ovr": count}
    _require(kind in expected, path, f'"multi_class" {kind!r} is none of "binary", "ovo", "ovr"')
    _require(count >= 2 and (kind == "binary") == (count == 2), path, f"{count} classes for {kind!r}")
    _require(len(entries) == expected[kind], path, f"{len(entries)} networks for {count} classes by {kind!r}")
    _require(n_features >= 2, path, "fewer than 2 features")

    networks, plan = [], []
    for entry in entries:
        _require(isinstance(entry, dict), path, "a network that is no object")
        one = _index_of(labels, entry.get("positive"), path)
        zero = None if kind == "ovr" else _index_of(labels, entry.get("negative"), path)
        networks.append(_network(entry, n_features, path))
        plan.append((one, zero))

    scaling = None
    if scaling_entry is not None:
        try:
            _require(scaling_entry["method"] == "minmax", path, f"the scaling {scaling_entry['method']!r} is unknown")
            scaling = MinMaxScaling(np.array(scaling_entry["minimum"], dtype=np.float32),
                                    np.array(scaling_entry["maximum"], dtype=np.float32),
                                    float(np.float32(scaling_entry["low"])), float(np.float32(scaling_entry["high"])))
        except (KeyError, TypeError, ValueError) as error:
            raise ModelFileError(f"{path} is no model file: its scaling is incomplete ({error})") from None
        _require(scaling.minimum.shape == scaling.maximum.shape == (n_features,), path,
                 "the scaling does not have one minimum and maximum per feature")

    classes = _labels_from_json(labels)
    model = LumoraClassifier(strip1=build.get("strip1"), strip0=build.get("strip0"), error=build.get("error"),
                             scale=None if scaling is None else "minmax",
                             multi_class="ovr" if kind == "ovr" else "ovo",
                             positive=labels[plan[0][0]] if kind == "binary" else None)
    model.classes_ = classes
    model.multi_class_ = kind
    model.networks_ = networks
    model.network_classes_ = plan
    model.network_ = networks[0] if kind == "binary" else None
    model.scaling_ = scaling
    model.n_features_in_ = n_features
    if names is not None:
        model.feature_names_in_ = np.array(names, dtype=object)
    if kind == "binary":
        model.positive_index_ = plan[0][0]
    return model


def load_model(path: PathLike):
    """Reads a model file written by LumoraClassifier.save or lumora-cli: a fitted LumoraClassifier."""
    with open_regular(path) as source:
        raw = source.read()
    try:
        document = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        raise ModelFileError(f"{path} is no model file: it is not JSON ({error})") from None
    return document_model(document, path)
