#!/usr/bin/env python3
"""Runs the exit tests' program (program/ending_program.cpp) in a real
terminal, a tmux pane of 80 x 25, ends it by a signal or by closing the
terminal, and checks that the edit it left pending is in its table
(python3-dbfread), that its indexes hold the record's keys (the program's own
"check" run), and, while the terminal is there, that it is as it was.

Usage: exit_tmux.py PROGRAM CASE. Exit code 0 when the case passes, 1 when it
fails, 77 when tmux is not installed."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The terminal harness of the screen tests: Pane, wait_for, Failure.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
import tmux_test  # noqa: E402

DBF_PYTHON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "db", "dbf_python.py")
ROW = ["Dupont", "Reims", "client depuis 1991"]

# way: how the program ends once ready; notice: "Q" is pressed and the
# signal waits for the closing notice; close: the terminal goes instead of a
# signal, so only the program itself can tell its exit code; own_session: it
# runs under setsid.
CASES = {
    # SIGHUP while it waits for a key.
    "sighup_key": dict(way="key", signal=signal.SIGHUP, code=128 + signal.SIGHUP),
    # The terminal window closes while it waits for a key.
    "window_closed": dict(way="key", close=True, code=128 + signal.SIGHUP),
    # The same for a program in a session of its own, which the hang-up
    # reaches only through its reads: no SIGHUP comes.
    "window_closed_own_session": dict(way="key", close=True, own_session=True,
                                      code=128 + signal.SIGHUP),
    # SIGTERM while the report's closing notice waits: the end comes at once.
    "sigterm_notice": dict(way="error", notice=True, signal=signal.SIGTERM,
                           code=128 + signal.SIGTERM, report=True),
}


def check_table(program, work):
    out = subprocess.run(["/usr/bin/python3", DBF_PYTHON, "read", os.path.join(work, "CLIENTS.DBF")],
                         capture_output=True, text=True, timeout=30)
    rows = out.stdout.splitlines()[1:]
    if out.returncode != 0 or [json.loads(r) for r in rows] != [ROW]:
        raise tmux_test.Failure("the table holds %r (%s)" % (rows, out.stdout + out.stderr))
    env = {k: v for k, v in os.environ.items() if not k.startswith("MORVANE_")}
    env.update(MORVANE_KEYS="", ENDING_WAY="check")
    check = subprocess.run([program], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=30)
    if check.returncode != 0:
        raise tmux_test.Failure("the indexes lack the record's keys (check: %d)" % check.returncode)


def run(program, c):
    tmux_test.DEADLINE[0] = time.monotonic() + 30
    work = tempfile.mkdtemp(prefix="gesterr-tmux-exit-")
    copy = os.path.join(work, "ending_program")
    shutil.copy(program, copy)  # the report goes beside the program
    for name in [k for k in os.environ if k.startswith("MORVANE_")]:
        del os.environ[name]
    os.environ.update(ENDING_WAY=c["way"], ENDING_READY=os.path.join(work, "ready"),
                      ENDING_CODE=os.path.join(work, "code"))
    started = copy
    if c.get("own_session"):
        started = os.path.join(work, "own_session.sh")
        with open(started, "w") as f:
            f.write('#!/bin/sh\nexec setsid -w "%s"\n' % copy)
        os.chmod(started, 0o755)
    pane = tmux_test.Pane(work, started, "tmux-256color")
    try:
        tmux_test.wait_for("the program to be ready", lambda: pane.file("ready"))
        if c.get("notice"):
            tmux_test.wait_for("the dialog", lambda: "Quitter l'application" in "\n".join(pane.lines()))
            pane.tmux("send-keys", "-t", "t", "Q")
            tmux_test.wait_for("the closing notice", lambda: "a été créé" in "\n".join(pane.lines()))
        else:
            # The wait for a key has drawn the screen: the alternate one is up.
            tmux_test.wait_for("the program's screen", lambda: "MARK" not in "\n".join(pane.lines()))
        if c.get("close"):
            pane.close()
        else:
            os.kill(int(tmux_test.wait_for("the pid", lambda: pane.file("pid"))), c["signal"])
        # The program writes its code as its last step, a whole line; the
        # pane's script is done after it (with no code when a signal killed it).
        tmux_test.wait_for("the end of the program",
                           lambda: (pane.file("code") or "").endswith("\n") or pane.file("done") is not None)
        code = pane.file("code") or "none (rc %s)" % (pane.file("rc") or "").strip()
        if code.strip() != str(c["code"]):
            raise tmux_test.Failure("exit code %s, expected %d; standard error %r" %
                                    (code.strip(), c["code"], pane.file("err")))
        if not c.get("close"):
            tmux_test.wait_for("the end of the pane's script", lambda: pane.file("done") is not None)
            if int(pane.file("rc")) != c["code"]:
                raise tmux_test.Failure("the shell saw exit code %s" % pane.file("rc").strip())
            if pane.file("err") != "":
                raise tmux_test.Failure("standard error %r" % pane.file("err"))
            if pane.file("before") != pane.file("after"):
                raise tmux_test.Failure("stty -g differs after the program")
            screen = "\n".join(pane.lines())
            if "MARK" not in screen:
                raise tmux_test.Failure("the pane after the program:\n" + screen)
        # A report is written whole: its trailer is its last line.
        path = os.path.join(work, "ERREUR.LOG")
        report = open(path, "rb").read() if os.path.isfile(path) else b""
        if report.endswith(b" Fin du rapport *\r\n") != c.get("report", False):
            raise tmux_test.Failure("ERREUR.LOG %s" % ("not whole" if c.get("report") else "written"))
        check_table(copy, work)
    finally:
        pane.close()
        if pane.file("code") is None:
            pane.kill_program()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(tmux_test.run_named_case("exit_tmux.py", CASES, run))
