"""The translation kit from Python.

Images are read, written and translated by the kit's add-ons (Wicket GIF,
Sorrel XPM, Bramble PNG and APNG, Willow WebP, Juniper JPEG) through the
roster of libtranslation, as the ``transkit`` command line runs them: the
same bytes, the same checks of settings, the same words for a failure.

    >>> import transkit
    >>> pixels = transkit.read("photo.png")            # H x W x 4 uint8 RGBA
    >>> transkit.write(pixels, "photo.gif", palette="best", dither=True)
    >>> transkit.Roster().identify("photo.gif").frames
    1

Every call releases the interpreter's lock while the add-ons work, so
threads translate in parallel. A failure raises TranslationError (an
OSError) naming the file and the status.
"""

from __future__ import annotations

import os
import threading
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from typing import Any, Callable, Iterable, Iterator, NamedTuple, Optional, Sequence, Union

from . import _transkit
from .errors import TranslationError, TranslationWarning, make_error

__all__ = [
    "Roster", "Info", "Translator", "Format", "Frame", "ConvertResult", "ConvertReport",
    "TranslationError", "TranslationWarning", "read", "write", "translate", "identify",
    "frames", "animate", "convert", "limits", "default_roster",
]

# The limits of every call that names none (0: no limit; None: the kit's
# default, or TRANSKIT_MAX_PIXELS and its kin from the environment).
limits: dict[str, Optional[int]] = {
    "max_pixels": None, "max_frames": None, "max_output": None, "max_input": None,
}
# "threads": the most threads an add-on may use in one call (None: the
# cores for a call that runs alone, as one transkit translate; one for a
# call beside others, as each file of transkit convert).
_LIMIT_NAMES = tuple(limits) + ("threads",)


@dataclass(frozen=True)
class Format:
    """One row of an add-on's format table."""
    type: str
    group: str
    mime: str
    name: str
    quality: float
    capability: float


@dataclass(frozen=True)
class Translator:
    """A loaded add-on: its file stem, published name, version and formats."""
    id: int
    addon: str
    name: str
    info: str
    version: int
    path: str
    inputs: tuple[Format, ...]
    outputs: tuple[Format, ...]


@dataclass(frozen=True)
class Info:
    """What identify tells of a file: the best add-on's reading and the details it gave.

    The details (``width``, ``height``, ``frames``, ``colors``, ``transparent``,
    ``interlaced``, ``loop``, ``duration_ms``, ``chars_per_pixel``, ``color_type``,
    ``bit_depth``, ``components``, ``subsampling``, ``progressive``,
    ``orientation``) are those ``transkit identify --json`` prints; one the
    add-on did not tell is None.
    """
    type: str
    group: str
    name: str
    mime: str
    addon: str
    quality: float
    capability: float
    details: dict[str, Any] = field(default_factory=dict)

    def __getattr__(self, key: str) -> Any:
        if key.startswith("_"):
            raise AttributeError(key)
        if key in _DETAIL_NAMES:
            return self.details.get(key)
        raise AttributeError(f"Info has no attribute {key!r}")


_DETAIL_NAMES = frozenset((
    "width", "height", "frames", "colors", "transparent", "interlaced", "loop", "duration_ms",
    "chars_per_pixel", "color_type", "bit_depth", "unknown_color", "components", "subsampling",
    "progressive", "orientation"))


class Frame(NamedTuple):
    """A frame of an animation: H x W x 4 RGBA pixels, its delay in ms, its
    disposal (None where the add-on told none) and its position (left, top)."""
    pixels: Any
    delay: int
    disposal: Optional[int]
    position: tuple[int, int]


def _limits(given: dict[str, Any]) -> dict[str, Any]:
    merged: dict[str, Any] = dict(limits)
    for key in _LIMIT_NAMES:
        if key in given:
            merged[key] = given.pop(key)
    return merged


def _setting_text(key: str, value: Any) -> str:
    if isinstance(value, bool):
        return f"{key}={'true' if value else 'false'}"
    if isinstance(value, int):
        return f"{key}={value}"
    if isinstance(value, str):
        return f"{key}={value}"
    if isinstance(value, (tuple, list)) and len(value) in (3, 4) and all(
            isinstance(v, int) and not isinstance(v, bool) for v in value):
        return f"{key}={','.join(str(v) for v in value)}"
    raise TypeError(f"setting {key!r} takes a bool, an int, a name or an (R, G, B[, A]) colour, "
                    f"not {type(value).__name__}")


def _settings(settings: dict[str, Any]) -> list[str]:
    return [_setting_text(key, value) for key, value in settings.items()]


