"""Shared by the module's tests: the built mirl-sim beside the module, and exact comparisons."""

import math
import os
import struct
import subprocess
from pathlib import Path

import pytest

MIRL_SIM = os.environ.get("MIRL_SIM", "mirl-sim")
EXAMPLES = Path(os.environ.get("MIRL_EXAMPLES_DIR", Path(__file__).parents[2] / "examples"))


def mirl_sim(*arguments: str) -> str:
    """The standard output of a mirl-sim run that must succeed."""
    done = subprocess.run(
        [MIRL_SIM, *arguments], capture_output=True, text=True, check=False
    )
    assert done.returncode == 0, f"mirl-sim {' '.join(arguments)}: {done.stderr}"
    return done.stdout


def bits(value: float) -> int:
    """The 64 bits of a double, so that -0.0 differs from 0.0 and NaN equals itself."""
    return struct.unpack("<q", struct.pack("<d", value))[0]


def csv_columns(text: str) -> dict[str, list[str]]:
    """The columns of a CSV text as their fields, by the header's names (the first of a name)."""
    lines = text.splitlines()
    header = lines[0].split(",")
    rows = [line.split(",") for line in lines[1:]]
    columns: dict[str, list[str]] = {}
    for index, name in enumerate(header):
        columns.setdefault(name, [row[index] for row in rows])
    return columns


def field_value(text: str) -> float:
    """A field of mirl-sim's CSV: the shortest text of a double reads back as that double."""
    return math.nan if text == "" else float(text)


@pytest.fixture
def examples() -> Path:
    return EXAMPLES
