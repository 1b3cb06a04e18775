"""The exceptions and warnings of transkit."""

from __future__ import annotations

import errno as _errno

# The statuses that are the system's own errors, with their errno.
_ERRNO = {
    "B_NO_MEMORY": _errno.ENOMEM,
    "B_IO_ERROR": _errno.EIO,
    "B_PERMISSION_DENIED": _errno.EACCES,
    "B_INTERRUPTED": _errno.EINTR,
    "B_WOULD_BLOCK": _errno.EAGAIN,
    "B_BUSY": _errno.EBUSY,
    "B_TIMED_OUT": _errno.ETIMEDOUT,
    "B_FILE_ERROR": _errno.EBADF,
    "B_FILE_NOT_FOUND": _errno.ENOENT,
    "B_FILE_EXISTS": _errno.EEXIST,
    "B_ENTRY_NOT_FOUND": _errno.ENOENT,
    "B_NAME_TOO_LONG": _errno.ENAMETOOLONG,
    "B_NOT_A_DIRECTORY": _errno.ENOTDIR,
    "B_DIRECTORY_NOT_EMPTY": _errno.ENOTEMPTY,
    "B_DEVICE_FULL": _errno.ENOSPC,
    "B_READ_ONLY_DEVICE": _errno.EROFS,
    "B_IS_A_DIRECTORY": _errno.EISDIR,
    "B_LINK_LIMIT": _errno.ELOOP,
    "B_NO_MORE_FDS": _errno.EMFILE,
}


class TranslationError(OSError):
    """A translation, identification or add-on load that failed.

    ``status`` is the kit's status code, ``status_name`` its name
    ("B_ILLEGAL_DATA"), ``filename`` the file (or "<bytes>") it is about,
    ``message`` the words the command line prints after "transkit: ".
    ``errno`` is set where the status is one of the system's I/O errors,
    else None; such an error is also an instance of the matching OSError
    subclass (``except FileNotFoundError`` catches a missing input).
    """

    def __init__(self, message: str, status: int, status_name: str, filename: str | None = None):
        code = _ERRNO.get(status_name)
        if code is not None:
            super().__init__(code, message, filename)
        else:
            super().__init__(message)
            self.filename = filename
        self.message = message
        self.status = status
        self.status_name = status_name

    def __str__(self) -> str:
        return self.message

    def __reduce__(self):
        return (type(self), (self.message, self.status, self.status_name, self.filename))


_SUBCLASSES = {
    _errno.ENOENT: FileNotFoundError,
    _errno.EACCES: PermissionError,
    _errno.EISDIR: IsADirectoryError,
    _errno.ENOTDIR: NotADirectoryError,
    _errno.EEXIST: FileExistsError,
    _errno.EINTR: InterruptedError,
    _errno.ETIMEDOUT: TimeoutError,
    _errno.EAGAIN: BlockingIOError,
}
_made: dict[type, type] = {}


def make_error(message: str, status: int, status_name: str, filename: str | None = None):
    """The TranslationError for a status (what the extension raises)."""
    builtin = _SUBCLASSES.get(_ERRNO.get(status_name, -1))
    if builtin is None:
        return TranslationError(message, status, status_name, filename)
    cls = _made.get(builtin)
    if cls is None:
        cls = type(builtin.__name__.replace("Error", "") + "TranslationError",
                   (TranslationError, builtin), {"__module__": __name__})
        _made[builtin] = cls
    return cls(message, status, status_name, filename)


class TranslationWarning(UserWarning):
    """What an add-on read otherwise than written, or an output made of damaged data."""
