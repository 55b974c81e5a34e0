"""mirl.run against mirl-sim: the same setups give the same rows, bit for bit."""

import math
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import numpy
import pandas
import pytest

import mirl
from conftest import EXAMPLES, bits, csv_columns, mirl_sim

WAGE_SHOCK = str(EXAMPLES / "wage-shock.toml")

# Each setup twice: as mirl-sim's options and as mirl.run's arguments.
SETUPS = [
    pytest.param(["--ticks", "1000", "--every", "100"], {"ticks": 1000, "every": 100},
                 id="every variable"),
    pytest.param(["--ticks", "2", "--every", "1", "--vars", "Vm,P,Rk"],
                 {"ticks": 2, "every": 1, "vars": ["Vm", "P", "Rk"]}, id="first ticks"),
    pytest.param(["--control", "SgainVm=10", "--change", "1000:SrefVm=900", "--ticks", "3000",
                  "--every", "100", "--vars", "Vm,refVm,P,days"],
                 {"controls": {"SgainVm": "10"}, "changes": [(1000, "SrefVm", "900")],
                  "ticks": 3000, "every": 100, "vars": ["Vm", "refVm", "P", "days"]},
                 id="control and change"),
    pytest.param(["--set", "Rm=0.01", "--set", "P=3.5", "--ticks", "1", "--vars",
                  "Rm,YkRatio,YkSet,P"],
                 {"start": {"Rm": 0.01, "P": 3.5}, "ticks": 1, "every": 1,
                  "vars": ["Rm", "YkRatio", "YkSet", "P"]}, id="start values"),
    pytest.param(["--change", "5:SgainRm=250", "--change", "5:SgainRm=abc", "--change",
                  "7:SrefVm=12", "--ticks", "10", "--every", "3", "--vars", "gainRm,refVm,Vm"],
                 {"changes": [mirl.Change(5, "SgainRm", "250"), (5, "SgainRm", "abc"),
                              (7, "SrefVm", "12")],
                  "ticks": 10, "every": 3, "vars": ["gainRm", "refVm", "Vm"]},
                 id="changes at one tick in order, last row off the stride"),
    pytest.param(["--scenario", WAGE_SHOCK, "--every", "250"], {"scenario": WAGE_SHOCK},
                 id="scenario file with its run"),
    pytest.param(["--scenario", WAGE_SHOCK, "--control", "SgainRw=60", "--change",
                  "5001:SrefRw=1500", "--set", "Rw=500", "--ticks", "7001", "--every", "333",
                  "--vars", "Rw,refRw,Hw,Rm"],
                 {"scenario": mirl.Scenario.read(WAGE_SHOCK), "controls": {"SgainRw": "60"},
                  "changes": [(5001, "SrefRw", "1500")], "start": {"Rw": 500},
                  "ticks": 7001, "every": 333, "vars": ["Rw", "refRw", "Hw", "Rm"]},
                 id="scenario object with options, file's change first"),
]


@pytest.mark.parametrize("options, arguments", SETUPS)
def test_run_gives_the_rows_of_mirl_sim(options, arguments):
    expected = csv_columns(mirl_sim(*options))
    columns = mirl.run(**arguments)

    assert list(columns) == list(expected)
    assert columns["tick"].dtype == numpy.int64
    assert [int(tick) for tick in expected["tick"]] == columns["tick"].tolist()
    for name, fields in expected.items():
        if name == "tick":
            continue
        column = columns[name]
        assert column.dtype == numpy.float64 and column.flags.c_contiguous
        assert [bits(float(field)) for field in fields] == [bits(v) for v in column.tolist()], name


def test_run_frame_is_the_run_as_a_data_frame():
    columns = mirl.run(ticks=500, every=50, vars=["Vm", "P"])
    frame = mirl.run_frame(ticks=500, every=50, vars=["Vm", "P"])
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["tick", "days", "Vm", "P"]
    for name, column in columns.items():
        numpy.testing.assert_array_equal(frame[name].to_numpy(), column)


def test_every_defaults_to_each_tick_and_vars_to_every_variable():
    columns = mirl.run(ticks=3)
    assert columns["tick"].tolist() == [1, 2, 3]
    names = [name for name in columns if name not in ("tick", "days")]
    assert len(names) == 54 and names[0] == "Vm" and "dt" in names


def test_a_blown_up_run_keeps_its_non_finite_values():
    # A start far outside what the model was made for: values leave the doubles' range.
    expected = csv_columns(mirl_sim("--set", "P=1e-300", "--ticks", "3", "--every", "1",
                                    "--vars", "ctrlVm,Vm,YkRatio"))
    columns = mirl.run(start={"P": 1e-300}, ticks=3, vars=["ctrlVm", "Vm", "YkRatio"])
    for name in ("ctrlVm", "Vm", "YkRatio"):
        assert [bits(float(f)) for f in expected[name]] == [bits(v) for v in columns[name]]


