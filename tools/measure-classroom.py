#!/usr/bin/python3
"""Measures the window with its classroom full: mirl005-probe --classroom in Xvfb (openbox), 60
Python clients on the loopback each receiving every frame and making a change a second. Reports
the probe's tick rate (target at least 1188/s, 99% of 1200), the time from a change leaving a
client to its answer after the handler ran (p99 target under 50 ms; the answer's way back is
counted too, so the one-way time is less), and the probe's peak memory (target under 150 MB).
A measuring script, not a test: it fails only when it cannot measure. Note the load (uptime).

Usage: tools/measure-classroom.py BUILD_DIR [SPAN_S]
"""

import asyncio
import json
import os
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "classroom"))
import classroom_harness as harness  # noqa: E402
import websockets  # noqa: E402

build = os.path.abspath(sys.argv[1])
span = float(sys.argv[2]) if len(sys.argv) > 2 else 10
probe = os.path.join(build, "bin", "mirl005-probe")
own = {"plant": "SrefVm", "wage": "SrefVw", "capital": "SrefVk"}
roles = ["plant", "wage", "capital", "watcher"]


async def student(mirl, i, seconds, times):
    try:
        await play(mirl, i, seconds, times)
    except websockets.exceptions.ConnectionClosed:
        pass  # the probe has ended its span and closed the window


async def play(mirl, i, seconds, times):
    async with websockets.connect(mirl.ws, origin=mirl.origin, max_size=2 ** 20) as client:
        role = roles[i % 4]
        await client.send(json.dumps({"kind": "join", "code": mirl.code,
                                      "name": "Student %02d" % i, "role": role}))
        sent = {}
        deadline = time.monotonic() + seconds
        next_change = time.monotonic() + (i % 10) / 10
        n = 0
        while time.monotonic() < deadline:
            if role != "watcher" and time.monotonic() >= next_change:
                sent[n] = time.monotonic()
                await client.send(json.dumps({"kind": "step", "control": own[role],
                                              "up": n % 2 == 0, "id": n}))
                n += 1
                next_change += 1
            try:
                message = json.loads(await asyncio.wait_for(client.recv(), 0.05))
            except asyncio.TimeoutError:
                continue
            if message["kind"] == "applied" and message.get("id") in sent:
                times.append(time.monotonic() - sent.pop(message["id"]))


async def load(mirl, seconds):
    times = []
    await asyncio.gather(*(student(mirl, i, seconds, times) for i in range(60)))
    return sorted(times)


def main():
    harness.skip_unless_tools()
    folder = harness.temporary_folder()
    display = harness.Display(folder)
    print("load average: %s on %d cores" % (open("/proc/loadavg").read().split()[:3],
                                              os.cpu_count()))
    try:
        mirl = harness.Mirl(probe, os.path.join(root, "assets", "Mirl004a.bmp"), display, folder,
                            extra=("--warm-up-s=3", "--span-s=%g" % span),
                            executable=probe)
        times = asyncio.run(load(mirl, span + 10))
        out, _ = mirl.process.communicate(timeout=60)
        figures = dict(line.split("=", 1) for line in out.decode().splitlines() if "=" in line)
        p99 = times[int(len(times) * 0.99) - 1] * 1000 if times else float("nan")
        print("tick rate: %s ticks/s over %s s (target at least 1188)" %
              (figures.get("tick_rate"), figures.get("span_s")))
        print("changes answered: %d; median %.1f ms, p99 %.1f ms, most %.1f ms (target p99 < 50)"
              % (len(times), times[len(times) // 2] * 1000, p99, times[-1] * 1000))
        print("peak memory: %s kB (target under 150 MB)" % figures.get("vm_hwm_kb"))
        print("UI thread waited for a processor %s%% of the span" %
              figures.get("runqueue_wait_percent"))
    finally:
        display.stop()


if __name__ == "__main__":
    main()
