"""The Mirl market from Python: the very runs, scenario files and sweeps of ``mirl-sim``.

Every number is the one ``mirl-sim`` prints for the same setup: the module wraps the same C++
libraries (the model, the scenario files, the sweeps), fills NumPy arrays in C++ and lets go of
the interpreter lock while the market runs.

>>> import mirl
>>> columns = mirl.run(ticks=2000, every=500, vars=["Vm", "P"])
>>> list(columns)
['tick', 'days', 'Vm', 'P']
>>> frame = mirl.run_frame("examples/wage-shock.toml")            # doctest: +SKIP
>>> table = mirl.sweep(vary={"SgainVm": [10, 20]}, measures=["final:Vm"], ticks=30000)  # doctest: +SKIP
"""

from __future__ import annotations

import os
from dataclasses import dataclass, field

from . import _core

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


class ScenarioError(ValueError):
    """A scenario file that cannot be read, and where: ``FILE:LINE:COLUMN: what is wrong``.

    ``line`` and ``column`` are 1-based, and 0 when the error is about the file as a whole (one
    that cannot be read, say).
    """

    def __init__(self, file: str, line: int, column: int, message: str) -> None:
        self.file = file
        self.line = line
        self.column = column
        self.message = message
        if line > 0:
            place = f"{file}:{line}:{column}" if column > 0 else f"{file}:{line}"
        else:
            place = file
        super().__init__(f"{place}: {message}")

    def __reduce__(self):
        return (type(self), (self.file, self.line, self.column, self.message))


@dataclass
class Change:
    """A control's text changing just before tick ``tick`` (1-based), as if typed.

    ``by`` names who made it, as a recording of a class writes it (``"Ana (plant)"``: 1 to 100
    characters), or is ``None``; runs ignore it.
    """

    tick: int
    control: str
    text: str
    by: str | None = None


@dataclass
class End:
    """How a recorded run ended: the ticks run and every model variable's value then."""

    ticks: int
    values: dict[str, float]


@dataclass
class Scenario:
    """A scenario file's fields as Python objects.

    ``controls`` maps a control's name to the text it holds at start; ``start`` a variable's
    name to the number it is set to before the first tick; ``changes`` lists the control
    changes in tick order; ``ticks``, ``every`` and ``vars`` are its ``[run]`` table, and
    ``end`` the ``[end]`` of a recording. ``None`` leaves a field out.
    """

    title: str | None = None
    description: str | None = None
    controls: dict[str, str] = field(default_factory=dict)
    start: dict[str, float] = field(default_factory=dict)
    changes: list[Change] = field(default_factory=list)
    ticks: int | None = None
    every: int | None = None
    vars: list[str] | None = None
    end: End | None = None

    @classmethod
    def read(cls, path: str | os.PathLike[str]) -> Scenario:
        """Reads a scenario file; raises ScenarioError with its file, line and column."""
        fields, error = _core.read_scenario(os.fspath(path))
        return cls._of(fields, error)

    @classmethod
    def parse(cls, text: str, name: str = "<text>") -> Scenario:
        """Reads a scenario from the TOML text of a file; ``name`` names it in an error."""
        fields, error = _core.parse_scenario(text, name)
        return cls._of(fields, error)

    def text(self) -> str:
        """The scenario as the TOML text of a file, as ``mirl-sim --save-scenario`` writes it.

        Raises ValueError or TypeError naming a field that no file could hold.
        """
        return _core.format_scenario(self)

    def write(self, path: str | os.PathLike[str]) -> None:
        """Writes the scenario to a file, replacing it whole or not at all.

        The text is made and checked first (ValueError or TypeError naming a field no file
        could hold), then written as the programs write their files: a symbolic link is
        followed, an existing file keeps its permissions, and a failure (OSError, "cannot
        write 'PATH': reason") leaves an existing file as it was.
        """
        _core.write_scenario(self, os.fspath(path))

    @classmethod
    def _of(cls, fields, error) -> Scenario:
        if error is not None:
            raise ScenarioError(*error)
        fields["changes"] = [Change(*change) for change in fields["changes"]]
        if fields["end"] is not None:
            fields["end"] = End(*fields["end"])
        return cls(**fields)


def _scenario_of(scenario):
    if scenario is None or isinstance(scenario, Scenario):
        return scenario
    if isinstance(scenario, (str, os.PathLike)):
        # The file's name: read by the compiled part, which keeps the places of its parts for the
        # errors found once it meets the other arguments.
        return os.fspath(scenario)
    raise TypeError(
        "scenario must be a file name, a mirl.Scenario or None, not "
        + type(scenario).__name__
    )


