"""Saving and opening files by the same rules as the C++ programs.

A save writes a temporary file beside the target, syncs it, renames it over
the target and syncs the folder: a failure never leaves a half-written file
nor destroys the old one.  A symbolic link is followed to the file it leads
to, an existing file keeps its permissions, and a target that is no regular
file is refused.  Reading opens regular files only, without waiting on a
FIFO, and holds no line longer than MAX_LINE_LENGTH.
"""

from __future__ import annotations

import errno
import os
import re
import stat
from pathlib import Path
from typing import Iterator, Union

from ._limits import MAX_LINE_LENGTH

PathLike = Union[str, "os.PathLike[str]"]

_MAX_LINKS = 40  # as the kernel's own limit
_MAX_KEPT_NAME = 200
_ATTEMPTS = 16


class LineTooLong(ValueError):
    """A line longer than any valid line of the system's files."""


def _not_regular_reason(mode: int) -> str:
    if stat.S_ISFIFO(mode):
        return "not a regular file (a pipe)"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "not a regular file (a device)"
    if stat.S_ISSOCK(mode):
        return "not a regular file (a socket)"
    return "not a regular file"


def _follow_links(path: Path) -> Path:
    for _ in range(_MAX_LINKS):
        if not path.is_symlink():
            return path
        target = Path(os.readlink(path))
        path = target if target.is_absolute() else path.parent / target
    raise OSError(errno.ELOOP, os.strerror(errno.ELOOP), str(path))


def _temporary_name(target: Path, attempt: int) -> Path:
    name = "." + target.name[:_MAX_KEPT_NAME] + f".tmp-{os.getpid()}"
    if attempt > 0:
        name += f"-{attempt}"
    return target.parent / name


def _process_alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _remove_stale_temporaries(target: Path) -> None:
    """Removes ".NAME.tmp-PID" files that a killed save of this target left."""
    pattern = re.compile(re.escape("." + target.name[:_MAX_KEPT_NAME]) + r"\.tmp-([0-9]+)(?:-[0-9]+)?")
    try:
        entries = list(os.scandir(target.parent if str(target.parent) else "."))
    except OSError:
        return
    for entry in entries:
        match = pattern.fullmatch(entry.name)
        if not match or int(match.group(1)) == os.getpid() or _process_alive(int(match.group(1))):
            continue
        try:
            if entry.is_file(follow_symlinks=False):
                os.unlink(entry.path)
        except OSError:
            pass


def _sync_folder(folder: Path) -> None:
    # Some file systems cannot sync a folder; the file is in place all the same.
    try:
        descriptor = os.open(folder if str(folder) else ".", os.O_RDONLY | os.O_DIRECTORY)
    except OSError:
        return
    try:
        os.fsync(descriptor)
    except OSError:
        pass
    finally:
        os.close(descriptor)


def replace_file(path: PathLike, content: bytes) -> None:
    """Writes `content` as the whole file at `path`; raises OSError and leaves the old file on failure."""
    target = _follow_links(Path(path))
    try:
        existing = os.stat(target)
    except FileNotFoundError:
        existing = None
    if existing is not None:
        if stat.S_ISDIR(existing.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), str(path))
        if not stat.S_ISREG(existing.st_mode):
            raise OSError(f"Could not write {path}: {_not_regular_reason(existing.st_mode)}")
        # As a shell's ">" would: a file the user may not write is not replaced.
        if not os.access(target, os.W_OK):
            raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), str(path))
    _remove_stale_temporaries(target)

    descriptor = -1
    temporary = target
    for attempt in range(_ATTEMPTS):
        temporary = _temporary_name(target, attempt)
        try:
            descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            break
        except FileExistsError:
            continue
    if descriptor < 0:
        raise FileExistsError(errno.EEXIST, os.strerror(errno.EEXIST), str(temporary))
    try:
        if existing is not None:
            # The owner stays where this process may give the file away (root).
            try:
                os.fchown(descriptor, existing.st_uid, existing.st_gid)
            except OSError:
                pass
            os.fchmod(descriptor, stat.S_IMODE(existing.st_mode))
        view = memoryview(content)
        while view:
            view = view[os.write(descriptor, view):]
        os.fsync(descriptor)
        os.close(descriptor)
        descriptor = -1
        os.rename(temporary, target)
    except BaseException:
        if descriptor >= 0:
            os.close(descriptor)
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    _sync_folder(target.parent)


def open_regular(path: PathLike):
    """A binary reader of `path`, refused (OSError) unless it is a regular file."""
    # O_NONBLOCK: a FIFO without a writer would otherwise be waited for forever.
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    try:
        mode = os.fstat(descriptor).st_mode
        if stat.S_ISDIR(mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), str(path))
        if not stat.S_ISREG(mode):
            raise OSError(f"Could not read {path}: {_not_regular_reason(mode)}")
        os.set_blocking(descriptor, True)
        return os.fdopen(descriptor, "rb")
    except BaseException:
        os.close(descriptor)
        raise


def text_lines(path: PathLike) -> Iterator[str]:
    """The lines of a regular file, ended by CR LF, CR or LF, as 8-bit text.

    Raises LineTooLong on a line longer than MAX_LINE_LENGTH, having held
    no more than that of it.
    """
    too_long = f"{path}: a line longer than {MAX_LINE_LENGTH} characters"
    with open_regular(path) as raw:
        parts, length = [], 0  # the pieces of a line that runs on into the next chunk
        skip_line_feed = False
        while True:
            chunk = raw.read(1 << 16)
            if not chunk:
                break
            if skip_line_feed and chunk.startswith(b"\n"):
                chunk = chunk[1:]
            skip_line_feed = chunk.endswith(b"\r")  # its LF may open the next chunk
            pieces = re.split(rb"\r\n|\r|\n", chunk)
            for piece in pieces[:-1]:
                if parts:
                    piece, parts, length = b"".join(parts) + piece, [], 0
                if len(piece) > MAX_LINE_LENGTH:
                    raise LineTooLong(too_long)
                yield piece.decode("latin-1")
            parts.append(pieces[-1])
            length += len(pieces[-1])
            if length > MAX_LINE_LENGTH:
                raise LineTooLong(too_long)
        if length:
            yield b"".join(parts).decode("latin-1")
