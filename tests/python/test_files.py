import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import lumora

EXAMPLE = ("// Start layer 1\r\n-0.5000  1.0000  1.0000\r\n 1.5000 -1.0000 -1.0000\r\n// End layer 1\r\n"
           "// Start layer 2\r\n-1.5000  1.0000  1.0000\r\n// End layer 2\r\n"
           "// Start layer 3\r\n-0.5000  1.0000\r\n// End layer 3\r\n")


def example_network():
    return lumora.Network([[[-0.5, 1, 1], [1.5, -1, -1]], [[-1.5, 1, 1]], [[-0.5, 1]]])


def test_hvs_layout(tmp_path):
    example_network().save_hvs(tmp_path / "x.hvs")
    assert (tmp_path / "x.hvs").read_bytes() == EXAMPLE.encode()


def test_widths_are_per_layer_and_sgm_scales():
    net = lumora.Network([[[0.5, 1, 2]], [[-0.5, 1]], [[-0.5, 1]]], gains=(20, 1, 1))
    lines = net.sgm_text().split("\r\n")
    assert lines[1] == "10.0000 20.0000 40.0000"
    assert lines[4] == "-0.5000  1.0000"
    assert net.hvs_text(",").split("\r\n")[1] == "0,5000 1,0000 2,0000"


@pytest.mark.parametrize("shape", [
    (2, 2, 2),  # every line three values long: one block (D)
    (2, 2, 3),  # layers 1 and 2 share a block (B)
    (3, 2, 2),  # layers 2 and 3 share a block (C)
    (4, 3, 2),  # three line lengths (A)
])
def test_written_files_read_back(tmp_path, shape):
    n, h, c = shape
    rng = np.random.default_rng(1)
    layers = [rng.normal(size=(h, n + 1)), rng.normal(size=(c, h + 1)), rng.normal(size=(1, c + 1))]
    net = lumora.Network(layers)
    net.save_hvs(tmp_path / "x.hvs")
    back = lumora.load(tmp_path / "x.hvs")
    assert back.kind == "PNN"
    for written, read in zip(net.scaled_layers(), back.layers):
        np.testing.assert_array_equal(written, read)


@pytest.mark.parametrize("text, message", [
    ("5\r\n", "Check file format"),
    ("5 a\r\n", "Check file format."),
    ("1 2\r\n1 2 3\r\n1 2 3 4\r\n1 2 3 4 5\r\n", "Only three layers allowed in NN file. Check file."),
    ("1 2 3 4\r\n1 2 3 4\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3\r\n1 2 3 4 5\r\n1 2 3 4 5\r\n",
     "Inconsistent number of rows and columns in"),
])
def test_reader_messages(tmp_path, text, message):
    path = tmp_path / "bad.sgm"
    path.write_bytes(text.encode())
    with pytest.raises(lumora.WeightFileError) as failure:
        lumora.load(path)
    assert str(failure.value).startswith(message)
    assert str(failure.value) == message or message.startswith("Inconsistent")


@pytest.mark.parametrize("text", [
    EXAMPLE.replace("// End layer 3\r\n", ""),                                  # cut short
    EXAMPLE + "-0.5000  1.0000\r\n",                                            # a line after the network
    EXAMPLE.replace("// Start layer 2\r\n", "").replace("// End layer 1\r\n", ""),  # layers run together
    "-0.5 1 1\r\n1.5 -1 -1\r\n-1.5 1 1\r\n-0.5 1\r\n-0.5 1\r\n",                # two output lines, unmarked
    "1 2 3\r\n" * 5 + "1 2\r\n",                                               # a shape D network and more
])
def test_incomplete_or_extended_files_are_no_network(tmp_path, text):
    path = tmp_path / "bad.hvs"
    path.write_bytes(text.encode())
    with pytest.raises(lumora.WeightFileError, match="^Inconsistent number of rows and columns"):
        lumora.load(path)


def test_unmarked_file_reads_by_line_lengths(tmp_path):
    path = tmp_path / "plain.hvs"
    path.write_bytes("\n".join(line for line in EXAMPLE.split("\r\n") if not line.startswith("//")).encode())
    np.testing.assert_array_equal(lumora.load(path).layers[0], example_network().layers[0])


# ---- saving and opening, by the rules of the C++ programs --------------------

