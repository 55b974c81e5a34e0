"""mirl.Scenario: scenario files read into Python objects and written back as mirl-sim does."""

import os
import pickle
import subprocess

import pytest

import mirl
from conftest import EXAMPLES, MIRL_SIM, mirl_sim

WAGE_SHOCK = EXAMPLES / "wage-shock.toml"


def test_a_file_reads_into_its_fields():
    scenario = mirl.Scenario.read(WAGE_SHOCK)
    assert scenario.title == "Wage earner saves more from day 5"
    assert scenario.description.startswith("The wage-income consumer's reserve reference")
    assert scenario.controls == {"SrefRw": "1000"}
    assert scenario.start == {}
    assert scenario.changes == [mirl.Change(tick=5001, control="SrefRw", text="2000")]
    assert (scenario.ticks, scenario.every) == (25000, 250)
    assert scenario.vars == ["Rw", "refRw", "Hw", "workW", "Yw", "spendW", "Rm", "Vm", "P"]
    assert scenario.end is None


def test_the_text_is_what_mirl_sim_saves(tmp_path):
    saved = tmp_path / "saved.toml"
    mirl_sim("--scenario", str(WAGE_SHOCK), "--save-scenario", str(saved))
    assert mirl.Scenario.read(WAGE_SHOCK).text() == saved.read_text(encoding="utf-8")


def test_a_written_recording_replays_to_its_end_bit_for_bit(tmp_path):
    # The end a recording would hold, taken from the module's own run: mirl-sim's --check-end
    # then compares every variable of its run with the numbers as written and read back.
    setup = {"controls": {"SgainVm": "12"}, "start": {"Rw": 0.1 + 0.2},
             "changes": [(300, "SgainRm", "75"), (300, "SrefVm", "450")]}
    columns = mirl.run(ticks=700, every=700, **setup)
    values = {name: float(column[-1]) for name, column in columns.items() if name != "tick"}
    scenario = mirl.Scenario(title="Réplica", controls=setup["controls"], start=setup["start"],
                             changes=[mirl.Change(*change) for change in setup["changes"]],
                             end=mirl.End(700, values))
    path = tmp_path / "recording.toml"
    scenario.write(path)

    assert mirl.Scenario.read(path) == scenario
    verdict = mirl_sim("--scenario", str(path), "--check-end")
    assert verdict == "mirl-sim: all 55 variables identical to the recorded end after 700 ticks\n"


def test_a_change_keeps_its_author_through_reading_and_writing(tmp_path):
    # As a recording of a class names them: the author is kept, a change without one has None.
    path = tmp_path / "class.toml"
    path.write_text('[[change]]\ntick = 3\ncontrol = "Sw"\ntext = "210"\nby = "Zoé (plant)"\n'
                    '[[change]]\ntick = 4\ncontrol = "SUw"\ntext = "0.5"\n', encoding="utf-8")
    scenario = mirl.Scenario.read(path)
    assert scenario.changes == [mirl.Change(3, "Sw", "210", by="Zoé (plant)"),
                                mirl.Change(4, "SUw", "0.5")]
    assert scenario.changes[1].by is None
    copy = tmp_path / "copy.toml"
    scenario.write(copy)
    assert 'by      = "Zoé (plant)"' in copy.read_text(encoding="utf-8")
    assert mirl.Scenario.read(copy) == scenario
    # mirl-sim keeps it when it saves the file too.
    saved = tmp_path / "saved.toml"
    mirl_sim("--scenario", str(path), "--ticks", "5", "--save-scenario", str(saved))
    assert mirl.Scenario.read(saved).changes == scenario.changes


def test_a_run_ignores_who_made_a_change():
    def columns(change):
        return {name: list(column)
                for name, column in mirl.run(ticks=400, every=100, changes=[change]).items()}

    anonymous = columns((200, "Sw", "250"))
    assert columns(mirl.Change(200, "Sw", "250", by="Ana (plant)")) == anonymous
    assert columns((200, "Sw", "250", "Ana (plant)")) == anonymous
    assert columns((200, "Sw", "250", None)) == anonymous


