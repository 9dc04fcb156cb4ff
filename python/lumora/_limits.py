"""The ranges and texts that the package shares with the C++ programs.

They are copied from the C++ code, and kept here only, so that a test can
hold them against the C++ definitions.
"""

# Strip widths (Strip1, Strip0): the engine takes any width strictly between
# these two, as --strip1/--strip0 do.
STRIP_ABOVE = 0.0
STRIP_BELOW = 1.0
STRIP_RANGE_TEXT = "a width greater than 0 and less than 1"
STRIP_DEFAULT_1 = 0.311
STRIP_DEFAULT_0 = 0.301

# The adjustment error E = a / 100 with a whole a, as the E bar and --error.
ERROR_UNITS_MIN = 1
ERROR_UNITS_MAX = 49

# The SNN success cutoffs of an evaluation, in hundredths (--cutoff1, --cutoff0).
CUTOFF1_UNITS_MIN = 50
CUTOFF1_UNITS_MAX = 99
CUTOFF0_UNITS_MIN = 1
CUTOFF0_UNITS_MAX = 49
CUTOFF1_DEFAULT = 0.90
CUTOFF0_DEFAULT = 0.10

# Counts and dimensions are 16-bit; layer 1 has one column more than inputs.
INT16_MAX = 32767
LARGEST_BUILDABLE_DIMENSION = 32766

# A weight file is read up to this many data lines.
MAX_WEIGHT_LINES = 10001
# No valid line of the system's files comes near this length.
MAX_LINE_LENGTH = 16 << 20

# The engine's result codes.
LUMORA_OK = 0
LUMORA_INCONSISTENT = 1
LUMORA_NO_PROGRESS = 2
LUMORA_OUT_OF_MEMORY = 3
LUMORA_TOO_LARGE = 4

# lumora-cli's texts of a refused build; {code} is " (engine result N)".
# NO_PROGRESS, OUT_OF_MEMORY and TOO_LARGE are built from the same words as
# the C++ texts (the test of these limits holds them against each other).
BUILD_FAILURE_PREFIX = "Error in network construction: "
REPEAT_ONE_AND_ZERO = "the same vector is a 1-vec and a 0-vec, on {first} and {second}{code}."
REPEAT_SAME_KIND = "{kind}s repeat: {first} and {second} hold the same vector{code}."
NO_PROGRESS = "the construction could not go on; no hyperplane separates the remaining vectors{code}."
OUT_OF_MEMORY = "not enough memory to build this network{code}. Select fewer vectors."
TOO_LARGE = "the network is too large: a layer would have more than 32767 neurons{code}."
UNKNOWN_RESULT = "unknown engine result{code}."
DIMENSION_TOO_LARGE = (
    "A network of dimension {dimension} cannot be built: its first layer would need {columns} columns, "
    "and at most 32766 inputs fit."
)

# The weight-file reader's messages, as the window shows them.
WEIGHT_SINGLE_FIELD = "Check file format"
WEIGHT_BAD_FIELD = "Check file format."
WEIGHT_FOURTH_LAYER = "Only three layers allowed in NN file. Check file."
WEIGHT_NOT_A_NUMBER = "Only numeric characters allowed outside comments. Check file {path}"
WEIGHT_NO_SHAPE = "Inconsistent number of rows and columns in {path} file. Check file."
