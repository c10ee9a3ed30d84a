#!/bin/sh
# The installed tree as an application meets it: installs the build into a
# temporary prefix, checks what the tree holds, builds the application of
# tests/install/app from a copy outside this repository with find_package,
# and runs it with a key script. Also checks that the README's guide shows
# that application's files as they stand.
# Usage: install_app.sh BUILD_DIR SOURCE_DIR CXX_COMPILER CMAKE_GENERATOR
set -u
build=$1 source=$2 cxx=$3 generator=$4
fail=0
work=$(mktemp -d "${TMPDIR:-/tmp}/installXXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
say() { echo "FAIL $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL cmake --install"; exit 1; }

# Headers: copies of the repository's, none of the private ones, and each one
# compiles alone with the installed tree as the only include folder (so none
# includes a header that was left out).
headers=$(cd "$prefix/include/gesterr" && find . -type f | sed 's|^\./||' | sort)
[ -n "$headers" ] || say "no header installed"
for h in $headers; do
  cmp -s "$prefix/include/gesterr/$h" "$source/$h" || say "header $h is not the repository's"
  case $h in
    handler/errorsys.h | platform/db/workarea.h) ;;
    report/* | probes/* | ui/* | handler/* | platform/pc/* | platform/db/* | \
    platform/screen/terminal.h | platform/screen/scripted.h | platform/screen/frontend.h | \
    platform/rt/config.h | platform/dos/dos.h | platform/dos/names.h)
      say "private header $h installed" ;;
  esac
  echo "#include \"$h\"" | "$cxx" -std=c++20 -fsyntax-only -I "$prefix/include/gesterr" -x c++ - \
    2>"$work/header.log" || { cat "$work/header.log"; say "header $h does not compile alone"; }
done
# Nothing of the tests, benchmarks or other tools of the build. (The library
# folder may have a multiarch part, lib/x86_64-linux-gnu/ under /usr.)
libdir='lib[^/]*/\([^/]*/\)\{0,1\}'
others=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -v \
  -e '^include/gesterr/.*\.h$' -e "^${libdir}libgesterr_[a-z]*\\.a\$" -e "^${libdir}cmake/gesterr/gesterr-" \
  -e '^share/gesterr/machines/[a-z0-9]*\.profile$' -e '^share/gesterr/[a-z]*\.txt$' \
  -e '^bin/make_demo_tables$' -e '^bin/gesterr-dbf$' -e '^bin/gesterr-log$')
[ -z "$others" ] || say "installed beyond the libraries, headers, data, tools and package: $others"
diff -r "$source/data/machines" "$prefix/share/gesterr/machines" >/dev/null \
  || say "machine profiles differ from data/machines"

# The table tool over the installed fixtures.
"$prefix/bin/make_demo_tables" "$prefix/share/gesterr" "$work/tables" >"$work/tables.log" 2>&1 \
  || { cat "$work/tables.log"; say "make_demo_tables"; }
for t in EXEMPLE.DBF EXEMPLE.DBT NOM.NTX VILLE.NTX INFO.DBF; do
  [ -s "$work/tables/$t" ] || say "make_demo_tables made no $t"
done
(cd "$work/tables" && "$prefix/bin/gesterr-dbf" check EXEMPLE.DBF NOM.NTX VILLE.NTX) >"$work/check.log" 2>&1 \
  || { cat "$work/check.log"; say "the installed gesterr-dbf check"; }
"$prefix/bin/gesterr-log" --help >/dev/null || say "the installed gesterr-log"

# The application, built outside the repository from the installed package
# alone, with the compiler of this build (a sanitized build needs its own).
cp -r "$source/tests/install/app" "$work/app"
cmake -S "$work/app" -B "$work/app/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/app.log" 2>&1 \
  && cmake --build "$work/app/build" -j 2 >>"$work/app.log" 2>&1 \
  || { cat "$work/app.log"; echo "FAIL the application does not build"; exit 1; }

# Run from a folder of its own, which its table goes into: the dialog of the
# data type error waits for a key, "Q" writes the report beside the
# executable and its notice waits for a key, then the program ends with
# exit code 1.
mkdir "$work/run" "$work/screens"
(cd "$work/run" && MORVANE_KEYS='Q{WAIT}{ENTER}' MORVANE_SCREENS="$work/screens" \
  "$work/app/build/clients" </dev/null >"$work/run.out" 2>&1)
rc=$?
[ "$rc" = 1 ] || { cat "$work/run.out"; say "exit code $rc after Q, expected 1"; }
[ -s "$work/run/CLIENTS.DBF" ] || say "no CLIENTS.DBF in the folder the application ran from"
for shown in "Erreur !" "-> Type de données" "Opération fautive" "-> FIELDPUT" \
             "Quitter l'application"; do
  grep -qF -- "$shown" "$work/screens/0001.txt" \
    || { cat "$work/screens/0001.txt"; say "the dialog lacks '$shown'"; }
done

report=$work/app/build/ERREUR.LOG
[ -s "$report" ] || say "no ERREUR.LOG beside the executable"
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$(find "$prefix" -name gesterr-config-version.cmake)")
grep -aqF "(gesterr $version)" "$report" || say "the report does not show the package's version $version"
# The report is code page 437: the é of "Appelé" is one byte that is no UTF-8.
line=$(grep -n 'FIELDPOS("SOLDE")' "$work/app/main.cpp" | cut -d: -f1)
LC_ALL=C grep -aq "Appel. depuis  *: CLIENTS (ligne $line)" "$report" \
  || say "the report's call stack lacks CLIENTS (ligne $line)"
last=$(ls "$work/screens" | grep '\.txt$' | tail -1)
grep -qF -- "build\\ERREUR.LOG' qui décrit" "$work/screens/$last" \
  || { cat "$work/screens/$last"; say "the closing notice does not name the report"; }

# The guide shows the application's files as they stand.
for f in CMakeLists.txt main.cpp; do
  python3 - "$source/README.md" "$source/tests/install/app/$f" <<'PY' || say "README's guide lacks app/$f as it stands"
import sys
readme, part = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
sys.exit(0 if "```\n" + part + "```\n" in readme else 1)
PY
done

[ "$fail" = 0 ] && echo "install: all as expected"
exit "$fail"