def test_an_end_missing_a_variable_is_refused():
    with pytest.raises(ValueError, match="missing variable 'Vm' in scenario.end.values"):
        mirl.Scenario(end=mirl.End(5, {"Rm": 1.0})).text()


# A file's text, and where its first fault stands with what it says.
BAD_FILES = [
    ("title = 5\n", 1, 9, "expected a string for title, found an integer"),
    ("[controls]\nSrefVm = 5\n", 2, 10,
     'expected a string for controls.SrefVm, found an integer: write "5"'),
    ("[start]\nP = 0\n", 2, 5, "P must be positive (the model divides by it), not 0"),
    ("[start]\n  Vm = 1.0\n  vm = 2\n", 3, 3, "unknown variable 'vm'; did you mean 'Vm'?"),
    ('[controls]\nSgainVk = "5"\n', 2, 1, "unknown control 'SgainVk'; did you mean 'SGainVk'?"),
    ("foo = 1\n", 1, 1, "unknown key 'foo'"),
    ("[run]\nticks = 0\n", 2, 9, "run.ticks must be at least 1, not 0"),
    ('[run]\nvars = ["Vm", "Vm"]\n', 2, 15, "variable 'Vm' listed twice"),
    ('[[change]]\ntick = 5\ncontrol = "SrefVm"\ntext = "1"\n'
     '[[change]]\ntick = 4\ncontrol = "SrefVm"\ntext = "1"\n', 6, 8,
     "tick 4 comes before tick 5 of the change above: changes go in tick order"),
    ('title = "a"\ntitle = "b"\n', 2, 9, "cannot redefine existing string 'title'"),
]


@pytest.mark.parametrize("text, line, column, message", BAD_FILES)
def test_a_bad_file_raises_its_place(tmp_path, text, line, column, message):
    path = tmp_path / "bad.toml"
    path.write_text(text, encoding="utf-8")
    with pytest.raises(mirl.ScenarioError) as raised:
        mirl.Scenario.read(path)
    error = raised.value
    assert (error.file, error.line, error.column) == (str(path), line, column)
    assert message in error.message
    assert str(error) == f"{path}:{line}:{column}: {error.message}"
    assert isinstance(error, ValueError)
    # The error says what mirl-sim says of the same file.
    done = subprocess.run([MIRL_SIM, "--scenario", str(path)], capture_output=True, text=True,
                          check=False)
    assert done.returncode == 2 and done.stderr == f"mirl-sim: {error}\n"
    # It crosses processes (a Dask worker's error) whole.
    assert str(pickle.loads(pickle.dumps(error))) == str(error)


def test_a_start_text_the_start_does_not_read_is_refused_at_its_place(tmp_path):
    path = tmp_path / "wage.toml"
    path.write_text('[controls]\nSrefVm = "900"\nSw = "250"\n', encoding="utf-8")
    message = ("Sw's text '250' is not read at start, so w would stay 200: set w = 250 in "
               "[start] too, or change Sw at tick 1 with a [[change]]")
    for call in (lambda: mirl.run(path, ticks=2), lambda: mirl.run(str(path), ticks=2),
                 lambda: mirl.sweep({"SgainVm": [1, 2]}, ["final:w"], ticks=2, scenario=path)):
        with pytest.raises(mirl.ScenarioError) as raised:
            call()
        error = raised.value
        assert (error.file, error.line, error.column, error.message) == (str(path), 3, 6, message)
    # Read into a mirl.Scenario, the file keeps its text but no place.
    with pytest.raises(ValueError, match="^Sw's text '250' is not read at start"):
        mirl.run(mirl.Scenario.read(path), ticks=2)
    # With the start it meant, it runs at that wage.
    columns = mirl.run(path, start={"w": 250.0}, ticks=1, vars=["w"])
    assert list(columns["w"]) == [250.0]


def test_a_file_that_cannot_be_read_has_no_place(tmp_path):
    path = tmp_path / "missing.toml"
    with pytest.raises(mirl.ScenarioError) as raised:
        mirl.run(str(path))
    assert (raised.value.line, raised.value.column) == (0, 0)
    assert str(raised.value) == f"{path}: cannot read: No such file or directory"