def _read_stream(stream: Any, name: str, given: dict[str, Any]) -> bytes:
    """A binary file object's bytes, at most max_input of them (as the
    command line holds a stream it reads)."""
    cap = given.get("max_input")
    if cap is None:
        cap = int(os.environ.get("TRANSKIT_MAX_INPUT") or 0) or _transkit.DEFAULT_MAX_INPUT
    chunks, held = [], 0
    while True:
        chunk = stream.read(1 << 20 if cap == 0 else min(1 << 20, cap + 1 - held))
        if not chunk:
            return b"".join(chunks)
        if not isinstance(chunk, (bytes, bytearray, memoryview)):
            raise TypeError("a file source must be opened in binary mode ('rb')")
        chunks.append(bytes(chunk))
        held += len(chunk)
        if cap and held > cap:
            status = _transkit.B_LIMIT_REACHED
            raise make_error(f"{name}: the input is larger than max_input allows ({cap} bytes): "
                             + _transkit.describe_status(status), status,
                             _transkit.status_name(status), name)


def _source(src: Any, given: dict[str, Any]) -> tuple[Any, str]:
    """The source as the extension takes it (a path or a buffer) and its name."""
    if isinstance(src, (str, os.PathLike, bytes, bytearray, memoryview)):
        return src, ""
    if hasattr(src, "read"):
        name = getattr(src, "name", None)
        name = name if isinstance(name, str) else "<file>"
        return _read_stream(src, name, given), name
    if hasattr(src, "__array_interface__") or hasattr(src, "__array__"):
        import numpy
        return _transkit.bits_of_array(numpy.asarray(src)), "<array>"
    raise TypeError("a source is a path, bytes, a binary file or a numpy array, not "
                    + type(src).__name__)


def _destination(dest: Any) -> tuple[Optional[str], Any]:
    """The file name to write (or None for bytes) and a file object to write the bytes to."""
    if dest is None:
        return None, None
    if isinstance(dest, (str, os.PathLike)):
        path = os.fspath(dest)
        if not isinstance(path, str):
            raise TypeError("a destination must be a str path, not bytes")
        return path, None
    if hasattr(dest, "write"):
        return None, dest
    raise TypeError("a destination is None, a path or a binary file, not " + type(dest).__name__)


