"""Installing the package: pip into a virtual environment, and cmake --install where python3 looks."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import lumora

SOURCE = Path(lumora.__file__).resolve().parent.parent  # the project's python/ folder
CHECK = ("import lumora, pathlib; net = lumora.build([[0, 0], [1, 1]], [[0, 1], [1, 0]]);"
         "print(lumora.__file__, lumora.__version__, net.H,"
         " (pathlib.Path(lumora.__file__).parent / 'py.typed').is_file())")


def without_source_path():
    return {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}


def test_pip_installs_into_a_virtual_environment_beside_the_engine(tmp_path):
    try:
        import ensurepip  # noqa: F401
    except ImportError:
        pytest.skip("python3-venv is not installed")
    shutil.copytree(SOURCE, tmp_path / "python", ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(tmp_path / "venv")], check=True)
    python = tmp_path / "venv" / "bin" / "python"
    done = subprocess.run([str(python), "-m", "pip", "install", "--no-index", "--no-build-isolation", "-q",
                           str(tmp_path / "python")], capture_output=True, text=True, env=without_source_path())
    assert done.returncode == 0, done.stdout + done.stderr
    done = subprocess.run([str(python), "-c", CHECK], capture_output=True, text=True, cwd=tmp_path,
                          env=without_source_path())
    assert done.returncode == 0, done.stderr
    where, version, hyperplanes, typed = done.stdout.split()
    assert where.startswith(str(tmp_path / "venv")) and version == lumora.__version__
    assert int(hyperplanes) > 0 and typed == "True"


def test_cmake_installs_where_debians_python3_looks(tmp_path):
    build = os.environ.get("LUMORA_BUILD_DIR")
    if not build:
        pytest.skip("LUMORA_BUILD_DIR names no build folder")
    subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path), "--component", "python"],
                   check=True, capture_output=True)
    (package,) = tmp_path.glob("lib/*/dist-packages/lumora/__init__.py")
    folder = package.parent.parent.relative_to(tmp_path)
    search = subprocess.run(["/usr/bin/python3", "-c", "import sys; print('\\n'.join(sys.path))"],
                            capture_output=True, text=True, env=without_source_path()).stdout.split()
    assert f"/usr/local/{folder}" in search
    assert (package.parent / "py.typed").is_file()
    env = dict(without_source_path(), PYTHONPATH=str(package.parent.parent))
    done = subprocess.run(["/usr/bin/python3", "-c", CHECK], capture_output=True, text=True, cwd=tmp_path, env=env)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(str(package))
