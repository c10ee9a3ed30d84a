#!/bin/sh
# Checks that every row of the settings tables stands, whole, in the README.
# Fails when the table printer fails, prints no table row, or prints a row
# that the README lacks.
# Usage: readme_settings.sh SETTINGS_TABLE README
set -u
rows=$("$1") || { echo "FAIL: $1 ended with exit code $?"; exit 1; }
rows=$(printf '%s\n' "$rows" | grep '^|')
[ -n "$rows" ] || { echo "FAIL: $1 printed no table row"; exit 1; }
missing=$(printf '%s\n' "$rows" | grep -vxF -f "$2")
[ -z "$missing" ] || { echo "FAIL: rows missing from $2:"; printf '%s\n' "$missing"; exit 1; }
echo "README settings: $(printf '%s\n' "$rows" | wc -l) rows found"