class Roster:
    """A set of loaded add-ons.

    ``Roster()`` loads those the command line loads (TRANSKIT_ADDONS, else
    the add-ons installed beside libtranslation); ``Roster(["Wicket",
    "/path/to/Other.so"])`` those named, by stem, published name or path.
    ``sandboxed=True`` runs the add-ons in worker processes, as
    ``transkit --sandbox`` does. One roster may be used by many threads.
    """

    def __init__(self, addons: Optional[Sequence[Union[str, os.PathLike]]] = None, *,
                 sandboxed: bool = False):
        names = None if addons is None else [os.fspath(a) for a in addons]
        self._roster = _transkit.Roster(names, sandboxed)

    def translators(self) -> list[Translator]:
        """The loaded add-ons in load order."""
        result = []
        for entry in self._roster.translators():
            formats = {k: tuple(Format(**f) for f in entry[k]) for k in ("inputs", "outputs")}
            result.append(Translator(entry["id"], entry["addon"], entry["name"], entry["info"],
                                     entry["version"], entry["path"], formats["inputs"],
                                     formats["outputs"]))
        return result

    def settings(self) -> list[dict[str, Any]]:
        """The settings the add-ons describe: addon, key, type, names, range, default, help."""
        return self._roster.settings()

    def identify(self, src: Any, **limit_args: Any) -> Info:
        """What the best add-on makes of src (a path, bytes, a binary file)."""
        import json
        given = _limits(limit_args)
        if limit_args:
            raise TypeError(f"identify() got an unexpected keyword {next(iter(limit_args))!r}")
        data, name = _source(src, given)
        found = self._roster.identify(data, name, given)
        details = json.loads(found.pop("details") or "{}")
        return Info(details=details, **found)

    def translate(self, src: Any, to: str, dest: Any = None, **settings: Any) -> Optional[bytes]:
        """src translated into the type to ("gif", "png", "webp", "jpeg", "xpm",
        "apng", "bits", "kmed" or a four-character code).

        Returns the bytes when dest is None; else writes dest (a path,
        atomically: a failure leaves an existing file as it was and makes no
        new one; or a binary file object). Settings are the add-ons' own
        (``palette="best"``, ``dither=True``, ``quality=90``), checked as
        ``transkit --set`` checks them; ``max_pixels``, ``max_frames``,
        ``max_output`` and ``max_input`` are limits; ``threads`` the most
        threads the add-on may use (default: the cores when this is the only
        call running, else one).
        """
        given = _limits(settings)
        path, stream = _destination(dest)
        data, name = _source(src, given)
        out = self._roster.translate(data, name, to, path, _settings(settings), given)
        if stream is not None:
            stream.write(out)
            return None
        return out

    def read(self, src: Any, **limit_args: Any):
        """src as an H x W x 4 uint8 RGBA array (the add-on's bitmap, not copied)."""
        given = _limits(limit_args)
        if limit_args:
            raise TypeError(f"read() got an unexpected keyword {next(iter(limit_args))!r}")
        data, name = _source(src, given)
        return self._roster.read(data, name, given)

    def write(self, array: Any, dest: Any = None, to: str = "gif", **settings: Any) -> Optional[bytes]:
        """An H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA) uint8 array
        written as to; returns the bytes when dest is None."""
        import numpy
        if not isinstance(array, numpy.ndarray):
            raise TypeError("write() takes a numpy array of uint8, not " + type(array).__name__)
        bits = _transkit.bits_of_array(array)
        given = _limits(settings)
        path, stream = _destination(dest)
        out = self._roster.translate(bits, "<array>", to, path, _settings(settings), given)
        if stream is not None:
            stream.write(out)
            return None
        return out

    def frames(self, src: Any, composed: bool = True, **limit_args: Any) -> Iterator[Frame]:
        """The frames of src one at a time: with composed each the whole
        canvas as a viewer shows it, else the frame's own rectangle. A still
        image is one frame."""
        given = _limits(limit_args)
        if limit_args:
            raise TypeError(f"frames() got an unexpected keyword {next(iter(limit_args))!r}")
        data, name = _source(src, given)
        try:
            reader = _transkit.FrameReader(self._roster, data, name, composed, given)
        except TranslationError as error:
            if error.status_name != "B_NO_TRANSLATOR":
                raise
            # No add-on reads it as an animation: a still picture.
            pixels = self._roster.read(data, name, given)
            return iter([Frame(pixels, 0, None, (0, 0))])
        return (Frame(*frame) for frame in reader)

    def animate(self, frames: Iterable[Any], dest: Any = None, to: str = "gif", *,
                delay: int = 100, loop: Optional[int] = 0, **settings: Any) -> Optional[bytes]:
        """The frames (arrays, or (array, delay ms) pairs, or Frames) as an
        animation: each shown for its delay (else delay ms), played loop
        more times (0 forever, None once). The palette is "best" unless set."""
        given = _limits(settings)
        path, stream = _destination(dest)
        listed = []
        for frame in frames:
            if isinstance(frame, tuple) and len(frame) >= 2 and not hasattr(frame, "shape"):
                listed.append((frame[0], int(frame[1])))
            else:
                listed.append((frame, int(delay)))
        out = _transkit.animate(self._roster, listed, path, to, _settings(settings), loop, given)
        if stream is not None:
            stream.write(out)
            return None
        return out

    def convert(self, inputs: Union[str, os.PathLike, Iterable[Union[str, os.PathLike]]],
                to: str, out_dir: Union[str, os.PathLike, None] = None, *,
                jobs: Optional[int] = None, recursive: bool = False,
                progress: Optional[Callable[["ConvertResult", int, int], Any]] = None,
                skip_existing: bool = False, fail_fast: bool = False, sync: bool = True,
                **settings: Any) -> "ConvertReport":
        """Translates files and directories into to, as ``transkit convert``
        names and writes the outputs (out_dir mirroring the inputs' relative
        paths, or beside each input when None), on jobs threads (default:
        the cores), each translation on one thread.

        progress(result, done, total) is called in the calling thread as
        each file finishes. Outputs that would clash raise ValueError before
        anything is written. A file's failure is in its result, not raised.
        skip_existing passes over an input whose output exists, is not empty
        and not older; fail_fast hands out no more files after a failure
        (those left have the status B_CANCELED); sync=False does not flush
        each output to the device before its rename (--no-sync).
        """
        given = _limits(settings)
        if given.get("threads") is None:
            given["threads"] = 1
        texts = _settings(settings)
        names = [os.fspath(inputs)] if isinstance(inputs, (str, os.PathLike)) else [
            os.fspath(name) for name in inputs]
        plan, clashes = _transkit.plan_convert(names, "" if out_dir is None else os.fspath(out_dir),
                                               to, recursive)
        if clashes:
            raise ValueError("outputs would collide; nothing was written: " + "; ".join(clashes))
        made_dirs: set[str] = set()
        lock = threading.Lock()

        failed = threading.Event()

        def one(entry) -> ConvertResult:
            source, output, list_status, list_message = entry
            if list_status != 0:
                failed.set()
                return ConvertResult(source, output, list_status, _status_name(list_status),
                                     list_message, 0)
            if fail_fast and failed.is_set():
                status = _CANCELED
                return ConvertResult(source, output, status, _status_name(status),
                                     f"{source}: not converted after an earlier failure", 0)
            if skip_existing and _up_to_date(source, output):
                return ConvertResult(source, output, 0, "B_OK", "", os.path.getsize(output),
                                     skipped=True)
            try:
                folder = os.path.dirname(output)
                if folder:
                    # Made under the lock: a thread that finds the folder
                    # named must also find it made.
                    with lock:
                        if folder not in made_dirs:
                            os.makedirs(folder, exist_ok=True)
                            made_dirs.add(folder)
                self._roster.translate(source, "", to, output, texts, given, bool(sync))
                return ConvertResult(source, output, 0, "B_OK", "", os.path.getsize(output))
            except TranslationError as error:
                failed.set()
                return ConvertResult(source, output, error.status, error.status_name,
                                     error.message, 0)
            except OSError as error:
                failed.set()
                return ConvertResult(source, output, -1, "B_ERROR",
                                     f"{output}: {error.strerror or error}", 0)

        results: list[ConvertResult] = []
        workers = jobs if jobs is not None else (os.cpu_count() or 1)
        if workers < 1:
            raise ValueError(f"jobs must be 1 or more, not {workers}")
        with ThreadPoolExecutor(max_workers=workers) as pool:
            for result in pool.map(one, plan):
                results.append(result)
                if progress is not None:
                    progress(result, len(results), len(plan))
        return ConvertReport(results)


