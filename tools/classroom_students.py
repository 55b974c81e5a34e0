#!/usr/bin/python3
"""Sixty students for tools/measure-window.sh's classroom run: each joins the class that
mirl005-probe --classroom serves on the loopback, from a loopback address of its own as each
student's device has its own, takes a sector (twenty each), reads every frame the program sends
and makes a change a second (an arrow step of one of its controls), until the probe ends and
closes the connections.

It waits for the probe's "Mirl classroom: open ..." line in LINE_FILE (the probe's standard
output), then prints, one name=value a line: the students who joined, the frames the one who got
fewest received per second, and the time from a change leaving a student to the program's answer
that its handler has run (the way back is counted too, so the one-way time is less): the changes
answered, their median, 99th percentile and longest, in milliseconds.

Usage: tools/classroom_students.py LINE_FILE [STUDENTS]
"""

import asyncio
import json
import re
import sys
import time

import websockets

LINE = re.compile(r"Mirl classroom: open http://(127\.0\.0\.1:\d+)/ and join with code (\d+)")
OWN = {"plant": "SrefVm", "wage": "SrefVw", "capital": "SrefVk"}
ROLES = ["plant", "wage", "capital"]
WAIT_S = 30  # for the probe's line, and for a join


def invitation(path):
    """The host and code the probe printed, once it has."""
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        try:
            with open(path, encoding="utf-8") as lines:
                for line in lines:
                    found = LINE.search(line)
                    if found:
                        return found.group(1), found.group(2)
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    raise SystemExit("classroom_students: no classroom line in %s within %d s" % (path, WAIT_S))


async def student(host, code, number, times, frames):
    role = ROLES[number % len(ROLES)]
    source = "127.0.1.%d" % (number + 1)
    try:
        async with websockets.connect("ws://%s/ws" % host, origin="http://" + host,
                                      local_addr=(source, 0), max_size=2 ** 20,
                                      open_timeout=WAIT_S) as client:
            await client.send(json.dumps({"kind": "join", "code": code,
                                          "name": "Student %02d" % number, "role": role}))
            sent = {}
            count = 0
            first = None
            # Spread over the second, so that the changes do not all come at once.
            next_change = time.monotonic() + (number % 20) / 20
            change = 0
            while True:
                now = time.monotonic()
                if first is not None and now >= next_change:
                    sent[change] = time.monotonic()
                    await client.send(json.dumps({"kind": "step", "control": OWN[role],
                                                  "up": change % 2 == 0, "id": change}))
                    change += 1
                    next_change += 1
                try:
                    text = await asyncio.wait_for(client.recv(), max(0.001, next_change - now))
                except asyncio.TimeoutError:
                    continue
                if text.startswith('{"kind":"state"'):
                    count += 1
                    if first is None:
                        first = time.monotonic()
                    continue
                message = json.loads(text)
                if message["kind"] == "applied" and message.get("id") in sent:
                    times.append(time.monotonic() - sent.pop(message["id"]))
                elif message["kind"] == "refused":
                    raise SystemExit("classroom_students: refused: %r" % message)
    except websockets.exceptions.ConnectionClosed:
        pass  # the probe's span is over and its window closed
    if first is not None:
        frames.append(count / max(1e-9, time.monotonic() - first))


async def main():
    path = sys.argv[1]
    students = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    host, code = invitation(path)
    times, frames = [], []
    await asyncio.gather(*(student(host, code, i, times, frames) for i in range(students)))
    times.sort()
    print("students=%d" % len(frames))
    print("fewest_frames_per_s=%.1f" % (min(frames) if frames else 0))
    print("changes=%d" % len(times))
    if times:
        print("median_ms=%.1f" % (times[len(times) // 2] * 1000))
        print("p99_ms=%.1f" % (times[max(0, int(len(times) * 0.99) - 1)] * 1000))
        print("longest_ms=%.1f" % (times[-1] * 1000))


if __name__ == "__main__":
    asyncio.run(main())
