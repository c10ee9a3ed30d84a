#!/bin/sh
# The demonstration program run for real, quitting at its string overflow,
# in a temporary copy of its folder: the report of a fixed machine compared
# byte for byte with the reviewed golden file, and the report's failures on
# the host (no free handle for the handle probe, a device that takes
# nothing, a file-size limit, and, as an unprivileged user, a read-only
# report and a folder that cannot be written). Every run ends with exit code 1 and keeps the earlier report.
# The golden run fixes every host fact: the machine is the shipped 486
# profile with C: mapped to the test's folder (fixed disk figures), a fixed
# clock and keyboard state; the tables' dates of last update are set to
# 20/03/1991, since the build wrote them on its own day; the environment is
# given whole. Nothing in the report is masked.
# Usage: report_runs.sh DEMO_FOLDER TESTS_FOLDER
set -u
fail=0
work=$(mktemp -d "${TMPDIR:-/tmp}/rXXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
golden="$2/report/demo.golden"
machine="$2/../data/machines/486.profile"

# fresh: a new copy of the program's folder in $work/d, without a report.
fresh() {
    chmod -R u+w "$work/d" 2>/dev/null
    rm -rf "$work/d" "$work/screens"
    cp -r "$1" "$work/d" && mkdir "$work/screens" && chmod -R a+rwX "$work/d" "$work/screens" || exit 1
    # A report that a run by hand left in the program's folder is not ours.
    rm -f "$work/d/ERREUR.LOG"
}
# run NAME [PREFIX...]: the quit path with screen dumps, exit code in $rc.
run() {
    name=$1
    shift
    (cd "$work/d" && MORVANE_KEYS='Q{WAIT}{ENTER}' MORVANE_SCREENS="$work/screens" "$@" ./demo \
        </dev/null >"$work/$name.out" 2>&1)
    rc=$?
    [ "$rc" = 1 ] || { echo "FAIL $name: exit code $rc, expected 1"; cat "$work/$name.out"; fail=1; }
}
# overflow NAME: the error that reached the dialog is the string overflow.
overflow() {
    grep -qF "Problème !" "$work/screens/0001.txt" ||
        { echo "FAIL $1: not the string overflow"; cat "$work/screens/0001.txt"; fail=1; }
}
# notice NAME TEXT: the closing notice, the last screen dumped, shows TEXT.
notice() {
    last=$(ls "$work/screens" | grep '\.txt$' | tail -1)
    grep -qF -- "$2" "$work/screens/$last" ||
        { echo "FAIL $1: the notice lacks '$2'"; cat "$work/screens/$last"; fail=1; }
}
# kept NAME: the report begins with the earlier content.
kept() {
    head -c 9 "$work/d/ERREUR.LOG" | cmp -s - "$work/earlier" ||
        { echo "FAIL $1: the earlier content is lost"; fail=1; }
}
printf 'earlier\r\n' >"$work/earlier"

# profile FILE: the shipped 486 profile, with C: in $work.
profile() {
    { cat "$machine"
      printf '[services]\nint16.shift = 20h\n[dos]\ndrive.C = "%s"\ncurrent = C\n' "$work"
      printf '[runtime]\nclock = "1991-03-21 14:05:09"\n'
    } >"$1"
}
# The environment of the golden run: DOS strings, secrets under names that
# tell of them, a name with KEY inside a word, and the key script.
secrets="s3cr3t-api tiger-pw gh_tok_123 sessid-42 ssh-private-1"
golden_env() {
    env -i PATH='C:\DOS;C:\MORVANE' COMSPEC='C:\COMMAND.COM' PROMPT='$P$G' TEMP='C:\TEMP' \
        API_KEY=s3cr3t-api DB_PASSWORD=tiger-pw GITHUB_TOKEN=gh_tok_123 SESSION_ID=sessid-42 \
        SSH_KEY=ssh-private-1 KEYBOARD=fr MORVANE_MACHINE=../machine.profile MORVANE_KEYS='Q{WAIT}{ENTER}' \
        MORVANE_SCREENS=../screens "$@"
}

fresh "$1"
profile "$work/machine.profile"
for table in EXEMPLE INFO; do
    printf '\133\003\024' | dd of="$work/d/$table.DBF" bs=1 seek=1 conv=notrunc 2>/dev/null
done
run golden golden_env
if ! cmp -s "$work/d/ERREUR.LOG" "$golden"; then
    echo "FAIL golden: the report differs from $golden (- golden, + report):"
    iconv -f CP437 -t UTF-8 "$golden" >"$work/golden.txt"
    iconv -f CP437 -t UTF-8 "$work/d/ERREUR.LOG" >"$work/report.txt"
    diff -u "$work/golden.txt" "$work/report.txt" | head -40
    fail=1
fi
for secret in $secrets; do
    ! grep -qF "$secret" "$work/d/ERREUR.LOG" || { echo "FAIL golden: $secret is in the report"; fail=1; }
done
notice golden "a été créé..."

# No handle left for the handle probe (files = 11: 5 to 9 the tables, 10 the
# report): its refused open cuts nothing, the report is the golden one but
# for the two handle counts, and the notice tells of a whole report.
fresh "$1"
profile "$work/machine.profile"
sed -i 's/^files = 40/files = 11/' "$work/machine.profile"
for table in EXEMPLE INFO; do
    printf '\133\003\024' | dd of="$work/d/$table.DBF" bs=1 seek=1 conv=notrunc 2>/dev/null
done
run handles golden_env
sed -e 's/^\(     -> libres                  : \)30\r$/\11\r/' \
    -e 's/^\(     -> maximum                 : \)39\r$/\1-2\r/' "$golden" >"$work/handles.golden"
cmp -s "$work/d/ERREUR.LOG" "$work/handles.golden" || {
    echo "FAIL handles: the report is not the golden one with 1 handle free and maximum -2:"
    diff "$work/handles.golden" "$work/d/ERREUR.LOG" | head -20
    fail=1
}
notice handles "a été créé..."

# A link to a device that takes nothing: every line is lost.
fresh "$1"
ln -s /dev/full "$work/d/ERREUR.LOG"
run full
notice full "est tronqué suite à une erreur DOS :"
notice full "'Erreur d'écriture'"

# A file-size limit of 4 KB (8 blocks of 512 bytes) cuts the report.
fresh "$1"
cp "$work/earlier" "$work/d/ERREUR.LOG"
run limit sh -c 'ulimit -f 8 && exec "$0"'
size=$(wc -c <"$work/d/ERREUR.LOG")
[ "$size" = 4096 ] || { echo "FAIL limit: $size bytes, expected 4096"; fail=1; }
kept limit
notice limit "est tronqué suite à une erreur DOS :"
notice limit "'Erreur d'écriture'"

# As a user who may not write the file or the folder.
as_user() {
    if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}
fresh "$1"
cp "$work/earlier" "$work/d/ERREUR.LOG"
chmod 444 "$work/d/ERREUR.LOG"
run readonly as_user env
overflow readonly
cmp -s "$work/d/ERREUR.LOG" "$work/earlier" || { echo "FAIL readonly: the file changed"; fail=1; }
notice readonly "n'a pas pu être créé suite à une erreur DOS :"
notice readonly "'Accés refusé'"

fresh "$1"
chmod 555 "$work/d"
run folder as_user env
overflow folder
[ ! -e "$work/d/ERREUR.LOG" ] || { echo "FAIL folder: a report was made"; fail=1; }
notice folder "n'a pas pu être créé suite à une erreur DOS :"
notice folder "'Accés refusé'"

[ "$fail" = 0 ] && echo "report runs: all as expected"
exit "$fail"
