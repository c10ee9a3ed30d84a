#!/bin/sh
# Runs the machine-facts program under a machine profile with a key script
# and compares its one screen dump, row by row, with the expected screen:
# all its rows, the blank ones included, trailing blanks of a row cut.
# Usage: profile_runs.sh PROGRAM PROFILE EXPECTED
set -u
screens=$(mktemp -d "${TMPDIR:-/tmp}/profileXXXXXX")
trap 'rm -rf "$screens"' EXIT
MORVANE_MACHINE=$2 MORVANE_KEYS='{ENTER}' MORVANE_SCREENS=$screens "$1" </dev/null
rc=$?
[ "$rc" = 0 ] || { echo "exit code $rc"; exit 1; }
[ -f "$screens/0001.txt" ] && [ ! -e "$screens/0002.txt" ] || { echo "not exactly one screen dump"; exit 1; }
sed 's/ *$//' "$screens/0001.txt" > "$screens/shown"
diff -u "$3" "$screens/shown"
