"""mirl.sweep against mirl-sim sweep: the same table, row for row and byte for byte."""

import math

import numpy
import pandas
import pytest

import mirl
from conftest import EXAMPLES, bits, csv_columns, field_value, mirl_sim

WAGE_SHOCK = str(EXAMPLES / "wage-shock.toml")

# Each sweep twice: as mirl-sim sweep's options (on two threads) and as mirl.sweep's arguments
# (on one), so the table is also the same whatever the threads.
SWEEPS = [
    pytest.param(["--vary", "SgainVm=10,20,40", "--vary", "SrefVm=300:900:300", "--measure",
                  "final:Vm,mean:P,settle:Vm,amplitude:Vm", "--ticks", "20000", "--window", "2"],
                 {"vary": {"SgainVm": [10, 20, 40], "SrefVm": "300:900:300"},
                  "measures": ["final:Vm", "mean:P", "settle:Vm", "amplitude:Vm"],
                  "ticks": 20000, "window": 2}, id="two parameters, settles that never happen"),
    pytest.param(["--scenario", WAGE_SHOCK, "--vary", "Rw=200:1000:400", "--measure",
                  "final:Rw,settle:Rw,min:Rm,max:Hw", "--ticks", "8000"],
                 {"scenario": WAGE_SHOCK, "vary": {"Rw": numpy.array([200.0, 600.0, 1000.0])},
                  "measures": ["final:Rw", "settle:Rw", "min:Rm", "max:Hw"], "ticks": 8000},
                 id="a variable over a scenario file"),
    pytest.param(["--vary", "P=0.5:1.5:0.25", "--control", "SgainVm=5", "--change",
                  "100:SrefVm=400", "--set", "Rk=100", "--measure", "final:P,mean:Vm",
                  "--ticks", "2000"],
                 {"vary": {"P": "0.5:1.5:0.25"}, "controls": {"SgainVm": "5"},
                  "changes": [(100, "SrefVm", "400")], "start": {"Rk": 100},
                  "measures": ["final:P", "mean:Vm"], "ticks": 2000},
                 id="decimal range with controls, changes and start values"),
    pytest.param(["--measure", "final:Vm", "--ticks", "500"],
                 {"vary": {}, "measures": ["final:Vm"], "ticks": 500}, id="one run"),
]


@pytest.mark.parametrize("options, arguments", SWEEPS)
def test_sweep_gives_the_table_of_mirl_sim_sweep(options, arguments):
    expected = mirl_sim("sweep", "--jobs", "2", *options)
    assert mirl.sweep_csv(jobs=1, **arguments) == expected

    table = mirl.sweep(jobs=1, **arguments)
    assert isinstance(table, pandas.DataFrame)
    fields = csv_columns(expected)
    assert list(table.columns) == list(fields)
    for name, column in fields.items():
        assert [bits(field_value(f)) for f in column] == [bits(v) for v in table[name]], name


def test_the_readme_sweep_prints_its_numbers():
    # The example the README shows, its numbers as printed there.
    table = mirl.sweep(vary={"SgainVm": [10, 20]},
                       measures=["final:Vm", "mean:Vm", "settle:Vm"], ticks=30000)
    assert table.to_dict("list") == {
        "SgainVm": [10.0, 20.0],
        "final:Vm": [483.3333333333504, 491.66666666668493],
        "mean:Vm": [483.33333333333564, 491.6666666666822],
        "settle:Vm": [9.881999999999962, 13.87299999999775],
    }


BAD_SWEEPS = [
    ({"vary": {"Sw": [100]}}, ValueError,
     "Sw is not read at start, so its text changes nothing (vary the variable w instead)"),
    ({"vary": {"Foo": [1]}}, ValueError, "unknown control or variable 'Foo' in vary"),
    ({"vary": {"sgainvm": [1]}}, ValueError,
     "unknown control or variable 'sgainvm' in vary; did you mean 'SgainVm'?"),
    ({"vary": {"SgainVm": [0.5, 1]}}, ValueError,
     "control SgainVm takes whole numbers from 1 to 100, not 0.5"),
    ({"vary": {"P": [1, 0]}}, ValueError,
     "P must be positive (the model divides by it), not 0 in vary['P']"),
    ({"vary": {"dt": "-1:1:1"}}, ValueError, "dt must be positive"),
    ({"vary": {"SgainVm": [1, 2, 1]}}, ValueError, "value 1 listed twice in vary['SgainVm']"),
    ({"vary": {"SgainVm": "1:5"}}, ValueError, "expected \"FROM:TO:STEP\" or a list of numbers"),
    ({"vary": {"SgainVm": "5:1:1"}}, ValueError, "in vary['SgainVm']"),
    ({"vary": {"SgainVm": []}}, ValueError, "vary['SgainVm'] has no value"),
    ({"vary": {"SgainVm": 5}}, TypeError, "vary['SgainVm'] must be \"FROM:TO:STEP\""),
    ({"vary": {"SgainVm": ["5"]}}, TypeError, "the values in vary['SgainVm'] must be numbers"),
    ({"vary": {"Rw": [math.nan]}}, ValueError, "must be finite numbers, not nan"),
    ({"vary": [("SgainVm", [1])]}, TypeError, "vary must be a dict"),
    ({"vary": {"Rm": "1:4000:1", "Rw": "1:4000:1"}}, ValueError,
     "vary gives more than the 10000000 runs a sweep may have"),
    ({"measures": []}, ValueError, "nothing to measure"),
    ({"measures": "final:Vm"}, TypeError, "measures must be a list"),
    ({"measures": ["final"]}, ValueError, "expected KIND:VAR in measures[0], not 'final'"),
    ({"measures": ["avg:Vm"]}, ValueError, "unknown measure 'avg' (final, mean, min, max"),
    ({"measures": ["setle:Vm"]}, ValueError, "in measures[0]; did you mean 'settle'?"),
    ({"measures": ["final:vw"]}, ValueError,
     "unknown variable 'vw' in measures[0]; did you mean 'Vw'?"),
    ({"measures": ["final:Vx"]}, ValueError, "unknown variable 'Vx' in measures[0]"),
    ({"measures": ["final:Vm", "final:Vm"]}, ValueError,
     "measure 'final:Vm' listed twice in measures[1]"),
    ({"ticks": 0}, ValueError, "ticks must be at least 1, not 0"),
    ({"ticks": 100_000_001, "measures": ["settle:Vm"]}, ValueError,
     "100000001 ticks x 1 variable x 1 run at a time is more than the 100000000 ticks"),
    ({"jobs": 0}, ValueError, "jobs must be from 1 to 1024, not 0"),
    ({"jobs": 2.0}, TypeError, "jobs must be an int, not float"),
    ({"window": 0}, ValueError, "window must be a number of days above 0, not 0"),
    ({"window": "1"}, TypeError, "window must be a number of days, not str"),
    ({"start": {"dt": 0}}, ValueError, "dt must be positive (the model divides by it), not 0"),
    ({"changes": [(11, "SrefVm", "5")]}, ValueError, "tick 11 outside 1..10 in changes[0]"),
    ({"shards": 2}, ValueError, "shards spreads a sweep over a Dask client: give client too"),
]


@pytest.mark.parametrize("arguments, error, message", BAD_SWEEPS)
def test_bad_arguments_raise_one_clear_error(arguments, error, message):
    given = {"vary": {"SgainVm": [10]}, "measures": ["final:Vm"], "ticks": 10, **arguments}
    with pytest.raises(error) as raised:
        mirl.sweep(**given)
    assert message in str(raised.value)
