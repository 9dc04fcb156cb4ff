"""Shared fixtures: the build's programs and the generated sonar files."""

import os
import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BIN = ROOT / "build" / "bin"


def program(variable, name):
    path = Path(os.environ.get(variable, BIN / name))
    if not path.is_file():
        pytest.skip(f"{name} is not built ({path})")
    return path


@pytest.fixture(scope="session")
def cli():
    return program("LUMORA_CLI", "lumora-cli")


@pytest.fixture(scope="session")
def data(tmp_path_factory):
    """A private DATA folder written by a copy of vpoforge."""
    forge = program("LUMORA_VPOFORGE", "vpoforge")
    folder = tmp_path_factory.mktemp("app")
    shutil.copy(forge, folder / "vpoforge")
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_NUMERIC")}
    subprocess.run([str(folder / "vpoforge")], env=environment, stdin=subprocess.DEVNULL,
                   capture_output=True, check=True)
    return folder / "DATA"


def run_cli(cli, *args, env=None):
    environment = dict(os.environ, **(env or {}))
    environment.pop("LC_ALL", None)
    environment.pop("LC_NUMERIC", None)
    environment.update(env or {})
    done = subprocess.run([str(cli), *map(str, args)], env=environment, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def eva_outputs(path):
    """The AO column of an eva file, one text per data row."""
    lines = Path(path).read_bytes().decode("latin-1").split("\r\n")[1:]
    return [line.split()[-1] for line in lines if line.strip()]