def _status_name(status: int) -> str:
    return _transkit.status_name(status)


_CANCELED = _transkit.B_CANCELED


def _up_to_date(source: str, output: str) -> bool:
    """An output not older than its input, and not empty (as --skip-existing)."""
    try:
        out = os.stat(output)
        return out.st_size > 0 and out.st_mtime_ns >= os.stat(source).st_mtime_ns
    except OSError:
        return False


@dataclass(frozen=True)
class ConvertResult:
    """One file of a convert: its input, output, status and the words of a failure."""
    input: str
    output: str
    status: int
    status_name: str
    message: str
    bytes_out: int
    skipped: bool = False  # passed over by skip_existing

    @property
    def ok(self) -> bool:
        return self.status == 0


@dataclass(frozen=True)
class ConvertReport:
    """The results of a convert in the inputs' order."""
    results: list[ConvertResult]

    @property
    def converted(self) -> int:
        return sum(1 for r in self.results if r.ok and not r.skipped)

    @property
    def skipped(self) -> int:
        return sum(1 for r in self.results if r.skipped)

    @property
    def failed(self) -> list[ConvertResult]:
        return [r for r in self.results if not r.ok]

    def __iter__(self) -> Iterator[ConvertResult]:
        return iter(self.results)

    def __len__(self) -> int:
        return len(self.results)


_default: Optional[Roster] = None
_default_lock = threading.Lock()


def default_roster() -> Roster:
    """The roster the module's functions use: the command line's add-ons, loaded once."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Roster()
        return _default


def identify(src: Any, **limit_args: Any) -> Info:
    """default_roster().identify(src)."""
    return default_roster().identify(src, **limit_args)


def translate(src: Any, to: str, dest: Any = None, **settings: Any) -> Optional[bytes]:
    """default_roster().translate(src, to, dest, **settings)."""
    return default_roster().translate(src, to, dest, **settings)


def read(src: Any, **limit_args: Any):
    """src (a path, bytes, a binary file) as an H x W x 4 uint8 RGBA array."""
    return default_roster().read(src, **limit_args)


def write(array: Any, dest: Any = None, to: str = "gif", **settings: Any) -> Optional[bytes]:
    """An RGBA, RGB or grey uint8 array written as to (to dest, or returned as bytes)."""
    return default_roster().write(array, dest, to, **settings)


def frames(src: Any, composed: bool = True, **limit_args: Any) -> Iterator[Frame]:
    """The frames of an animation one at a time (see Roster.frames)."""
    return default_roster().frames(src, composed, **limit_args)


def animate(frames: Iterable[Any], dest: Any = None, to: str = "gif", *, delay: int = 100,
            loop: Optional[int] = 0, **settings: Any) -> Optional[bytes]:
    """Frames made into an animation (see Roster.animate)."""
    return default_roster().animate(frames, dest, to, delay=delay, loop=loop, **settings)


def convert(inputs: Any, to: str, out_dir: Any = None, *, jobs: Optional[int] = None,
            recursive: bool = False, progress: Optional[Callable[..., Any]] = None,
            skip_existing: bool = False, fail_fast: bool = False, sync: bool = True,
            **settings: Any) -> ConvertReport:
    """Files and directories translated on many threads (see Roster.convert)."""
    return default_roster().convert(inputs, to, out_dir, jobs=jobs, recursive=recursive,
                                    progress=progress, skip_existing=skip_existing,
                                    fail_fast=fail_fast, sync=sync, **settings)
