#!/bin/sh
# Runs the machine-facts program under a machine profile with a key script
# and compares the rows of its one screen dump with the expected rows.
# Usage: profile_runs.sh PROGRAM PROFILE EXPECTED
set -u
screens=$(mktemp -d "${TMPDIR:-/tmp}/profileXXXXXX")
trap 'rm -rf "$screens"' EXIT
MORVANE_MACHINE=$2 MORVANE_KEYS='{ENTER}' MORVANE_SCREENS=$screens "$1" </dev/null
rc=$?
[ "$rc" = 0 ] || { echo "exit code $rc"; exit 1; }
sed 's/ *$//' "$screens/0001.txt" | grep -v '^$' > "$screens/shown"
diff -u "$3" "$screens/shown"
