"""mirl005's classroom against Python clients on the loopback: a table of cases, each with the
outcome it must have, then the recording replayed bit for bit. Bounded in time; stops by itself.

Usage: classroom_clients_test.py MIRL005 MIRL_SIM PICTURE
"""

import asyncio
import base64
import http.client
import json
import select
import socket
import sys
import time

sys.path.insert(0, __import__("os").path.dirname(__file__))
import classroom_harness as harness  # noqa: E402

try:
    import websockets
except ImportError:
    print("SKIP: python3-websockets is not installed")
    sys.exit(harness.SKIP)

STEP = 10  # seconds any one wait of a case may take
MOST_STUDENTS = 120
HEADS_PER_ADDRESS = 8  # connections of one address whose request head has not come
PLACES_PER_ADDRESS = 16  # connections of one address that are not a joined student's


def get(mirl, path, host=None, method="GET"):
    connection = http.client.HTTPConnection("127.0.0.1", mirl.port, timeout=STEP)
    connection.request(method, path, headers={"Host": host or mirl.host})
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, dict(response.getheaders()), body


async def connect(mirl, origin="own", path="/ws", source="127.0.0.1", **options):
    headers = {}
    return await asyncio.wait_for(websockets.connect(
        "ws://%s%s" % (mirl.host, path),
        origin=mirl.origin if origin == "own" else origin,
        local_addr=(source, 0), max_size=2 ** 20, open_timeout=STEP, close_timeout=2,
        extra_headers=headers, **options), STEP)


async def receive(client, kind, seconds=STEP):
    """The next message of `kind`, skipping others."""
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("no %s message within %s s" % (kind, seconds))
        message = json.loads(await asyncio.wait_for(client.recv(), left))
        if message["kind"] == kind:
            return message


async def join(mirl, name, role="watcher", code=None, source="127.0.0.1", token=None):
    client = await connect(mirl, source=source)
    message = {"kind": "join", "code": code or mirl.code, "name": name, "role": role}
    if token:
        message["token"] = token
    await client.send(json.dumps(message))
    return client


async def joined(mirl, name, role="watcher"):
    client = await join(mirl, name, role)
    welcome = await receive(client, "welcome")
    assert welcome["role"] == role, welcome
    return client, welcome


async def closed_code(client):
    try:
        await asyncio.wait_for(client.wait_closed(), STEP)
    except asyncio.TimeoutError:
        raise AssertionError("the connection stayed open")
    return client.close_code


# Each case: (what it shows, coroutine taking mirl, returning None when the outcome is right).

async def page_files(mirl):
    status, headers, body = get(mirl, "/")
    assert status == 200, status
    policy = headers.get("Content-Security-Policy", "")
    assert "default-src 'self'" in policy and "unsafe-inline" not in policy, policy
    # Pictures from the page's own origin, and the trend's from the bytes the page was sent.
    assert "img-src 'self' blob:;" in policy, policy
    assert b"<script>" not in body and b"<script src=\"classroom.js\"" in body
    assert headers.get("X-Content-Type-Options") == "nosniff"
    for path in ("/classroom.js", "/classroom.css"):
        assert get(mirl, path)[0] == 200, path


async def no_path_reaches_files(mirl):
    for path in ("/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/index.html",
                 "/classroom.js/../../etc/passwd", "//etc/passwd", "/:/classroom/index.html"):
        status, _, body = get(mirl, path)
        assert status == 404 and b"root:" not in body, (path, status)


async def other_methods_refused(mirl):
    status, _, _ = get(mirl, "/", method="POST")
    assert status != 200, status


async def foreign_host_refused(mirl):
    for host in ("evil.example:%d" % mirl.port, "127.0.0.1:1", "localhost"):
        assert get(mirl, "/", host=host)[0] == 421, host


async def foreign_origin_refused(mirl):
    for origin in ("http://evil.example", "null", "https://" + mirl.host, None):
        try:
            client = await connect(mirl, origin=origin)
        except websockets.exceptions.InvalidStatusCode as refused:
            assert refused.status_code == 403, (origin, refused.status_code)
            continue
        await client.close()
        raise AssertionError("origin %r was let in" % origin)


async def other_path_refused(mirl):
    try:
        await connect(mirl, path="/socket")
    except websockets.exceptions.InvalidStatusCode as refused:
        assert refused.status_code == 404, refused.status_code
        return
    raise AssertionError("a WebSocket opened at /socket")


