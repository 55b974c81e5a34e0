# Type stubs of the mirl package, for editors and type checkers.
import os
from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from typing import Any, Union

import numpy
import numpy.typing
import pandas

__all__ = [
    "Change",
    "End",
    "Scenario",
    "ScenarioError",
    "run",
    "run_frame",
    "sweep",
    "sweep_csv",
]

_Path = Union[str, os.PathLike[str]]
_Number = Union[int, float]
_ChangeLike = Union[Change, tuple[int, str, str], tuple[int, str, str, str | None]]
_Values = Union[str, Sequence[_Number], numpy.typing.NDArray[Any]]

class ScenarioError(ValueError):
    """A scenario file that cannot be read, and where: FILE:LINE:COLUMN: what is wrong."""

    file: str
    line: int
    column: int
    message: str
    def __init__(self, file: str, line: int, column: int, message: str) -> None: ...

@dataclass
class Change:
    """A control's text changing just before tick `tick` (1-based), as if typed; `by` names who
    made it (1 to 100 characters) or is None, and runs ignore it."""

    tick: int
    control: str
    text: str
    by: str | None = ...

@dataclass
class End:
    """How a recorded run ended: the ticks run and every model variable's value then."""

    ticks: int
    values: dict[str, float]

@dataclass
class Scenario:
    """A scenario file's fields as Python objects."""

    title: str | None = ...
    description: str | None = ...
    controls: dict[str, str] = ...
    start: dict[str, float] = ...
    changes: list[Change] = ...
    ticks: int | None = ...
    every: int | None = ...
    vars: list[str] | None = ...
    end: End | None = ...
    @classmethod
    def read(cls, path: _Path) -> Scenario:
        """Reads a scenario file; raises ScenarioError with its file, line and column."""
    @classmethod
    def parse(cls, text: str, name: str = ...) -> Scenario:
        """Reads a scenario from the TOML text of a file."""
    def text(self) -> str:
        """The scenario as the TOML text of a file, as mirl-sim --save-scenario writes it."""
    def write(self, path: _Path) -> None:
        """Writes the scenario to a file, replacing it whole or not at all."""

def run(
    scenario: _Path | Scenario | None = ...,
    *,
    controls: Mapping[str, str] = ...,
    start: Mapping[str, _Number] = ...,
    changes: Sequence[_ChangeLike] = ...,
    ticks: int | None = ...,
    every: int | None = ...,
    vars: Sequence[str] | None = ...,
) -> dict[str, numpy.ndarray]:
    """Runs the market as mirl-sim runs the same setup; its rows as NumPy arrays by column."""

def run_frame(
    scenario: _Path | Scenario | None = ...,
    *,
    controls: Mapping[str, str] = ...,
    start: Mapping[str, _Number] = ...,
    changes: Sequence[_ChangeLike] = ...,
    ticks: int | None = ...,
    every: int | None = ...,
    vars: Sequence[str] | None = ...,
) -> pandas.DataFrame:
    """run(), its columns as a pandas.DataFrame."""

def sweep(
    vary: Mapping[str, _Values],
    measures: Sequence[str],
    ticks: int | None = ...,
    jobs: int | None = ...,
    *,
    scenario: _Path | Scenario | None = ...,
    controls: Mapping[str, str] = ...,
    start: Mapping[str, _Number] = ...,
    changes: Sequence[_ChangeLike] = ...,
    window: _Number | None = ...,
    client: Any | None = ...,
    shards: int | None = ...,
) -> pandas.DataFrame:
    """Runs every combination of the varied parameters: mirl-sim sweep's table."""

def sweep_csv(
    vary: Mapping[str, _Values],
    measures: Sequence[str],
    ticks: int | None = ...,
    jobs: int | None = ...,
    *,
    scenario: _Path | Scenario | None = ...,
    controls: Mapping[str, str] = ...,
    start: Mapping[str, _Number] = ...,
    changes: Sequence[_ChangeLike] = ...,
    window: _Number | None = ...,
    client: Any | None = ...,
    shards: int | None = ...,
) -> str:
    """sweep(), as the CSV text mirl-sim sweep prints, byte for byte."""