def test_parse_names_the_text_as_told():
    with pytest.raises(mirl.ScenarioError, match=r"^lesson\.toml:1:1: unknown key 'x'$"):
        mirl.Scenario.parse("x = 1\n", "lesson.toml")


BAD_FIELDS = [
    (mirl.Scenario(controls={"Sw": 200}), TypeError, "scenario.controls['Sw'] must be a str"),
    (mirl.Scenario(title=3), TypeError, "scenario.title must be a str, not int"),
    (mirl.Scenario(start={"dt": 0.0}), ValueError, "dt must be positive"),
    (mirl.Scenario(changes=[(5, "Sw", "1"), (4, "Sw", "1")]), ValueError,
     "scenario.changes[1].tick 4 comes before tick 5 of the change above"),
    (mirl.Scenario(changes=[(0, "Sw", "1")]), ValueError,
     "scenario.changes[0].tick must be at least 1, not 0"),
    (mirl.Scenario(every=0), ValueError, "scenario.every must be at least 1, not 0"),
    (mirl.Scenario(vars=["Vm", "nope"]), ValueError, "unknown variable 'nope' in scenario.vars"),
    (mirl.Scenario(changes=[mirl.Change(1, "Sw", "1", by="")]), ValueError,
     "author of 0 characters (1 to 100 allowed) in scenario.changes[0].by"),
    (mirl.Scenario(changes=[(1, "Sw", "1", "é" * 101)]), ValueError,
     "author of 101 characters (1 to 100 allowed) in scenario.changes[0].by"),
    (mirl.Scenario(changes=[mirl.Change(1, "Sw", "1", by=5)]), TypeError,
     "scenario.changes[0].by must be a str, not int"),
    (mirl.Scenario(changes=[(1, "Sw", "1", None, "x")]), ValueError,
     "scenario.changes[0] must be (tick, control, text) or (tick, control, text, by), not 5 items"),
    # What the reader would refuse: too many changes, too many bytes.
    (mirl.Scenario(changes=[(tick, "Sw", "1") for tick in range(1, 100_002)]), OSError,
     "100001 changes, more than a scenario holds (at most 100000): nothing written to"),
    (mirl.Scenario(changes=[(tick, "SrefVm", "5" * 32767) for tick in range(1, 601)]), OSError,
     " bytes, more than a scenario file holds (at most 16 MiB): nothing written to"),
]


@pytest.mark.parametrize("scenario, error, message", BAD_FIELDS)
def test_a_scenario_no_file_could_hold_is_not_written(tmp_path, scenario, error, message):
    path = tmp_path / "kept.toml"
    path.write_text("# kept\n", encoding="utf-8")
    with pytest.raises(error) as raised:
        scenario.write(path)
    assert message in str(raised.value)
    assert path.read_text(encoding="utf-8") == "# kept\n"
    assert os.listdir(tmp_path) == ["kept.toml"]


def test_write_replaces_a_file_whole_and_leaves_nothing_beside_it(tmp_path):
    path = tmp_path / "scenario.toml"
    path.write_text("old\n", encoding="utf-8")
    mirl.Scenario(title="new", ticks=10).write(path)
    assert mirl.Scenario.read(path) == mirl.Scenario(title="new", ticks=10)
    assert os.listdir(tmp_path) == ["scenario.toml"]
    missing = tmp_path / "no-folder" / "scenario.toml"
    with pytest.raises(OSError, match=f"^cannot write '{missing}': No such file or directory$"):
        mirl.Scenario(title="new").write(missing)
    assert os.listdir(tmp_path) == ["scenario.toml"]


def test_write_follows_a_link_and_keeps_the_permissions(tmp_path):
    target = tmp_path / "target.toml"
    target.write_text("old\n", encoding="utf-8")
    target.chmod(0o640)
    link = tmp_path / "link.toml"
    link.symlink_to(target)
    mirl.Scenario(title="through the link").write(link)
    assert link.is_symlink()
    assert mirl.Scenario.read(target).title == "through the link"
    assert target.stat().st_mode & 0o777 == 0o640