async def wrong_code_refused(mirl):
    client = await join(mirl, "Mallory", code="000000" if mirl.code != "000000" else "111111")
    refused = await receive(client, "refused")
    assert refused["reason"] == "wrong-code", refused
    assert await closed_code(client) == 4003


async def wrong_codes_slowed_then_refused(mirl):
    # From an address of its own, so that the class on 127.0.0.1 is not slowed.
    reasons = []
    for attempt in range(8):
        client = await join(mirl, "Guesser", code="%06d" % attempt, source="127.0.0.9")
        reasons.append((await receive(client, "refused"))["reason"])
        await closed_code(client)
    assert reasons[:5] == ["wrong-code"] * 5, reasons
    assert "wait" in reasons[5:], reasons
    client = await join(mirl, "Right code, slowed address", source="127.0.0.9")
    refused = await receive(client, "refused")
    assert refused["reason"] == "wait" and refused["retryAfter"] >= 1, refused
    assert await closed_code(client) == 4004
    client, _ = await joined(mirl, "Not slowed")
    await client.close()


async def join_in_time(mirl):
    # A WebSocket that never joins is closed after the join's time (10 s); a TCP connection that
    # never sends its head is closed after the head's (2 s).
    raw = socket.create_connection(("127.0.0.1", mirl.port), timeout=STEP)
    raw.settimeout(STEP)
    assert raw.recv(1) == b"", "a silent connection is closed"
    raw.close()
    client = await connect(mirl)
    try:
        await asyncio.wait_for(client.wait_closed(), 15)
    except asyncio.TimeoutError:
        raise AssertionError("an unjoined WebSocket stayed open")
    assert client.close_code == 4006, client.close_code


async def malformed_frames_answered(mirl):
    client, _ = await joined(mirl, "Malformed")
    for frame, reason in (("not json", "malformed"), ("[1,2]", "malformed"),
                          ('{"kind":"launch"}', "unknown-kind"),
                          ('{"kind":"change","control":"Sw","text":"1e9"}', "bad-field"),
                          ('{"kind":"change","control":"Sw","text":"' + "1" * 5000 + '"}',
                           "too-large"),
                          ('{"kind":"join","code":"1","name":"x"}', "bad-field"),
                          (b"\x00\x01binary", "malformed")):
        await client.send(frame)
        refused = await receive(client, "refused")
        assert refused["reason"] == reason, (frame[:40], refused)
    await receive(client, "state")  # still served
    await client.close()


async def oversized_frame_closes(mirl):
    client, _ = await joined(mirl, "Oversized")
    await client.send("x" * 100_000)
    assert await closed_code(client) == 1009


async def forged_changes_refused(mirl):
    plant, _ = await joined(mirl, "Forger", "plant")
    watcher, _ = await joined(mirl, "Onlooker", "watcher")
    before = (await receive(plant, "state"))["texts"]
    for client, control, reason in ((plant, "SUw", "not-your-sector"),
                                    (plant, "SgainRk", "not-your-sector"),
                                    (watcher, "Sw", "watcher")):
        await client.send(json.dumps({"kind": "change", "control": control, "text": "7",
                                      "id": 5}))
        refused = await receive(client, "refused")
        assert refused["reason"] == reason and refused["id"] == 5, refused
        await client.send(json.dumps({"kind": "step", "control": control, "up": True}))
        assert (await receive(client, "refused"))["reason"] == reason
    # A join again on a joined connection does not change the role either.
    await watcher.send(json.dumps({"kind": "join", "code": mirl.code, "name": "x",
                                   "role": "plant"}))
    assert (await receive(watcher, "refused"))["reason"] == "already-joined"
    await watcher.send(json.dumps({"kind": "change", "control": "Sw", "text": "9"}))
    assert (await receive(watcher, "refused"))["reason"] == "watcher"
    after = (await receive(plant, "state"))["texts"]
    for control in ("SUw", "SgainRk", "Sw"):
        assert after[control] == before[control], (control, before, after)
    await plant.close()
    await watcher.close()


