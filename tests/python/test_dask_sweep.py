"""mirl.sweep over a Dask cluster: the shards spread over workers give the local table."""

import pandas
import pytest

import mirl
from conftest import EXAMPLES

distributed = pytest.importorskip("distributed")
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    # Two workers in this process, talking over in-process queues: no port is opened.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as connected:
        yield connected


SWEEPS = [
    {"vary": {"SgainVm": "10:40:10", "SrefVm": [300, 600, 900]},
     "measures": ["final:Vm", "settle:Vm", "mean:P"], "ticks": 20000},
    {"scenario": mirl.Scenario.read(EXAMPLES / "wage-shock.toml"), "vary": {"Rw": "200:1000:200"},
     "measures": ["final:Rw", "settle:Rw", "amplitude:Vm"], "ticks": 6000, "window": 1.5},
]


@pytest.mark.parametrize("arguments", SWEEPS)
@pytest.mark.parametrize("shards", [None, 3])
def test_a_sweep_over_dask_is_the_local_sweep(client, arguments, shards):
    local = mirl.sweep_csv(jobs=1, **arguments)
    assert mirl.sweep_csv(client=client, shards=shards, **arguments) == local

    spread = mirl.sweep(client=client, shards=shards, **arguments)
    pandas.testing.assert_frame_equal(spread, mirl.sweep(**arguments), check_exact=True)


def test_shards_are_from_one_to_the_runs(client):
    arguments = {"vary": {"SgainVm": [1, 2]}, "measures": ["final:Vm"], "ticks": 10}
    with pytest.raises(ValueError, match="shards must be from 1 to 2, not 3"):
        mirl.sweep(client=client, shards=3, **arguments)
