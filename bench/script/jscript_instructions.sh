#!/usr/bin/env bash
# Instructions the script engine runs for JScript over untyped values
# (bench/script/jscript/*.js: recursive calls, calls of a function,
# conditions, arithmetic), counted by callgrind, one run each, side by side
# with a peer build (the last main's, say) in the same run. Each count is
# the program's less an empty script's, so the start-up is left out; both
# builds must print the same.
# Usage: bench/script/jscript_instructions.sh [build folder] [peer build folder]
#   (valgrind: apt-get install valgrind)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
peer=${2:+$(realpath "$2")}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
for b in "$build" ${peer:+"$peer"}; do
  [ -x "$b/tools/tolvane-script" ] || { echo "No $b/tools/tolvane-script: build the tools first" >&2; exit 2; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '%s\n' '// nothing' >"$dir/empty.js"

# instructions BUILD SCRIPT: the instructions callgrind counts for the run;
# its output goes to $dir/out.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$1/tools/tolvane-script" --language JScript "$2" >"$dir/out" 2>"$dir/err" ||
    { cat "$dir/err" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$dir/err"
}

base=$(instructions "$build" "$dir/empty.js")
[ -n "$peer" ] && peerBase=$(instructions "$peer" "$dir/empty.js")
printf '%-16s %16s' program instructions
[ -n "$peer" ] && printf ' %16s %8s' peer change
printf '\n'
for script in bench/script/jscript/*.js; do
  name=$(basename "$script" .js)
  own=$(( $(instructions "$build" "$script") - base ))
  printed=$(cat "$dir/out")
  printf '%-16s %16d' "$name" "$own"
  if [ -n "$peer" ]; then
    other=$(( $(instructions "$peer" "$script") - peerBase ))
    [ "$printed" = "$(cat "$dir/out")" ] || { echo; echo "$name: the builds print differently" >&2; exit 1; }
    awk -v a="$own" -v b="$other" 'BEGIN { printf " %16d %+7.1f%%", b, (a - b) * 100 / b }'
  fi
  printf '\n'
done