async def change_applied_and_left(mirl):
    client, welcome = await joined(mirl, "Ana", "plant")
    assert [c["name"] for c in welcome["controls"] if c["sector"] == "plant"] == [
        "Sw", "SEp", "SrefVm", "SgainVm", "SrefRm", "SgainRm"]
    # Typed out of range and left: the leave rule puts it back to the bound, as in the window.
    await client.send(json.dumps({"kind": "change", "control": "SrefVm", "text": "900000",
                                  "leave": True, "id": 1}))
    applied = await receive(client, "applied")
    assert applied == {"kind": "applied", "id": 1, "control": "SrefVm", "text": "100000"}, applied
    await client.send(json.dumps({"kind": "change", "control": "SrefVm", "text": "900",
                                  "id": 2}))
    assert (await receive(client, "applied"))["text"] == "900"
    await client.send(json.dumps({"kind": "step", "control": "SrefVm", "up": True, "id": 3}))
    assert (await receive(client, "applied"))["text"] == "1000"
    deadline = time.monotonic() + STEP
    while (await receive(client, "state"))["texts"]["SrefVm"] != "1000":
        assert time.monotonic() < deadline, "the state never showed the change"
    await client.close()


async def a_token_brings_the_role_back(mirl):
    client, welcome = await joined(mirl, "Returning", "capital")
    await client.close()
    again = await join(mirl, "Returning", "watcher", token=welcome["token"])
    back = await receive(again, "welcome")
    assert back["role"] == "capital" and back["name"] == "Returning", back
    await again.close()


async def changes_are_rate_limited(mirl):
    client, _ = await joined(mirl, "Hasty", "wage")
    for i in range(30):
        await client.send(json.dumps({"kind": "step", "control": "SUw", "up": i % 2 == 0,
                                      "id": i}))
    answers = {}
    while len(answers) < 30:
        message = json.loads(await asyncio.wait_for(client.recv(), STEP))
        if message["kind"] in ("applied", "refused"):
            answers[message["id"]] = message.get("reason", "applied")
    assert list(answers.values()).count("applied") <= 12, answers
    assert "too-fast" in answers.values(), answers
    await client.close()


async def flood_closes_the_flooder_only(mirl):
    flooder, _ = await joined(mirl, "Flooder")
    bystander, _ = await joined(mirl, "Bystander")
    try:
        for _ in range(2000):
            await flooder.send('{"kind":"step","control":"Sw","up":true}')
    except websockets.exceptions.ConnectionClosed:
        pass
    code = await closed_code(flooder)
    assert code in (4005, 1006), code  # 1006: cut off before its close frame was read
    await receive(bystander, "state")
    await bystander.close()


def open_flood(mirl, source, count):
    """`count` TCP connections from `source` that send nothing; those the system refused are
    left out."""
    sockets = []
    for _ in range(count):
        raw = socket.socket()
        raw.settimeout(STEP)
        raw.bind((source, 0))
        try:
            raw.connect(("127.0.0.1", mirl.port))
        except OSError:
            raw.close()
            continue
        sockets.append(raw)
    return sockets


def still_open(sockets):
    """How many of the sockets the server has neither closed nor reset."""
    count = 0
    for raw in sockets:
        raw.setblocking(False)  # a socket with a timeout would wait for it
        try:
            raw.recv(1, socket.MSG_PEEK)
        except BlockingIOError:
            count += 1
        except OSError:
            pass
    return count


def close_all(sockets):
    for raw in sockets:
        raw.close()


async def connection_flood_survived(mirl):
    # One machine floods: it keeps no more than its share, and a student elsewhere joins at once
    # (the student's connection comes after the whole flood, so the flood has been dealt with).
    flood = open_flood(mirl, "127.0.0.20", 200)
    try:
        client, _ = await joined(mirl, "During the flood")
        kept = still_open(flood)
        assert kept <= HEADS_PER_ADDRESS, "the flooding address kept %d connections" % kept
        await receive(client, "state")
        await client.close()
        # Eleven machines flood together, more than all the places for heads: the oldest of the
        # busiest make room, and the student still joins at once.
        for machine in range(21, 31):
            flood += open_flood(mirl, "127.0.0.%d" % machine, HEADS_PER_ADDRESS)
        client, _ = await joined(mirl, "During many floods")
        await receive(client, "state")
        await client.close()
    finally:
        close_all(flood)
    client, _ = await joined(mirl, "After the flood")
    await receive(client, "state")
    await client.close()


async def unjoined_sockets_limited(mirl):
    # One machine opens socket after socket and never joins: it holds its share of places, no
    # more, and a student elsewhere joins at once.
    opened = []
    try:
        for _ in range(2 * PLACES_PER_ADDRESS):
            try:
                opened.append(await connect(mirl, source="127.0.0.22"))
            except (websockets.exceptions.InvalidHandshake, ConnectionError, asyncio.TimeoutError):
                pass
        assert len(opened) == PLACES_PER_ADDRESS, "%d sockets opened" % len(opened)
        client, _ = await joined(mirl, "Beside the idle sockets")
        await receive(client, "state")
        await client.close()
    finally:
        for client in opened:
            client.transport.abort()


