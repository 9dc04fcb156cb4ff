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
