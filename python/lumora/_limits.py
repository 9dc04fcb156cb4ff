"""The two limits the package's own Python code still applies (the vpo reader and the E bar's steps).

The core library holds every other rule; these go with the vpo reader and
the E value's gain once the library offers them.
"""

# The adjustment error E = a / 100 with a whole a, as the E bar and --error.
ERROR_UNITS_MIN = 1
ERROR_UNITS_MAX = 49

# No valid line of the system's files comes near this length.
MAX_LINE_LENGTH = 16 << 20
