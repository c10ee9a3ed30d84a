#!/usr/bin/env python3
"""Runs the data-entry example in a real terminal, a tmux pane of 80 x 25,
from a temporary copy of its folder whose table of towns has been moved away:
leaving VILLE shows the open error's dialog; the test puts the table back
while the dialog waits and chooses Retry, and the form goes on: the town is
accepted and the cursor stands in NAISSANCE. Esc then ends the program with
exit code 0.

Usage: tmux_saisie.py SAISIE. Exit code 0 when it passes, 1 when it fails, 77
when tmux is not installed."""
import os
import shutil
import sys
import tempfile
import time

# The terminal harness of the screen tests: Pane, wait_for, Failure.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
import tmux_test  # noqa: E402

NAISSANCE = "11 26"  # cursor row and column on the first position of NAISSANCE


def run(saisie):
    tmux_test.DEADLINE[0] = time.monotonic() + 30
    work = tempfile.mkdtemp(prefix="s")
    folder = os.path.join(work, "s")
    shutil.copytree(os.path.dirname(saisie), folder)
    towns = os.path.join(folder, "VILLES.DBF")
    os.rename(towns, towns + ".BAK")
    pane = tmux_test.Pane(folder, os.path.join(folder, os.path.basename(saisie)), "tmux-256color")
    screen = lambda: "\n".join(pane.lines())  # noqa: E731
    try:
        tmux_test.wait_for("the form", lambda: "Fiche client" in screen())
        pane.tmux("send-keys", "-t", "t", "Enter", "Enter", "Enter")
        tmux_test.wait_for("the open error", lambda: "VILLES.DBF" in screen() and "Réessayer" in screen())
        os.rename(towns + ".BAK", towns)
        pane.tmux("send-keys", "-t", "t", "R")
        tmux_test.wait_for("the form after Retry",
                           lambda: "Réessayer" not in screen()
                           and pane.display("#{cursor_y} #{cursor_x}") == NAISSANCE)
        if "indisponible" in screen() or "inconnue" in screen():
            raise tmux_test.Failure("the town was refused after Retry:\n" + screen())
        pane.tmux("send-keys", "-t", "t", "Escape")
        tmux_test.wait_for("the end of the program", lambda: pane.file("done") is not None)
        code = int(pane.file("rc"))
        if code != 0:
            raise tmux_test.Failure("exit code %d, expected 0; standard error %r" % (code, pane.file("err")))
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if shutil.which("tmux") is None:
        print("tmux is not installed")
        return 77
    try:
        run(sys.argv[1])
    except tmux_test.Failure as f:
        print("FAIL:", f)
        return 1
    print("saisie under tmux: Retry goes on with the form")
    return 0


if __name__ == "__main__":
    sys.exit(main())
