#!/usr/bin/env python3
"""Runs the demonstration program in a real terminal, a tmux pane of 80 x 25,
from a temporary copy of its folder: its string overflow dialog must stand in
the right cells and colours, be in view when its bell comes, and each way out
must end the program with its exit code and leave the terminal as it was:
quit writes ERREUR.LOG beside the program and shows the closing notice, which
Enter ends; stop writes no report; SIGTERM while the dialog waits counts as
quit, and its closing notice waits for no key.

Usage: tmux_demo.py DEMO RUN. Exit code 0 when it passes, 1 when it fails, 77
when tmux is not installed."""
import os
import shutil
import signal
import sys
import tempfile
import time

# The terminal harness of the screen tests: Pane, wait_for, Failure.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen"))
import tmux_test  # noqa: E402

LINES = ["+ Description de l'erreur interne", "   -> Dépassement de chaîne", "",
         "+ Opération fautive", "   -> SPACE", "", "", "     <<< CHOISISSEZ UNE ACTION... >>>"]
CAPTIONS = {4: "      Réessayer      ", 7: "  Action par défaut  ",
            10: " Stopper l'opération ", 13: "Quitter l'application"}


def dialog_rows():
    """The text of every row from the dialog's layout: the box at rows 3 to 16,
    columns 5 to 73, its message lines from column 7, the buttons at columns
    50 to 72; every other row blank."""
    rows = {r: "" for r in range(25)}
    rows[3] = "     ┌" + "─" * 29 + " Problème ! " + "─" * 26 + "┐"
    rows[16] = "     └" + "─" * 67 + "┘"
    for r in range(4, 16):
        top = max(t for t in CAPTIONS if t <= r)
        button = ["┌" + "─" * 21 + "┐", "│" + CAPTIONS[top] + "│", "└" + "─" * 21 + "┘"][r - top]
        line = LINES[r - 5] if 5 <= r <= 12 else ""
        rows[r] = "     │ " + line.ljust(43) + button + "│"
    return rows


def first_wrong_row(lines, rows):
    """'' when the pane shows `rows`, else the first row that differs."""
    for r, text in rows.items():
        seen = lines[r].rstrip() if r < len(lines) else None
        if seen != text:
            return "row %d: %r, expected %r" % (r, seen, text)
    return ""


# Row, first and last column, and the colours there (tmux-256color: 3x and 9x
# foreground, 4x background, 5 blinking).
COLOURS = [
    (3, 5, 34, {"93", "41"}),        # GR+/R box
    (3, 35, 46, {"5", "96", "41"}),  # BG+*/R title
    (5, 7, 39, {"97", "41"}),        # W+/R message line
    (12, 7, 43, {"92", "41"}),       # G+/R call to choose
    (4, 50, 71, {"30", "41"}),       # locked button: upper-left edge N/R ...
    (4, 72, 72, {"97", "41"}),       # ... lower-right edge W+/R
    (5, 51, 71, {"91", "41"}),       # ... caption R+/R, no hot letter
    (8, 51, 71, {"91", "41"}),
    (10, 50, 71, {"97", "41"}),      # raised button: upper-left edge W+/R ...
    (12, 51, 72, {"30", "41"}),      # ... lower-right edge N/R
    (11, 51, 51, {"97", "41"}),      # ... caption W+/R, hot letter G+/R
    (11, 52, 52, {"92", "41"}),
    (11, 53, 71, {"97", "41"}),
    (14, 51, 51, {"92", "41"}),
    (14, 52, 71, {"97", "41"}),
    (4, 74, 75, {"90", "40"}),       # shadow: dark grey on black
    (17, 7, 75, {"90", "40"}),
]


def wrong_colours(escaped):
    """'' when the cells of COLOURS have their colours, else the first that
    has not."""
    rows = tmux_test.cell_colours(escaped)
    for r, first, last, sgr in COLOURS:
        cells = rows[r]
        for c in range(first, last + 1):
            seen = cells[c] if c < len(cells) else None
            if seen != sgr:
                return "row %d col %d in %s, expected %s" % (
                    r, c, sorted(seen) if seen is not None else None, sorted(sgr))
    return ""


