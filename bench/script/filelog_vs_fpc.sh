#!/usr/bin/env bash
# A script's log of 1,000,000 lines written a line at a time through a
# TFileStream, side by side with the same program built by Free Pascal
# (its TFileStream writes each line with a system call of its own); both
# files compared byte for byte. Median and best of five, process start
# included.
# Usage: bench/script/filelog_vs_fpc.sh [build folder]   (fpc: tools/deps.sh tests)
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//; 1s/^/usage: bench\/script\/filelog_vs_fpc.sh [build folder]\n/'; exit 0 ;; esac
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
tool="$build/tools/tolvane-script"
[ -x "$tool" ] || { echo "No $tool: build the tools first" >&2; exit 2; }
command -v fpc >/dev/null || { echo "fpc is not installed (tools/deps.sh tests)" >&2; exit 2; }
. bench/best_ms.sh

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
body='for i := 1 to 1000000 do
  begin
    s := '"'"'line '"'"' + IntToStr(i) + '"'"': parcel done'"'"' + #13#10;
    F.Write(WRITTEN, Length(s));
  end;
  F.Free;
end.'
printf '%s\n' "var F: TFileStream; i: Integer; s: String;" "begin" \
  "  F := TFileStream.Create('$dir/script.log', fmCreate);" "  ${body//WRITTEN/s}" >"$dir/log.pas"
printf '%s\n' "program logfpc;" "{\$mode objfpc}{\$H+}" "uses Classes, SysUtils;" \
  "var F: TFileStream; i: Integer; s: String;" "begin" \
  "  F := TFileStream.Create('$dir/fpc.log', fmCreate);" "  ${body//WRITTEN/s[1]}" >"$dir/logfpc.pas"
fpc -O2 -o"$dir/logfpc" "$dir/logfpc.pas" >/dev/null
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "tolvane-script: $(median_ms "$tool" "$dir/log.pas") ms"
echo "fpc:            $(median_ms "$dir/logfpc") ms"
cmp "$dir/script.log" "$dir/fpc.log" && echo "the two logs are the same ($(stat -c %s "$dir/fpc.log") bytes)"
