#!/bin/sh
# The installed tree as an application meets it. Builds the package from the
# source tree as `make install` does (no tests, no link-time code), static
# or shared, installs it into a temporary prefix and checks what the tree
# holds; then builds the application of tests/install/app from copies outside
# this repository three ways (CMake with find_package, CMake with
# add_subdirectory of the source tree, its Makefile with pkg-config) and runs
# each with a key script. Also checks that the README's guide shows the
# application's files as they stand.
# Usage: install_app.sh static|shared SOURCE_DIR CXX_COMPILER CMAKE_GENERATOR
set -u
kind=$1 source=$2 cxx=$3 generator=$4
fail=0
work=$(mktemp -d "${TMPDIR:-/tmp}/install-$kind-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
say() { echo "FAIL [$kind] $*"; fail=1; }
shared=OFF; [ "$kind" = shared ] && shared=ON
# configure SOURCE BUILD [OPTION...]: a CMake configuration with this test's
# compiler and generator; its output goes to BUILD.log.
configure() {
  s=$1 b=$2; shift 2
  cmake -S "$s" -B "$b" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_SHARED_LIBS=$shared "$@" \
    >"$b.log" 2>&1
}
build() { cmake --build "$1" -j 8 >>"$1.log" 2>&1; }

configure "$source" "$work/package" -DGESTERR_BUILD_TESTS=OFF -DGESTERR_LTO=OFF \
  && build "$work/package" && cmake --install "$work/package" --prefix "$prefix" >>"$work/package.log" 2>&1 \
  || { tail -n 40 "$work/package.log"; echo "FAIL [$kind] the package does not build and install"; exit 1; }

# Headers: copies of the repository's, none of the private ones. Each one
# compiles after <cstdio>, whose EOF stays usable, with the installed
# include folder as the only one (so none includes a header left out), and
# none defines or undefines a macro.
headers=$(cd "$prefix/include/gesterr" && find . -type f | sed 's|^\./||' | sort)
[ -n "$headers" ] || say "no header installed"
for h in $headers; do
  cmp -s "$prefix/include/gesterr/$h" "$source/$h" || say "header $h is not the repository's"
  case $h in
    handler/errorsys.h | platform/db/workarea.h) ;;
    report/* | probes/* | ui/* | handler/* | platform/pc/* | platform/db/* | \
    platform/screen/terminal.h | platform/screen/scripted.h | platform/screen/frontend.h | \
    platform/rt/config.h | platform/rt/ending.h | platform/dos/dos.h | platform/dos/names.h)
      say "private header $h installed" ;;
  esac
  grep -n '^ *# *\(define\|undef\)' "$prefix/include/gesterr/$h" && say "header $h defines or undefines a macro"
  printf '#include <cstdio>\n#include <gesterr/%s>\nint end_of_file() { return EOF; }\n' "$h" \
    | "$cxx" -std=c++20 -fsyntax-only -I "$prefix/include" -x c++ - 2>"$work/header.log" \
    || { cat "$work/header.log"; say "header <gesterr/$h> does not compile after <cstdio> with EOF"; }
done

# What the tree holds: the modules (static: plain archives, no link-time
# code; shared: versioned, with a soname), the package files, the data and
# the tools; nothing of the tests or benchmarks. (The library folder may
# have a multiarch part, lib/x86_64-linux-gnu/ under /usr.)
libdir='lib[^/]*/\([^/]*/\)\{0,1\}'
if [ "$kind" = static ]; then libs="${libdir}libgesterr_[a-z]*\\.a\$"; else libs="${libdir}libgesterr_[a-z]*\\.so\\(\\.[0-9.]*\\)\\{0,1\\}\$"; fi
others=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | grep -v \
  -e '^include/gesterr/.*\.h$' -e "^$libs" -e "^${libdir}cmake/gesterr/gesterr-" \
  -e "^${libdir}pkgconfig/gesterr\\.pc\$" \
  -e '^share/gesterr/machines/[a-z0-9]*\.profile$' -e '^share/gesterr/[a-z]*\.txt$' \
  -e '^bin/make_demo_tables$' -e '^bin/gesterr-[a-z]*$')
[ -z "$others" ] || say "installed beyond the libraries, headers, data, tools and package: $others"
lib=$(dirname "$(find "$prefix" -name 'libgesterr_rt.*' | head -n 1)")
for m in host rt pc dos screen db get platform ui probes report handler; do
  if [ "$kind" = static ]; then
    [ -f "$lib/libgesterr_$m.a" ] || say "no libgesterr_$m.a"
    objdump -h "$lib/libgesterr_$m.a" 2>/dev/null | grep -q 'gnu\.lto' && say "libgesterr_$m.a carries link-time code"
  else
    soname=$(objdump -p "$lib/libgesterr_$m.so" 2>/dev/null | sed -n 's/^ *SONAME *//p')
    [ "$soname" = "libgesterr_$m.so.1" ] || say "libgesterr_$m.so has soname '$soname', expected libgesterr_$m.so.1"
    [ -f "$lib/libgesterr_$m.so.1.0" ] || say "no libgesterr_$m.so.1.0"
  fi