BAD_ARGUMENTS = [
    ({"controls": {"Nope": "1"}}, ValueError, "unknown control 'Nope' in controls"),
    ({"controls": {"SgainVk": "1"}}, ValueError,
     "unknown control 'SgainVk' in controls; did you mean 'SGainVk'?"),
    ({"controls": {"SgainVm": 10}}, TypeError, "controls['SgainVm'] must be a str, not int"),
    ({"controls": ["SgainVm"]}, TypeError, "controls must be a dict, not list"),
    ({"controls": {"SrefRk": "9" * 2001}}, ValueError,
     "text of 2001 characters for SrefRk, which holds at most 2000 in controls"),
    ({"start": {"vm": 1.0}}, ValueError, "unknown variable 'vm' in start"),
    ({"start": {"Vm": "1"}}, TypeError, "start['Vm'] must be a number, not str"),
    ({"start": {"Vm": True}}, TypeError, "start['Vm'] must be a number, not bool"),
    ({"start": {"Vm": math.inf}}, ValueError, "start['Vm'] must be a finite number, not inf"),
    ({"start": {"P": 0}}, ValueError, "P must be positive (the model divides by it), not 0"),
    ({"start": {"P": -2.5}}, ValueError, "P must be positive (the model divides by it), not -2.5"),
    ({"start": {"dt": 0.0}}, ValueError, "dt must be positive (the model divides by it), not 0"),
    ({"start": {"dt": -1e-3}}, ValueError, "dt must be positive"),
    ({"changes": [(11, "SrefVm", "5")], "ticks": 10}, ValueError,
     "tick 11 outside 1..10 in changes[0]"),
    ({"changes": [(1, "SrefVm", "5"), (0, "SrefVm", "5")]}, ValueError,
     "tick 0 outside 1..1000 in changes[1]"),
    ({"changes": [("1", "SrefVm", "5")]}, TypeError, "changes[0].tick must be an int, not str"),
    ({"changes": [(1, "SrefVm")]}, ValueError, "changes[0] must be (tick, control, text)"),
    ({"changes": [(1, "Sref", "5")]}, ValueError, "unknown control 'Sref' in changes[0]"),
    ({"changes": [(1, "SrefVm", 5)]}, TypeError, "changes[0].text must be a str, not int"),
    ({"changes": (1, "SrefVm", "5")}, TypeError, "changes[0] must be a mirl.Change"),
    ({"ticks": 0}, ValueError, "ticks must be at least 1, not 0"),
    ({"ticks": 2.0}, TypeError, "ticks must be an int, not float"),
    ({"ticks": True}, TypeError, "ticks must be an int, not bool"),
    ({"every": 0}, ValueError, "every must be at least 1, not 0"),
    ({"vars": "Vm"}, TypeError, "vars must be a list of variable names, not str"),
    ({"vars": []}, ValueError, "vars names no variable"),
    ({"vars": ["Vm", "X"]}, ValueError, "unknown variable 'X' in vars"),
    ({"vars": ["Vm", "YkRatoi"]}, ValueError,
     "unknown variable 'YkRatoi' in vars; did you mean 'YkRatio'?"),
    ({"vars": ["Vm", "Vm"]}, ValueError, "variable 'Vm' listed twice in vars"),
    ({"scenario": 42}, TypeError, "scenario must be a file name, a mirl.Scenario or None, not int"),
    ({"scenario": mirl.Scenario(start={"P": -1.0})}, ValueError,
     "P must be positive (the model divides by it), not -1 in scenario.start"),
    ({"controls": {"Sw": "250"}}, ValueError,
     "Sw's text '250' is not read at start, so w would stay 200: set w to 250 at the start too, "
     "or change Sw at tick 1"),
    ({"scenario": mirl.Scenario(controls={"SEp": "150"})}, ValueError,
     "SEp's text '150' is not read at start, so Ep would stay 200"),
]


@pytest.mark.parametrize("arguments, error, message", BAD_ARGUMENTS)
def test_bad_arguments_raise_one_clear_error(arguments, error, message):
    with pytest.raises(error) as raised:
        mirl.run(**arguments)
    assert message in str(raised.value)


def test_an_unknown_keyword_is_refused_by_python():
    with pytest.raises(TypeError, match="tiks"):
        mirl.run(tiks=5)


@pytest.mark.parametrize("work", [
    lambda: mirl.run(ticks=5_000_000, every=5_000_000, vars=["Vm"]),
    lambda: mirl.sweep(vary={"SgainVm": [10, 20]}, measures=["final:Vm"], ticks=2_500_000,
                       jobs=1),
], ids=["run", "sweep"])
def test_python_goes_on_while_the_market_runs(work):
    # Were the interpreter lock held through the run, this thread would count only while the
    # other runs Python, between microsecond turns, and not at all for the second the market
    # runs.
    started = threading.Event()

    def market():
        started.set()
        work()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        thread = threading.Thread(target=market)
        thread.start()
        started.wait()
        counted = 0
        while thread.is_alive():
            counted += 1
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert counted > 200_000


def test_ctrl_c_stops_a_long_run():
    # A run of ten billion ticks, interrupted once the market has used half a second of the
    # processor (the sign that it runs), ends at once by KeyboardInterrupt, as Python ends on
    # Ctrl+C.
    child = subprocess.Popen(
        [sys.executable, "-c",
         "import mirl\nprint('running', flush=True)\nmirl.run(ticks=10**10, every=10**10)"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "running\n"
        ticks_per_second = os.sysconf("SC_CLK_TCK")
        stat = Path(f"/proc/{child.pid}/stat")
        while int(stat.read_text().rsplit(")", 1)[1].split()[11]) < ticks_per_second // 2:
            assert child.poll() is None
            time.sleep(0.01)
        child.send_signal(signal.SIGINT)
        _, errors = child.communicate(timeout=30)
    finally:
        child.kill()
    assert child.returncode == -signal.SIGINT
    assert errors.rstrip().endswith("KeyboardInterrupt")
