# Type stubs of the transkit package.
import os
from typing import Any, Callable, Iterable, Iterator, NamedTuple, Optional, Sequence, Union

import numpy
import numpy.typing

from .errors import TranslationError as TranslationError
from .errors import TranslationWarning as TranslationWarning

_Path = Union[str, os.PathLike[str]]
_Source = Union[_Path, bytes, bytearray, memoryview, Any, numpy.typing.NDArray[numpy.uint8]]
_Dest = Union[None, _Path, Any]
_Setting = Union[bool, int, str, tuple[int, int, int], tuple[int, int, int, int]]
_Pixels = numpy.typing.NDArray[numpy.uint8]

limits: dict[str, Optional[int]]

class Format:
    type: str
    group: str
    mime: str
    name: str
    quality: float
    capability: float

class Translator:
    id: int
    addon: str
    name: str
    info: str
    version: int
    path: str
    inputs: tuple[Format, ...]
    outputs: tuple[Format, ...]

class Info:
    type: str
    group: str
    name: str
    mime: str
    addon: str
    quality: float
    capability: float
    details: dict[str, Any]
    width: Optional[int]
    height: Optional[int]
    frames: Optional[int]
    colors: Optional[int]
    transparent: Optional[bool]
    interlaced: Optional[bool]
    loop: Optional[int]
    duration_ms: Optional[int]
    chars_per_pixel: Optional[int]
    color_type: Optional[str]
    bit_depth: Optional[int]
    unknown_color: Optional[str]
    components: Optional[int]
    subsampling: Optional[str]
    progressive: Optional[bool]
    orientation: Optional[int]

class Frame(NamedTuple):
    pixels: _Pixels
    delay: int
    disposal: Optional[int]
    position: tuple[int, int]

class ConvertResult:
    input: str
    output: str
    status: int
    status_name: str
    message: str
    bytes_out: int
    skipped: bool
    @property
    def ok(self) -> bool: ...

class ConvertReport:
    results: list[ConvertResult]
    @property
    def converted(self) -> int: ...
    @property
    def skipped(self) -> int: ...
    @property
    def failed(self) -> list[ConvertResult]: ...
    def __iter__(self) -> Iterator[ConvertResult]: ...
    def __len__(self) -> int: ...

class Roster:
    def __init__(self, addons: Optional[Sequence[_Path]] = ..., *, sandboxed: bool = ...) -> None: ...
    def translators(self) -> list[Translator]: ...
    def settings(self) -> list[dict[str, Any]]: ...
    def identify(self, src: _Source, *, max_pixels: Optional[int] = ...,
                 max_frames: Optional[int] = ..., max_output: Optional[int] = ...,
                 max_input: Optional[int] = ...) -> Info: ...
    def translate(self, src: _Source, to: str, dest: _Dest = ...,
                  **settings: _Setting) -> Optional[bytes]: ...
    def read(self, src: _Source, *, max_pixels: Optional[int] = ...,
             max_frames: Optional[int] = ..., max_output: Optional[int] = ...,
             max_input: Optional[int] = ...) -> _Pixels: ...
    def write(self, array: _Pixels, dest: _Dest = ..., to: str = ...,
              **settings: _Setting) -> Optional[bytes]: ...
    def frames(self, src: _Source, composed: bool = ..., *, max_pixels: Optional[int] = ...,
               max_frames: Optional[int] = ..., max_output: Optional[int] = ...,
               max_input: Optional[int] = ...) -> Iterator[Frame]: ...
    def animate(self, frames: Iterable[Union[_Pixels, tuple[_Pixels, int], Frame]],
                dest: _Dest = ..., to: str = ..., *, delay: int = ..., loop: Optional[int] = ...,
                **settings: _Setting) -> Optional[bytes]: ...
    def convert(self, inputs: Union[_Path, Iterable[_Path]], to: str,
                out_dir: Optional[_Path] = ..., *, jobs: Optional[int] = ...,
                recursive: bool = ...,
                progress: Optional[Callable[[ConvertResult, int, int], Any]] = ...,
                skip_existing: bool = ..., fail_fast: bool = ..., sync: bool = ...,
                **settings: _Setting) -> ConvertReport: ...

def default_roster() -> Roster: ...
def identify(src: _Source, **limits: Optional[int]) -> Info: ...
def translate(src: _Source, to: str, dest: _Dest = ..., **settings: _Setting) -> Optional[bytes]: ...
def read(src: _Source, **limits: Optional[int]) -> _Pixels: ...
def write(array: _Pixels, dest: _Dest = ..., to: str = ...,
          **settings: _Setting) -> Optional[bytes]: ...
def frames(src: _Source, composed: bool = ..., **limits: Optional[int]) -> Iterator[Frame]: ...
def animate(frames: Iterable[Union[_Pixels, tuple[_Pixels, int], Frame]], dest: _Dest = ...,
            to: str = ..., *, delay: int = ..., loop: Optional[int] = ...,
            **settings: _Setting) -> Optional[bytes]: ...
def convert(inputs: Union[_Path, Iterable[_Path]], to: str, out_dir: Optional[_Path] = ..., *,
            jobs: Optional[int] = ..., recursive: bool = ...,
            progress: Optional[Callable[[ConvertResult, int, int], Any]] = ...,
            skip_existing: bool = ..., fail_fast: bool = ..., sync: bool = ...,
            **settings: _Setting) -> ConvertReport: ...
