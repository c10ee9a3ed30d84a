#!/bin/sh
# Remakes the README's pictures: each is a screen dump of a scripted run,
# drawn by screen_png. The runs use a copy of the program's folder, so the
# build folder stays as it was.
# Usage: make_pictures.sh BUILD_FOLDER PICTURE_FOLDER
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/picturesXXXXXX")
trap 'rm -rf "$work"' EXIT

# picture NAME PROGRAM KEYS SCREEN [ABSENT]: runs PROGRAM (a path under the
# build folder) from a copy of its folder, without the file ABSENT when one
# is named, with the key script KEYS, and draws its screen dump number SCREEN
# (0001 is the first wait for a key) as NAME.png. Drive C: is the copied
# folder, so that a path on the screen is the same in every run.
picture() {
    rm -rf "$work/run"
    mkdir -p "$work/run/screens"
    cp -r "$(dirname "$build/$2")" "$work/run/folder"
    [ -z "${5:-}" ] || rm "$work/run/folder/$5"
    printf '[dos]\ndrive.C = "%s"\n' "$work/run/folder" > "$work/run/machine.profile"
    (cd "$work/run/folder" &&
     MORVANE_MACHINE="$work/run/machine.profile" MORVANE_KEYS=$3 MORVANE_SCREENS="$work/run/screens" \
     "./$(basename "$2")" </dev/null >/dev/null 2>&1) || :
    if [ ! -f "$work/run/screens/$4.bin" ]; then
        echo "make_pictures: $1: the run of $2 with '$3' dumped no screen $4" >&2
        exit 1
    fi
    "$build/tools/screen_png" "$work/run/screens/$4.bin" "$out/$1.png"
    echo "$out/$1.png"
}

# The demonstration's string overflow: the dialog, then after "Q" and the
# report, the closing notice.
picture error-dialog demo/demo 'Q{WAIT}{ENTER}' 0001
picture closing-notice demo/demo 'Q{WAIT}{ENTER}' 0003
# The data-entry example: its form, then, without its towns' table, the
# error of leaving VILLE, which opens it.
picture saisie-form examples/saisie/saisie '{ENTER}{ESC}' 0002
picture saisie-dialog examples/saisie/saisie '{ENTER}{ENTER}{ENTER}Q{WAIT}{ENTER}' 0004 VILLES.DBF
