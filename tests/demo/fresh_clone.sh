#!/bin/sh
# A new user's first steps: the repository (its committed state) cloned into
# a temporary folder, where `make demo`, the README's first command, sets up
# (nothing to install when the packages are there), builds from nothing and
# runs the program. Each run is scripted, without a terminal, and must end
# with the one line that explains the program's exit code.
#
# Usage: fresh_clone.sh REPOSITORY. Exit code 0 when every run passes.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/gesterr-fresh-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# Nothing of the surrounding build leaks in: no make of ours, no settings.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD SANBUILD JOBS MORVANE_KEYS MORVANE_SCREENS MORVANE_MACHINE
git clone -q "$1" "$work/gesterr" || exit 1
cd "$work/gesterr" || exit 1

failed=0
# run KEYS STATUS LINE: make demo with the key script KEYS must end with
# STATUS and print LINE as the program's last words.
run() {
    out=$(MORVANE_KEYS=$1 make demo JOBS=6 </dev/null 2>&1)
    status=$?
    if [ "$status" -ne "$2" ] || ! printf '%s\n' "$out" | grep -qxF "$3"; then
        printf 'FAIL %s: make demo ended with %s, expected %s and the line "%s"; its output:\n%s\n' \
            "$1" "$status" "$2" "$3" "$out" | tail -n 40
        failed=1
    fi
}
run 'S' 0 "the program ended with exit code 0: the operation was stopped"
run 'Q{WAIT}{ENTER}' 0 "the program ended with exit code 1: the report was written (build/demo/ERREUR.LOG)"
run '{FOO}' 2 "the program ended with exit code 2: it refused to start (the line above tells why)"
[ -f build/demo/ERREUR.LOG ] || { echo "FAIL: no build/demo/ERREUR.LOG"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok fresh clone"
exit "$failed"