async def half_open_and_abrupt(mirl):
    client, _ = await joined(mirl, "Abrupt")
    client.transport.abort()  # no close frame
    raw = socket.create_connection(("127.0.0.1", mirl.port), timeout=STEP)
    raw.sendall(b"GET /ws HTTP/1.1\r\nHost: " + mirl.host.encode() + b"\r\nUpgr")
    raw.close()
    other, _ = await joined(mirl, "Still served")
    await receive(other, "state")
    await other.close()


async def slow_reader_dropped_then_disconnected(mirl):
    raw = socket.socket()
    raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    raw.bind(("127.0.0.1", 0))
    raw.connect(("127.0.0.1", mirl.port))
    slow = await asyncio.wait_for(websockets.connect(
        mirl.ws, origin=mirl.origin, sock=raw, max_queue=1, read_limit=4096,
        open_timeout=STEP, close_timeout=1), STEP)
    await slow.send(json.dumps({"kind": "join", "code": mirl.code, "name": "Sleepy"}))
    reader, _ = await joined(mirl, "Awake")
    start = time.monotonic()
    frames = 0
    # The slow one reads nothing; the other goes on getting frames at the normal rate, and the
    # slow one is cut off once it has been stuck for 10 s: its socket sees the peer hang up.
    hung_up = select.poll()
    hung_up.register(raw.fileno(), select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    while time.monotonic() - start < 60 and mirl.running():
        await receive(reader, "state")
        frames += 1
        if hung_up.poll(0):
            break
    elapsed = time.monotonic() - start
    assert mirl.running(), "the program ended"
    assert elapsed < 60, "the slow reader was never disconnected"
    assert frames >= elapsed * 10, "the others went short: %d frames in %.1f s" % (frames, elapsed)
    slow.transport.abort()
    await reader.close()


async def sixty_students(mirl):
    roles = ["plant", "wage", "capital", "watcher"]
    own = {"plant": "SrefVm", "wage": "SrefVw", "capital": "SrefVk"}
    clients = []
    for i in range(60):
        client, _ = await joined(mirl, "Student %02d" % i, roles[i % 4])
        clients.append((client, roles[i % 4]))

    async def play(client, role, seconds=5):
        frames = applied = 0
        deadline = time.monotonic() + seconds
        next_change = time.monotonic()
        while time.monotonic() < deadline:
            if role != "watcher" and time.monotonic() >= next_change:
                await client.send(json.dumps({"kind": "step", "control": own[role],
                                              "up": applied % 2 == 0, "id": applied}))
                next_change += 1
            try:
                message = json.loads(await asyncio.wait_for(client.recv(), 0.2))
            except asyncio.TimeoutError:
                continue
            frames += message["kind"] == "state"
            applied += message["kind"] == "applied"
            assert message["kind"] != "refused", message
        return frames, applied

    results = await asyncio.gather(*(play(c, r) for c, r in clients))
    for (frames, applied), (_, role) in zip(results, clients):
        assert frames >= 5 * 10, "%s got %d frames in 5 s" % (role, frames)
        if role != "watcher":
            assert applied >= 4, "%s had %d changes applied" % (role, applied)
    for client, _ in clients:
        await client.close()


async def collect(client, seconds):
    """Every message that comes within `seconds`, with the time it came."""
    got = []
    deadline = time.monotonic() + seconds
    while (left := deadline - time.monotonic()) > 0:
        try:
            text = await asyncio.wait_for(client.recv(), left)
        except asyncio.TimeoutError:
            break
        got.append((time.monotonic(), json.loads(text)))
    return got


async def trends_to_their_sectors(mirl):
    plant, _ = await joined(mirl, "Tess", "plant")
    wage, _ = await joined(mirl, "Walt", "wage")
    watcher, _ = await joined(mirl, "Wes")
    got = await asyncio.gather(*(collect(c, 3.5) for c in (plant, wage, watcher)))
    trends = [[(at, m) for at, m in messages if m["kind"] == "trend"] for messages in got]
    assert len(trends[0]) >= 3, "the plant had %d pictures in 3.5 s" % len(trends[0])
    assert trends[1], "the wage-income consumer had no picture"
    assert not trends[2], "a watcher was sent %d pictures" % len(trends[2])
    sent = [(message, "plant") for _, message in trends[0]]
    sent += [(message, "wage") for _, message in trends[1]]
    for message, sector in sent:
        assert message["sector"] == sector, (sector, message["sector"])
        png = base64.b64decode(message["image"], validate=True)
        assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR", png[:16]
        size = (int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big"))
        assert size == (message["width"], message["height"]), (size, message["width"])
    # About once a second, never at every redraw (24 a second); the first may be the newest kept
    # from an earlier plant student, sent at once on joining.
    times = [at for at, _ in trends[0][1:]]
    assert min(b - a for a, b in zip(times, times[1:])) > 0.5, times
    for client in (plant, wage, watcher):
        await client.close()


async def class_full(mirl):
    # Whoever is on the roster keeps a place; new names are turned away once it is full.
    clients = []
    for i in range(MOST_STUDENTS + 1):
        client = await join(mirl, "Filler %02d" % i)
        message = json.loads(await asyncio.wait_for(client.recv(), STEP))
        if message["kind"] == "refused":
            assert message["reason"] == "full", message
            assert await closed_code(client) == 4004
            break
        clients.append(client)
    else:
        raise AssertionError("the class never filled up")
    for client in clients:
        await client.close()


CASES = [
    ("the page's files, with their policy", page_files),
    ("no path reaches the file system", no_path_reaches_files),
    ("other methods than GET are refused", other_methods_refused),
    ("a foreign Host is refused", foreign_host_refused),
    ("a foreign origin cannot open the socket", foreign_origin_refused),
    ("a WebSocket elsewhere than /ws is refused", other_path_refused),
    ("a wrong code is refused and closed", wrong_code_refused),
    ("wrong codes are slowed, then refused, per address", wrong_codes_slowed_then_refused),
    ("a silent connection and an unjoined socket are closed", join_in_time),
    ("malformed frames are answered and the socket goes on", malformed_frames_answered),
    ("an oversized frame closes the socket", oversized_frame_closes),
    ("changes for another sector and a watcher's are refused", forged_changes_refused),
    ("a change is applied as typed, then the leave rule", change_applied_and_left),
    ("a token brings the role back", a_token_brings_the_role_back),
    ("a student's changes are rate-limited", changes_are_rate_limited),
    ("a flood closes the flooder only", flood_closes_the_flooder_only),
    ("a flood of connections keeps the class in, the flooder to its share",
     connection_flood_survived),
    ("sockets that never join keep to their address's share", unjoined_sockets_limited),
    ("abrupt and half-open connections are survived", half_open_and_abrupt),
    ("a slow reader loses frames, then its connection", slow_reader_dropped_then_disconnected),
    ("a sector's trend picture goes to its students alone, about once a second",
     trends_to_their_sectors),
    ("sixty students each get every frame and make a change a second", sixty_students),
    ("the class is full at its most", class_full),
]


def main():
    mirl005, mirl_sim, picture = sys.argv[1:4]
    harness.skip_unless_tools()
    folder = harness.temporary_folder()
    display = harness.Display(folder)
    mirl = None
    failed = passed = 0
    try:
        mirl = harness.Mirl(mirl005, picture, display, folder,
                            extra=("--classroom-max", str(MOST_STUDENTS)))
        for what, case in CASES:
            try:
                asyncio.run(asyncio.wait_for(case(mirl), 90))
                passed += 1
                print("ok   " + what)
            except Exception as error:  # a case's failure is reported and the next one runs
                failed += 1
                print("FAIL %s: %r" % (what, error))
            if not mirl.running():
                print("FAIL mirl005 ended")
                failed += 1
                break
        print("memory: %d kB resident, %d kB at the most" % (mirl.status_kb("VmRSS"), mirl.status_kb("VmHWM")))
        status = mirl.close()
        if status != 0:
            failed += 1
            print("FAIL mirl005 ended with status %d" % status)
        text = open(mirl.record, encoding="utf-8").read()
        for author in ('by      = "Ana (plant)"', 'by      = "Student 00 (plant)"',
                       'by      = "Student 01 (wage-income consumer)"'):
            if author not in text:
                failed += 1
                print("FAIL the recording lacks " + author)
        if mirl.code in text:
            failed += 1
            print("FAIL the join code is in the recording")
        replay, line = harness.replay_identical(mirl_sim, mirl.record)
        if replay != 0:
            failed += 1
            print("FAIL the replay differs: " + line)
        else:
            passed += 1
            print("ok   the replay is identical: " + line)
    finally:
        harness.stop(mirl, display)
    harness.report(passed, failed)


if __name__ == "__main__":
    main()
