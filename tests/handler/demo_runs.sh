#!/bin/sh
# The demonstration program as a user runs it, with a key script and screen
# dumps, in a temporary copy of its folder: a missing table reaches the
# handler before the driver's first statement is done. (The string overflow
# dialog and its quit and stop choices are checked cell by cell in
# tests/demo/dialog_test.cpp.)
# Usage: demo_runs.sh DEMO_FOLDER
set -u
fail=0
# Short names, so that the dialog shows the whole path of a file.
work=$(mktemp -d "${TMPDIR:-/tmp}/hXXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$1" "$work/d" || exit 1
cd "$work/d" || exit 1

# run NAME KEYS: runs the program, keeps its exit code in $rc and its screen
# dumps in $work/NAME.
run() {
    mkdir "$work/$1"
    MORVANE_KEYS=$2 MORVANE_SCREENS="$work/$1" ./demo </dev/null >"$work/$1.out" 2>&1
    rc=$?
}
expect_rc() {
    [ "$rc" = "$2" ] || { echo "FAIL $1: exit code $rc, expected $2"; cat "$work/$1.out"; fail=1; }
}
expect_shown() {
    grep -qF -- "$3" "$work/$1/$2" || { echo "FAIL $1: $2 lacks '$3'"; cat "$work/$1/$2"; fail=1; }
}
expect_dumps() {
    n=$(ls "$work/$1" | grep -c '\.txt$')
    [ "$n" = "$2" ] || { echo "FAIL $1: $n screens, expected $2"; fail=1; }
}

mv EXEMPLE.DBF EXEMPLE.BAK
run missing 'Q{WAIT}{ENTER}'
expect_rc missing 1
expect_dumps missing 3  # the dialog, the half second of the pressed button, the notice
expect_shown missing 0001.txt "Erreur !"
expect_shown missing 0001.txt "│    -> Fichier introuvable"
expect_shown missing 0001.txt "│ + Fichier incriminé"
expect_shown missing 0001.txt "│    -> C:"
expect_shown missing 0001.txt "\\d\\EXEMPLE.DBF "
expect_shown missing 0003.txt "\\d\\ERREUR.LOG' qui décrit"
expect_shown missing 0003.txt "a été créé..."

[ "$fail" = 0 ] && echo "demo runs: all as expected"
exit "$fail"