done
[ -f "$lib/libgesterr_demo_driver.a" ] && say "the demonstration driver is installed"
nm -C "$lib"/libgesterr_handler.* 2>/dev/null | grep -q ' T gesterr::DEMO()' && say "gesterr::handler holds the demonstration driver"
grep -l '/usr/lib\|/usr/include' "$lib"/cmake/gesterr/*.cmake && say "the CMake package names host paths"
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

# Components: each module is one; an unknown one makes the package not found
# and is named.
mkdir "$work/components"
for wanted in "handler db" "handler nope"; do
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(c LANGUAGES CXX)\nfind_package(gesterr 1.0 REQUIRED COMPONENTS %s)\n' \
    "$wanted" >"$work/components/CMakeLists.txt"
  rm -rf "$work/components/build"
  configure "$work/components" "$work/components/build" -DCMAKE_PREFIX_PATH="$prefix"
  status=$?
  case $wanted in
    *nope) [ "$status" != 0 ] && grep -q 'gesterr has no component nope' "$work/components/build.log" \
             || { cat "$work/components/build.log"; say "COMPONENTS $wanted: not refused by name"; } ;;
    *) [ "$status" = 0 ] || { cat "$work/components/build.log"; say "COMPONENTS $wanted not found"; } ;;
  esac
done

# The application, three ways, each from its own copy, with the compiler of
# this build (a sanitized build needs its own).
cp -r "$source/tests/install/app" "$work/find_package"
configure "$work/find_package" "$work/find_package/build" -DCMAKE_PREFIX_PATH="$prefix" \
  && build "$work/find_package/build" \
  || { tail -n 40 "$work/find_package/build.log"; say "find_package: the application does not build"; }
cp -r "$source/tests/install/app" "$work/add_subdirectory"
sed -i "s|^find_package(gesterr 1.0 REQUIRED)\$|add_subdirectory($source gesterr)|" \
  "$work/add_subdirectory/CMakeLists.txt"
configure "$work/add_subdirectory" "$work/add_subdirectory/build" \
  && build "$work/add_subdirectory/build" \
  || { tail -n 40 "$work/add_subdirectory/build.log"; say "add_subdirectory: the application does not build"; }
[ -e "$work/add_subdirectory/build/gesterr/tests" ] && say "add_subdirectory: the tests were configured too"
cp -r "$source/tests/install/app" "$work/pkg_config"
PKG_CONFIG_PATH=$lib/pkgconfig make -C "$work/pkg_config" CXX="$cxx" LDFLAGS="-Wl,-rpath,$lib" \
  >"$work/pkg_config.log" 2>&1 \
  || { tail -n 40 "$work/pkg_config.log"; say "pkg-config: the application does not build"; }

# run WAY EXECUTABLE: run from a folder of its own, which its table goes
# into: the dialog of the data type error waits for a key, "Q" writes the
# report beside the executable and its notice waits for a key, then the
# program ends with exit code 1. The call stack names the application's own
# main procedure, which the run time called by name like its ERRORSYS.
run() {
  way=$1 exe=$2
  [ -x "$exe" ] || return
  mkdir "$work/run-$way" "$work/screens-$way"
  (cd "$work/run-$way" && MORVANE_KEYS='Q{WAIT}{ENTER}' MORVANE_SCREENS="$work/screens-$way" \
    "$exe" </dev/null >"$work/run-$way.out" 2>&1)
  rc=$?
  [ "$rc" = 1 ] || { cat "$work/run-$way.out"; say "$way: exit code $rc after Q, expected 1"; }
  [ -s "$work/run-$way/CLIENTS.DBF" ] || say "$way: no CLIENTS.DBF in the folder the application ran from"
  for shown in "Erreur !" "-> Type de données" "Opération fautive" "-> FIELDPUT" \
               "Quitter l'application"; do
    grep -qF -- "$shown" "$work/screens-$way/0001.txt" \
      || { cat "$work/screens-$way/0001.txt"; say "$way: the dialog lacks '$shown'"; }
  done
  report=$(dirname "$exe")/ERREUR.LOG
  [ -s "$report" ] || { say "$way: no ERREUR.LOG beside the executable"; return; }
  grep -aqF "(gesterr $version)" "$report" || say "$way: the report does not show the package's version $version"
  # The report is code page 437: the é of "Appelé" is one byte that is no UTF-8.
  LC_ALL=C grep -aq "Appel. depuis  *: CLIENTS (ligne $line)" "$report" \
    || say "$way: the report's call stack lacks CLIENTS (ligne $line)"
  last=$(ls "$work/screens-$way" | grep '\.txt$' | tail -1)
  grep -qF -- "ERREUR.LOG' qui décrit" "$work/screens-$way/$last" \
    || { cat "$work/screens-$way/$last"; say "$way: the closing notice does not name the report"; }
}
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$(find "$prefix" -name gesterr-config-version.cmake)")
[ "$(PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --modversion gesterr)" = "$version" ] \
  || say "gesterr.pc does not give the package's version $version"
line=$(grep -n 'FIELDPOS("SOLDE")' "$source/tests/install/app/main.cpp" | cut -d: -f1)
run find_package "$work/find_package/build/clients"
run add_subdirectory "$work/add_subdirectory/build/clients"
run pkg_config "$work/pkg_config/clients"

# The guide shows the application's files as they stand.
for f in CMakeLists.txt main.cpp Makefile; do
  python3 - "$source/README.md" "$source/tests/install/app/$f" <<'PY' || say "README's guide lacks app/$f as it stands"
import sys
readme, part = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
sys.exit(0 if "```\n" + part + "```\n" in readme else 1)
PY
done

[ "$fail" = 0 ] && echo "install $kind: all as expected"
exit "$fail"
