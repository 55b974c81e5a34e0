"""mirl005 with its classroom in a virtual X server, for the classroom's tests and measurements.

Everything here talks to this machine's loopback only. Each wait is bounded and waits for a sign
(a line on a pipe, a window, a process's end), never for a fixed time.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ("Xvfb", "openbox", "xprop", "xdotool", "wmctrl")
LINE = re.compile(r"^Mirl classroom: open (http://127\.0\.0\.1:(\d+)/) and join with code (\d+)$")


def skip_unless_tools(extra=()):
    missing = [tool for tool in TOOLS + tuple(extra) if shutil.which(tool) is None]
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        sys.exit(SKIP)


def wait_until(check, seconds, what):
    """Polls `check` every 50 ms until it is true; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.05)


class Display:
    """Xvfb on a display it chooses, with openbox managing the windows."""

    def __init__(self, folder):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-dpi", "96",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        # Xvfb writes the number, then a newline, then closes its end: the pipe is read up to the
        # newline, since a reader that closed it after the number alone would make the second
        # write fail and Xvfb end, leaving its display number free for another test's server.
        text = b""
        deadline = time.monotonic() + 10
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], max(0, deadline - time.monotonic()))
            chunk = os.read(read, 64) if ready else b""
            if not chunk:
                os.close(read)
                self.xvfb.kill()
                raise AssertionError("Xvfb chose no display within 10 s")
            text += chunk
        os.close(read)
        number = text.decode().strip()
        self.env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb",
                        HOME=folder, XDG_RUNTIME_DIR=folder)
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"):
            self.env.pop(name, None)
        self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
            capture_output=True).stdout, 10, "openbox")

    def stop(self):
        for process in (self.openbox, self.xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class Mirl:
    """mirl005 --classroom on 127.0.0.1, a free port, with a known join code and a recording."""

    def __init__(self, program, picture, display, folder, code="314159", extra=(),
                 executable=None):
        self.folder = folder
        shutil.copy(picture, os.path.join(folder, "Mirl004a.bmp"))
        self.record = os.path.join(folder, "class.toml")
        command = [executable or program, "--classroom", "127.0.0.1:0",
                   "--classroom-code", code, "--record", self.record, *extra]
        self.process = subprocess.Popen(command, cwd=folder, env=display.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.env = display.env
        ready, _, _ = select.select([self.process.stdout], [], [], 20)
        if not ready:
            self.process.kill()
            raise AssertionError("mirl005 printed no classroom line within 20 s")
        line = self.process.stdout.readline().decode().rstrip("\n")
        match = LINE.match(line)
        if not match:
            self.process.kill()
            raise AssertionError("unexpected first line: " + repr(line) +
                                 self.process.stderr.read().decode()[-2000:])
        self.url, self.port, self.code = match.group(1), int(match.group(2)), match.group(3)
        self.host = "127.0.0.1:%d" % self.port
        self.origin = "http://" + self.host
        self.ws = "ws://%s/ws" % self.host
        self.window = wait_until(self.main_window, 20, "the main window")

    def main_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid), "--name", "^Mirl005$"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def running(self):
        return self.process.poll() is None

    def status_kb(self, name):
        """A figure in kB of the process's /proc status: "VmRSS", "VmHWM"."""
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return 0

    def close(self):
        """Closes the main window as the window manager does; returns the exit status."""
        subprocess.run(["wmctrl", "-i", "-c", self.window], env=self.env, check=False)
        try:
            return self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("mirl005 did not end within 15 s of closing its window")

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def replay_identical(mirl_sim, recording):
    """mirl-sim --check-end on the recording: (status, its line)."""
    done = subprocess.run([mirl_sim, "--scenario", recording, "--check-end"],
                          capture_output=True, text=True, timeout=120)
    return done.returncode, (done.stdout + done.stderr).strip()


def stop(mirl, display):
    """Ends a test's program, if it started, and its display."""
    if mirl is not None:
        mirl.kill()
    display.stop()


def report(passed, failed):
    """Prints the count of checks and exits: 1 when one failed."""
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


def temporary_folder():
    return tempfile.mkdtemp(prefix="mirl-classroom-")
