#!/usr/bin/env python3
"""Runs the sample program in a real terminal, a tmux pane of 80 x 25, and
checks what the terminal front end drew there (characters, colours, cursor)
and that the terminal is as it was once the program has ended, whichever way
it ended.

Usage: tmux_test.py SAMPLE CASE. Exit code 0 when the case passes, 1 when it
fails, 77 when tmux is not installed."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# How the case ends the program, and what the pane's shell then sees. err is
# the program's standard error: "" nothing (the default), a text exactly,
# Ellipsis any one line, None not looked at.
CASES = {
    "enter": dict(keys=["Enter"], code=0),
    "quit": dict(keys=["q"], code=3),
    "break": dict(keys=["b"], code=4),
    "error": dict(keys=["e"], code=1, err="Défaillance à l'essai\n"),
    "exception": dict(keys=["x"], code=1, err="sample failure\n"),
    "cancel": dict(keys=["C-c"], code=1, err=Ellipsis),  # Ctrl-C: the run time's one line
    "cursor": dict(keys=["h"], then_hidden=True, code=0),
    "abort": dict(keys=["a"], code=128 + signal.SIGABRT, err=None),
    # The terminal closes under a program that ignores SIGHUP (nohup): its
    # wait for a key ends it with one line instead of spinning.
    "hangup_ignored": dict(hang_up=True, code=1, err="the terminal has gone away\n"),
    "eight_colours": dict(keys=["Enter"], code=0, term="screen"),
    # A terminal that cannot place the cursor is refused before anything is
    # drawn, like an unknown one: dumb, and an entry of its own with
    # everything but cursor addressing.
    "refused_dumb": dict(term="dumb", refused=True, code=2,
                         err="cannot drive the terminal (TERM=dumb)\n"),
    "refused_no_cursor_addressing": dict(term="nocup", refused=True, code=2,
                                         err="cannot drive the terminal (TERM=nocup)\n"),
    # Without an alternate screen (vt100) the screen is cleared at the end.
    "no_alternate_screen": dict(keys=["Enter"], code=0, term="vt100", cleared=True),
}

# The terminfo entry "nocup": an ANSI screen that lacks only cup.
NOCUP = """nocup|ANSI screen without cursor addressing,
\tam, cols#80, lines#25, colors#8, pairs#64,
\tbel=^G, clear=\\E[H\\E[J, cr=\\r, cud1=\\n, ind=\\n, home=\\E[H,
\tsmcup=\\E[?1049h, rmcup=\\E[?1049l, sgr0=\\E[0m, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,
"""

# Every signal whose default action ends the program, sent from outside while
# the program waits for a key; "signals" runs them all. The shell may tell of
# the signal on standard error ("Terminated").
SIGNALS = ["HUP", "INT", "QUIT", "ILL", "TRAP", "ABRT", "BUS", "FPE", "USR1", "SEGV", "USR2",
           "PIPE", "ALRM", "TERM", "STKFLT", "XCPU", "VTALRM", "PROF", "IO", "PWR", "SYS",
           "RTMIN", "RTMAX"]

# Keys as tmux sends them and the run time's codes that they must give. The
# sample ends with the code of the key read by its half-second wait as error
# level, so the exit code is that code's low byte.
KEYS = {
    "Up": 5, "Down": 24, "Left": 19, "Right": 4, "Home": 1, "End": 6, "PPage": 18,
    "NPage": 3, "IC": 22, "DC": 7, "BSpace": 8, "Tab": 9, "BTab": 271, "Escape": 27,
    "C-j": 10, "F1": 28, "F2": -1, "F10": -9, "F12": -41, "S-F1": -10, "C-F2": -21,
    "C-Left": 26, "C-Right": 2, "C-Home": 29, "C-End": 23, "a": 97, "é": 0x82, "╔": 0xC9,
}

# The box the sample draws at rows 2 to 8, columns 4 to 40.
BOX = {
    2: "    ╔" + "═" * 35 + "╗",
    3: "    ║" + " " * 35 + "║",
    4: "    ║ Morvane é" + " " * 25 + "║",
    6: "    ║ Une touche" + " " * 24 + "║",
    8: "    ╚" + "═" * 35 + "╝",
}

# SGR parameters in force for the blinking yellow on red line: with 16
# colours the bright foreground is a colour of its own, with 8 it is bold.
LINE_SGR = {"tmux-256color": {"5", "93", "41"}, "screen": {"1", "5", "33", "41"}}

# No core files; in a sanitized build the faults sent from outside keep their
# default action instead of the sanitizer's report (exit code 1).
PANE_SCRIPT = """[ -n "$HANG_UP" ] && trap '' HUP
ulimit -c 0
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
stty -g > before
echo MARK
sh -c 'echo $$ > pid; exec "$0"' "$SAMPLE" 2> err
echo $? > rc
stty -g > after
: > done
[ -n "$HANG_UP" ] || exec sleep 60
"""


class Failure(Exception):
    pass


class Pane:
    count = 0

    def __init__(self, work, sample, term, hang_up=False, bell=None, terminfo=None):
        """With `bell` a file name of `work`: the pane's text at each bell the
        program sounds is saved there, as tmux had it when the bell came."""
        Pane.count += 1
        self.socket = "gesterr-test-%d-%d" % (os.getpid(), Pane.count)
        self.work = work
        with open(os.path.join(work, "pane.sh"), "w") as f:
            f.write(PANE_SCRIPT)
        command = "cd %s && %sTERM=%s SAMPLE=%s HANG_UP=%s sh pane.sh" % (
            shlex.quote(work), "TERMINFO=%s " % shlex.quote(terminfo) if terminfo else "", term,
            shlex.quote(sample), "1" if hang_up else "")
        # In the same tmux command as the session, so that the hook is in
        # place before the server reads anything from the pane.
        hook = [";", "set-hook", "-g", "alert-bell", "capture-pane -t t -b bell ; save-buffer -b bell "
                + shlex.quote(os.path.join(work, bell))] if bell else []
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "t", command, *hook)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True, timeout=10).stdout

    def lines(self, escapes=False):
        out = self.tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", "t")
        return out.split("\n")

    def display(self, fmt):
        return self.tmux("display", "-p", "-t", "t", fmt).strip()

    def file(self, name):
        path = os.path.join(self.work, name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def kill_program(self):
        """Ends the program the pane started, when it is still there: nothing
        else ends one that missed its hang-up."""
        pid = self.file("pid")
        if pid:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=10)
        # kill-server leaves the socket file behind in tmux's folder.
        folder = os.environ.get("TMUX_TMPDIR", "/tmp") + "/tmux-%d" % os.getuid()
        try:
            os.unlink(os.path.join(folder, self.socket))
        except OSError:
            pass


# Every wait of a case shares one bound, so that a case never lasts long.
DEADLINE = [0.0]


def wait_for(what, probe, ok=bool):
    """Polls probe() until ok() accepts what it gives, and returns that; raises
    Failure, with what the last poll saw, once the case's time is up."""
    value = None
    while time.monotonic() < DEADLINE[0]:
        value = probe()
        if ok(value):
            return value
        time.sleep(0.05)
    raise Failure("timed out waiting for %s (last seen: %r)" % (what, value))


def cell_colours(lines):
    """The SGR parameters in force at each cell of the lines that
    capture-pane -e gave, row by row. tmux writes only what changes from one
    cell to the next, the end of a line included: what is in force at the end
    of a row still holds at the start of the next."""
    rows, attributes, fg, bg = [], set(), None, None
    for line in lines:
        cells, i = [], 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if not m:
                cells.append(attributes | {fg, bg} - {None})
                i += 1
                continue
            for p in m.group(1).split(";"):
                if p in ("", "0"):
                    attributes, fg, bg = set(), None, None
                elif p.startswith("3") or p.startswith("9"):
                    fg = p
                elif p.startswith("4") or p.startswith("10"):
                    bg = p
                else:
                    attributes.add(p)
            i += m.end()
        rows.append(cells)
    return rows


def colours_at(lines, row, col):
    """The SGR parameters in force at one cell; empty while it is not drawn."""
    rows = cell_colours(lines)
    return rows[row][col] if row < len(rows) and col < len(rows[row]) else set()


def box_drawn(pane):
    lines = pane.lines()
    return all(len(lines) > r and lines[r].rstrip() == text for r, text in BOX.items())


def check_ending(pane, c):
    """The exit code and standard error that the case expects, and the
    terminal's settings as they were (but after a hang-up)."""
    code = int(pane.file("rc"))
    if code != c["code"]:
        raise Failure("exit code %d, expected %d" % (code, c["code"]))
    err, expected = pane.file("err"), c.get("err", "")
    if expected is Ellipsis and (err.count("\n") != 1 or not err.endswith("\n")):
        raise Failure("standard error %r, expected one line" % err)
    if isinstance(expected, str) and err != expected:
        raise Failure("standard error %r, expected %r" % (err, expected))
    if not c.get("hang_up") and pane.file("before") != pane.file("after"):
        raise Failure("stty -g differs after the program:\n%s\n---\n%s" %
                      (pane.file("before"), pane.file("after")))


def run_case(sample, c):
    term = c.get("term", "tmux-256color")
    DEADLINE[0] = time.monotonic() + 20
    work = tempfile.mkdtemp(prefix="gesterr-tmux-")
    terminfo = None
    if term == "nocup":
        terminfo = os.path.join(work, "terminfo")
        with open(os.path.join(work, "nocup.src"), "w") as f:
            f.write(NOCUP)
        subprocess.run(["tic", "-o", terminfo, os.path.join(work, "nocup.src")], check=True,
                       capture_output=True, timeout=10)
    pane = Pane(work, sample, term, c.get("hang_up", False), terminfo=terminfo)
    try:
        if c.get("refused"):
            wait_for("the end of the program", lambda: pane.file("done") is not None)
            check_ending(pane, c)
            # Nothing was drawn: the shell's screen holds its mark alone.
            screen = [line for line in pane.lines() if line.strip()]
            if screen != ["MARK"]:
                raise Failure("the pane after the refusal:\n" + "\n".join(pane.lines()))
            return
        wait_for("the box", lambda: box_drawn(pane))
        # The cursor stands, shown, where the last DEVOUT left it: row 6, column 16.
        wait_for("the cursor at x 16, y 6, shown",
                 lambda: pane.display("#{cursor_x} #{cursor_y} #{cursor_flag}"),
                 lambda v: v == "16 6 1")
        if term in LINE_SGR:
            wait_for("the blinking line in %s" % sorted(LINE_SGR[term]),
                     lambda: colours_at(pane.lines(escapes=True), 6, 6),
                     lambda v: v == LINE_SGR[term])

        if "signal" in c:
            os.kill(int(wait_for("the pid", lambda: pane.file("pid"))), c["signal"])
        if c.get("hang_up"):
            pane.close()  # the pane's terminal goes, its processes stay
        # In one command, so that a key meant for the timed wait is there in time.
        if c.get("keys"):
            pane.tmux("send-keys", "-t", "t", *c["keys"])
        if c.get("then_hidden"):
            wait_for("the hidden cursor", lambda: pane.display("#{cursor_flag}"),
                     lambda v: v == "0")
            pane.tmux("send-keys", "-t", "t", "Enter")

        wait_for("the end of the program", lambda: pane.file("done") is not None)
        check_ending(pane, c)
        if c.get("hang_up"):
            return  # no terminal left to look at
        # The alternate screen is gone: the shell's own screen is back; or,
        # on a terminal without one, the screen is cleared.
        screen = "\n".join(pane.lines())
        if c.get("cleared"):
            if screen.strip():
                raise Failure("the pane is not cleared after the program:\n" + screen)
        elif "MARK" not in screen or "═" in screen:
            raise Failure("the pane after the program:\n" + screen)
    finally:
        pane.close()
        if c.get("hang_up"):
            pane.kill_program()
        shutil.rmtree(work, ignore_errors=True)


def run_named_case(script, cases, run):
    """The main of a script that runs one case of `cases`, named by its
    second argument, with run(program, case): 0 when it passes, 1 when it
    fails, 77 (skipped) without tmux."""
    if len(sys.argv) != 3 or sys.argv[2] not in cases:
        print("usage: %s PROGRAM CASE; cases: %s" % (script, " ".join(cases)), file=sys.stderr)
        return 1
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    name = sys.argv[2]
    try:
        run(os.path.abspath(sys.argv[1]), cases[name])
    except Failure as e:
        print("FAIL %s %s: %s" % (script, name, e))
        return 1
    print("ok %s %s" % (script, name))
    return 0


def main():
    if len(sys.argv) != 3 or (sys.argv[2] not in CASES and sys.argv[2] not in ("keys", "signals")):
        print("usage: tmux_test.py SAMPLE CASE; cases: keys signals " + " ".join(CASES),
              file=sys.stderr)
        return 1
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    sample, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    # "keys": Enter for the wait without limit, then the key for the timed one.
    if case == "keys":
        runs = {key: dict(keys=["Enter", key], code=code & 0xFF) for key, code in KEYS.items()}
    elif case == "signals":
        runs = {"SIG" + name: dict(signal=getattr(signal, "SIG" + name), err=None,
                                   code=128 + getattr(signal, "SIG" + name)) for name in SIGNALS}
    else:
        runs = {case: CASES[case]}
    failed = False
    for name, c in runs.items():
        try:
            run_case(sample, c)
        except Failure as e:
            print("FAIL %s: %s" % (name, e))
            failed = True
    if failed:
        return 1
    print("ok " + sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