def save_each(net, path):
    """The package's three writers, one after another, on the same path."""
    yield lambda: net.save_hvs(path)
    yield lambda: net.save_sgm(path)
    yield lambda: lumora.write_vpo(path, [[1, 2], [3, 4]], [1, 0])


def test_a_save_replaces_the_target_of_a_link_and_keeps_its_permissions(tmp_path):
    target = tmp_path / "real.hvs"
    target.write_text("old")
    target.chmod(0o600)
    link = tmp_path / "link.hvs"
    link.symlink_to("real.hvs")
    for save in save_each(example_network(), link):
        save()
        assert link.is_symlink()
        assert (target.stat().st_mode & 0o777) == 0o600
    assert target.read_bytes() == lumora._network.vpo_text([[1, 2], [3, 4]], [1, 0]).encode()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.hvs", "real.hvs"]


def test_a_new_file_takes_the_umask(tmp_path):
    previous = os.umask(0o027)
    try:
        example_network().save_hvs(tmp_path / "new.hvs")
    finally:
        os.umask(previous)
    assert (tmp_path / "new.hvs").stat().st_mode & 0o777 == 0o640


@pytest.mark.parametrize("kind", ["fifo", "folder"])
def test_a_save_refuses_what_is_no_regular_file(tmp_path, kind):
    path = tmp_path / "x.hvs"
    os.mkfifo(path) if kind == "fifo" else path.mkdir()
    with pytest.raises(OSError, match="not a regular file|Is a directory"):
        example_network().save_hvs(path)
    assert (path.is_fifo() if kind == "fifo" else path.is_dir())
    assert [p.name for p in tmp_path.iterdir()] == ["x.hvs"]


@pytest.mark.skipif(os.geteuid() == 0, reason="root may write a read-only file, as a shell's > does")
def test_a_read_only_file_is_not_replaced(tmp_path):
    path = tmp_path / "x.hvs"
    path.write_text("old")
    path.chmod(0o444)
    with pytest.raises(PermissionError):
        example_network().save_hvs(path)
    assert path.read_text() == "old"


def test_a_stale_temporary_file_of_a_dead_process_is_removed(tmp_path):
    dead = subprocess.run([sys.executable, "-c", "import os; print(os.getpid())"], capture_output=True, text=True)
    stale = tmp_path / f".x.hvs.tmp-{dead.stdout.strip()}"
    alive = tmp_path / f".x.hvs.tmp-{os.getppid()}"
    other = tmp_path / f".y.hvs.tmp-{dead.stdout.strip()}"
    for path in (stale, alive, other):
        path.write_text("left")
    example_network().save_hvs(tmp_path / "x.hvs")
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted([alive.name, other.name, "x.hvs"])


@pytest.mark.parametrize("reader", [lumora.load, lumora.read_vpo])
@pytest.mark.parametrize("kind", ["fifo", "device", "folder"])
def test_readers_refuse_at_once_what_is_no_regular_file(tmp_path, reader, kind):
    path = {"device": Path("/dev/zero"), "fifo": tmp_path / "pipe", "folder": tmp_path}[kind]
    if kind == "fifo":
        os.mkfifo(path)
    with pytest.raises(OSError, match="not a regular file|Is a directory"):
        reader(path)


def test_readers_hold_no_endless_line(tmp_path):
    path = tmp_path / "long.hvs"
    with open(path, "wb") as out:
        out.write(b"1 " * (9 << 20))
    with pytest.raises(lumora.WeightFileError, match="^Check file format.$"):
        lumora.load(path)
    with pytest.raises(ValueError, match="longer than any row can be"):
        lumora.read_vpo(path)


def test_write_vpo_reads_back_exactly(tmp_path):
    X = np.array([[0.1, -2.5], [1 / 3, 1e-30], [-0.0, 123456.78]], dtype=np.float32)
    lumora.write_vpo(tmp_path / "x.vpo", X, [1, 0, 1], decimal=",")
    text = (tmp_path / "x.vpo").read_bytes()
    assert text.startswith(b"0,1 -2,5 1\r\n0,33333334 0,") and b"\r\n0 123456,78 1\r\n" in text
    back, y = lumora.read_vpo(tmp_path / "x.vpo", decimal=",")
    np.testing.assert_array_equal(back, X)
    assert list(y) == [1, 0, 1]
    with pytest.raises(ValueError, match="outputs of a vpo file are 1 and 0"):
        lumora.write_vpo(tmp_path / "y.vpo", X, [1, 2, 0])
