"""The bash completion in a real interactive bash, as a user's Tab sees it: readline splits the
line into words itself (at "=" and ":" too), which a call of the completion function with words
made by hand does not show. Each line is typed, Tab lists what it offers, and the listing is read
up to a marker echoed after it.

Usage: completion_in_readline.py <folder of mirl-sim and mirl005> <completion file>
Exits 77 (skipped) when bash-completion is not installed.
"""

import os
import pty
import select
import sys
import time

SKIP = 77
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"
PROMPT = b"mirl-test$ "
DEADLINE_SECONDS = 30

# A line typed, and what Tab must list for it, in the order readline lists it.
CASES = [
    ("mirl-sim --control Sg", ["SgainRk=", "SgainRm=", "SgainRw=", "SgainVm=", "SgainVw="]),
    ("mirl-sim --control=Sg", ["SgainRk=", "SgainRm=", "SgainRw=", "SgainVm=", "SgainVw="]),
    ("mirl-sim --change 100:SgainR", ["SgainRk=", "SgainRm=", "SgainRw="]),
    ("mirl-sim --change=100:SgainR", ["SgainRk=", "SgainRm=", "SgainRw="]),
    ("mirl-sim sweep --vary=SrefV", ["SrefVk=", "SrefVm=", "SrefVw="]),
    ("mirl-sim sweep --measure=final:Vm,settle:V", ["Vk", "Vm", "Vw"]),
    # --classroom may stand alone: offered without "=", and an option may follow it.
    ("mirl005 --classr", ["--classroom", "--classroom-code=", "--classroom-max="]),
    ("mirl005 --classroom --classroom", ["--classroom", "--classroom-code=", "--classroom-max="]),
]


class Shell:
    """An interactive bash on a terminal of its own."""

    def __init__(self, programs):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(PS1=PROMPT.decode(), INPUTRC="/dev/null", LC_ALL="C",
                              PATH=programs + os.pathsep + os.environ.get("PATH", ""),
                              TERM="dumb", COLUMNS="200")
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
        self.output = b""

    def read_until(self, marker):
        """Reads until `marker` has come; what came before it. Fails after the deadline."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while marker not in self.output:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no {marker!r} after {self.output[-300:]!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                self.output += os.read(self.fd, 65536)
        before, _, self.output = self.output.partition(marker)
        return before

    def send(self, text):
        os.write(self.fd, text.encode())

    def close(self):
        self.send("\x15exit\n")
        os.waitpid(self.pid, 0)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not os.path.isfile(BASH_COMPLETION):
        print("SKIP: bash-completion is not installed (tools/install-deps.sh --tests installs it)")
        return SKIP
    programs, completion = (os.path.realpath(argument) for argument in sys.argv[1:])
    shell = Shell(programs)
    failures = 0
    try:
        shell.read_until(PROMPT)
        # Tab lists the choices at once, without a bell or a second Tab first.
        shell.send(f"source {BASH_COMPLETION}; source {completion}; "
                   "bind 'set show-all-if-ambiguous on'; bind 'set completion-query-items 0'; "
                   "echo READY-$((6*7))\n")
        shell.read_until(b"READY-42")
        shell.read_until(PROMPT)
        for number, (line, expected) in enumerate(CASES):
            marker = f"DONE-{number}-$((1+1))"
            # Tab, then the line is dropped (Ctrl+U) and a marker echoed: the listing is what
            # comes between the line and the marker's output.
            shell.send(line + "\t\x15echo " + marker + "\n")
            listing = shell.read_until(f"DONE-{number}-2".encode()).decode(errors="replace")
            # The line as typed, then the listing on lines of its own, then the prompt again.
            after = listing.split(line + "\r\n", 1)
            offered = after[1].split(PROMPT.decode(), 1)[0].split() if len(after) == 2 else []
            shell.read_until(PROMPT)
            if offered == sorted(expected):
                print(f"ok: {line!r} lists {' '.join(offered)}")
            else:
                failures += 1
                print(f"FAIL: {line!r} lists {offered}, expected {sorted(expected)}")
    finally:
        shell.close()
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