def run(
    scenario=None,
    *,
    controls={},
    start={},
    changes=[],
    ticks=None,
    every=None,
    vars=None,
):
    """Runs the market as ``mirl-sim`` runs the same setup and returns its rows as columns.

    ``scenario`` is a scenario file's name, a :class:`Scenario` or ``None``; the other
    arguments add to it as ``mirl-sim``'s options add to ``--scenario``: ``controls``
    ({name: text}, as ``--control``) and ``start`` ({name: number}, as ``--set``) override the
    file's entries of the same name, ``changes`` ([(tick, control, text)] or :class:`Change`,
    as ``--change``) merge with the file's by tick, the file's first, and ``ticks``,
    ``every`` and ``vars`` override its ``[run]``.

    A row comes after every ``every``-th tick and after the last (``every`` defaults to the
    file's ``[run]``, else 1: every tick). The result is a dict of NumPy arrays, one element
    per row: ``tick`` (int64), ``days``, then each of ``vars`` (default: every model variable,
    or the file's ``[run]`` vars), each value the very double ``mirl-sim`` prints.

    Wrong names or values raise ValueError, wrong types TypeError, a bad scenario file
    ScenarioError. Ctrl+C stops a long run.
    """
    return _core.run(_scenario_of(scenario), controls, start, changes, ticks, every, vars)


def run_frame(
    scenario=None,
    *,
    controls={},
    start={},
    changes=[],
    ticks=None,
    every=None,
    vars=None,
):
    """:func:`run`, its columns as a ``pandas.DataFrame``."""
    import pandas

    return pandas.DataFrame(
        run(
            scenario,
            controls=controls,
            start=start,
            changes=changes,
            ticks=ticks,
            every=every,
            vars=vars,
        ),
        copy=False,
    )


def _shard(plan_arguments, shard, shards, jobs):
    """One shard's measures: what a Dask worker runs (a plain function, so it pickles by name)."""
    return _core.PlannedSweep(*plan_arguments).shard(shard, shards, jobs)


def _sweep_results(vary, measures, ticks, jobs, scenario, controls, start, changes, window,
                   client, shards):
    arguments = (_scenario_of(scenario), controls, start, changes, ticks, vary, measures, window)
    plan = _core.PlannedSweep(*arguments)
    if client is None:
        if shards is not None:
            raise ValueError("shards spreads a sweep over a Dask client: give client too")
        return plan, plan.shard(1, 1, jobs)
    import numpy

    if shards is None:
        threads = sum(client.nthreads().values())
        shards = max(1, min(plan.run_count, 4 * threads))
    if isinstance(shards, bool) or not isinstance(shards, int):
        raise TypeError("shards must be an int, not " + type(shards).__name__)
    if not 1 <= shards <= max(1, plan.run_count):
        raise ValueError(f"shards must be from 1 to {max(1, plan.run_count)}, not {shards}")
    count = shards
    futures = client.map(
        _shard,
        [arguments] * count,
        range(1, count + 1),
        [count] * count,
        [1 if jobs is None else jobs] * count,
        pure=False,
    )
    parts = client.gather(futures)
    return plan, numpy.concatenate(parts, axis=0)


def sweep(
    vary,
    measures,
    ticks=None,
    jobs=None,
    *,
    scenario=None,
    controls={},
    start={},
    changes=[],
    window=None,
    client=None,
    shards=None,
):
    """Runs the market for every combination of the varied parameters: ``mirl-sim sweep``.

    ``vary`` maps a control (its text at start) or a model variable (its start value) to its
    values: a ``"FROM:TO:STEP"`` range worked out in decimal as ``--vary`` does, or a sequence
    of numbers; the first parameter varies slowest. ``measures`` lists ``"KIND:VAR"`` (final,
    mean, min, max, amplitude, settle), ``window`` the days of mean, min, max and amplitude
    (default: the last tenth of each run). Every run starts from ``scenario``, ``controls``,
    ``start``, ``changes`` and ``ticks``, read as :func:`run` reads them.

    Returns a ``pandas.DataFrame``: a column per parameter, then one per measure, a row per
    run in the order ``mirl-sim sweep`` prints them, every number the one it prints (a settle
    that never happens is NaN). ``jobs`` threads share the runs (default: one per core).

    With ``client`` (a ``distributed.Client``) the runs are cut into ``shards`` consecutive
    parts (default: four per thread of the cluster) done by the cluster's workers, each with
    ``jobs`` threads (default 1); the table is the same, byte for byte, as a local sweep's.
    The workers need this module installed.
    """
    import pandas

    plan, results = _sweep_results(vary, measures, ticks, jobs, scenario, controls, start,
                                   changes, window, client, shards)
    return pandas.DataFrame(plan.columns(results), copy=False)


def sweep_csv(
    vary,
    measures,
    ticks=None,
    jobs=None,
    *,
    scenario=None,
    controls={},
    start={},
    changes=[],
    window=None,
    client=None,
    shards=None,
):
    """:func:`sweep`, as the CSV text ``mirl-sim sweep`` prints, byte for byte."""
    plan, results = _sweep_results(vary, measures, ticks, jobs, scenario, controls, start,
                                   changes, window, client, shards)
    return plan.csv(results)


