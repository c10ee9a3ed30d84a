#!/bin/sh
# Checks that the README's pictures are those the program draws today: remakes
# them into a temporary folder and compares them, byte for byte and by name,
# with docs/pictures. Fails when a picture differs, is missing, or is no
# longer made; `make pictures` mends it.
# Usage: readme_pictures.sh BUILD_FOLDER PICTURE_FOLDER
set -u
here=$(dirname "$0")
fresh=$(mktemp -d "${TMPDIR:-/tmp}/readme_picturesXXXXXX")
trap 'rm -rf "$fresh"' EXIT
sh "$here/make_pictures.sh" "$1" "$fresh" >/dev/null || { echo "FAIL: make_pictures.sh failed"; exit 1; }
made=$(cd "$fresh" && ls)
kept=$(cd "$2" && ls)
[ -n "$made" ] || { echo "FAIL: no picture made"; exit 1; }
[ "$made" = "$kept" ] || { echo "FAIL: pictures made: $made; pictures kept in $2: $kept"; exit 1; }
for name in $made; do
    cmp -s "$fresh/$name" "$2/$name" || { echo "FAIL: $2/$name is not the picture drawn today (make pictures)"; exit 1; }
done
echo "README pictures: $(echo $made) as drawn today"
