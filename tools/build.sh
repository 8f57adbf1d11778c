#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (the program
# folder is build/program), saying what it does; the sanitizer build goes to
# build-asan/ instead.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: tools/build.sh [--program] [-D<cmake option>=<value>]...
  Installs the Debian packages that are missing, configures build/ and builds.
    --program  the program, its program folder build/program and the tools it
               needs only (what tools/run.sh starts)
    (default)  everything: the program, the tools and the tests
  -D options go to cmake: -DTOLVANE_BENCH=ON builds the benchmarks;
  -DTOLVANE_SANITIZE=ON builds everything with AddressSanitizer and
  UndefinedBehaviorSanitizer into build-asan/ (run its tests there with
  ctest), leaving build/ as it is
  (tools/fuzz.sh builds the fuzz targets, in build-fuzz).
EOF
}

program_only=0
options=()
dir=build
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    --program) program_only=1 ;;
    # A sanitizer build has a folder of its own: its objects would replace
    # the plain build's, and the next plain build rebuild everything.
    -DTOLVANE_SANITIZE=ON|-DTOLVANE_SANITIZE:BOOL=ON) options+=("$arg"); dir=build-asan ;;
    -D?*) options+=("$arg") ;;
    *) echo "build.sh: unknown argument \"$arg\"" >&2; usage >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
say() { echo "tolvane: $*"; }

if [ $program_only = 1 ]; then
  tools/deps.sh program
  # A new build tree builds no tests until tools/test.sh asks for them; a
  # tree that has them keeps them.
  [ -f $dir/CMakeCache.txt ] || options=(-DTOLVANE_TESTS=OFF "${options[@]}")
  targets=(--target tolvane setreg)
  what="the program and its program folder ($dir/program)"
else
  tools/deps.sh
  options=(-DTOLVANE_TESTS=ON "${options[@]}")
  targets=()
  what="the program, the tools and the tests"
fi
say "configuring the build ($dir/)"
cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
if [ $dir = build ]; then
  # The figures are the README's, for the build this run makes.
  if [ $program_only = 1 ]; then
    [ -f $dir/program/tolvane ] || first=" (the first build of the program alone takes about 5.5 minutes on two processors; see the README)"
  else
    [ -f $dir/program/tolvane ] || first=" (the first build of everything takes about 10 minutes on two processors; see the README)"
  fi
else
  [ -f $dir/program/tolvane ] || first=" (the first sanitizer build takes about three times as long as the plain one; see the README)"
fi
say "building ${what}${first:-}"
cmake --build $dir "${targets[@]}"