def notice_lines(folder):
    """The lines of the closing notice that names the report beside the
    program, `folder` being the program's folder."""
    report = "C:" + os.path.join(folder, "ERREUR.LOG").replace("/", "\\")
    return [" Quitter ", "Le fichier '%s' qui décrit" % report,
            "l'erreur survenue dans l'application", "a été créé...",
            "Prévenir le responsable informatique !", "Vous allez revenir sous DOS", "Ok"]


def notice_missing(text, folder):
    """'' when `text` shows every line of the closing notice, else the first
    line it lacks."""
    return next((line for line in notice_lines(folder) if line not in text), "")


# How each run ends the program once the dialog waits, and whether it leaves
# ERREUR.LOG beside the program.
RUNS = {
    # Q chooses quit: the report is written, then its closing notice waits
    # for Enter.
    "quit": dict(keys=["Q"], notice=True, code=1, report=True),
    # S stops the operation; the driver has no recovery block, so the program ends.
    "stop": dict(keys=["S"], code=0, report=False),
    # SIGTERM counts as quit: the report is written, the notice shown, and
    # the program ends with the signal's code without waiting for a key.
    "sigterm": dict(signal=signal.SIGTERM, code=128 + signal.SIGTERM, report=True),
}


def run(demo, c):
    tmux_test.DEADLINE[0] = time.monotonic() + 30
    work = tempfile.mkdtemp(prefix="gesterr-tmux-demo-")
    folder = os.path.join(work, "d")
    # Without the report of an earlier run in the program's folder (make demo).
    shutil.copytree(os.path.dirname(demo), folder, ignore=shutil.ignore_patterns("ERREUR.LOG"))
    pane = tmux_test.Pane(folder, os.path.join(folder, os.path.basename(demo)), "tmux-256color",
                          bell="bell")
    try:
        rows = dialog_rows()
        tmux_test.wait_for("the dialog", lambda: first_wrong_row(pane.lines(), rows),
                           lambda v: v == "")
        wrong = wrong_colours(pane.lines(escapes=True))
        if wrong:
            raise tmux_test.Failure(wrong)
        if pane.display("#{cursor_flag}") != "0":
            raise tmux_test.Failure("the cursor is shown while the dialog waits")
        # The dialog's beep is heard with the dialog in view.
        bell = tmux_test.wait_for("the bell", lambda: pane.file("bell"),
                                  lambda v: v is not None and v.count("\n") >= 24)
        wrong = first_wrong_row(bell.split("\n"), rows)
        if wrong:
            raise tmux_test.Failure("the pane when the bell came: " + wrong)

        if "signal" in c:
            os.kill(int(tmux_test.wait_for("the pid", lambda: pane.file("pid"))), c["signal"])
        if c.get("keys"):
            pane.tmux("send-keys", "-t", "t", *c["keys"])
        if c.get("notice"):
            tmux_test.wait_for("the closing notice",
                               lambda: notice_missing("\n".join(pane.lines()), folder),
                               lambda v: v == "")
            if not os.path.isfile(os.path.join(folder, "ERREUR.LOG")):
                raise tmux_test.Failure("no ERREUR.LOG beside the program under the notice")
            # The notice's beep too is heard with the notice in view.
            tmux_test.wait_for("the notice at the bell",
                               lambda: notice_missing(pane.file("bell"), folder),
                               lambda v: v == "")
            pane.tmux("send-keys", "-t", "t", "Enter")
        tmux_test.wait_for("the end of the program", lambda: pane.file("done") is not None)
        code = int(pane.file("rc"))
        if code != c["code"]:
            raise tmux_test.Failure("exit code %d, expected %d; standard error %r" %
                                    (code, c["code"], pane.file("err")))
        if pane.file("before") != pane.file("after"):
            raise tmux_test.Failure("stty -g differs after the program:\n%s\n---\n%s" %
                                    (pane.file("before"), pane.file("after")))
        screen = "\n".join(pane.lines())
        if "MARK" not in screen or "┌" in screen:
            raise tmux_test.Failure("the pane after the program:\n" + screen)
        if pane.display("#{cursor_flag}") != "1":
            raise tmux_test.Failure("the cursor is hidden after the program")
        if os.path.isfile(os.path.join(folder, "ERREUR.LOG")) != c["report"]:
            raise tmux_test.Failure("ERREUR.LOG %s" % ("missing" if c["report"] else "written"))
    finally:
        pane.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(tmux_test.run_named_case("tmux_demo.py", RUNS, run))
