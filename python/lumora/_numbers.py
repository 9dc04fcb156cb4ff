"""The decimal symbol a file's numbers are written and read with.

Every number text itself comes from the core library.
"""


def check_decimal(decimal):
    """The decimal symbol of a number format: "." or ","."""
    if decimal not in (".", ","):
        raise ValueError(f'decimal must be "." or ",", not {decimal!r}')
    return decimal
