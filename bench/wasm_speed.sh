#!/usr/bin/env bash
# The WebAssembly build next to the native engine on the same work: `pbrain-novra bench` run by
# the native executable and by the node build of the same code (build-wasm/node/pbrain-novra.js,
# which the wasm preset builds with the browser module's options), taking turns, the best of
# the runs per line. Prints each line's time on both, their ratio, and whether the replies
# agree; the 100x100 lines are marked. Only the engine's own compute is timed, inside each
# process: no pipes, no worker messages. Several node builds (of other options, or an older
# commit) get a column each, so that they are compared in one run.
#
#   bench/wasm_speed.sh [--runs N] [NATIVE [NODE_SCRIPT...]]
#
# Defaults: 3 runs, build/pbrain-novra and build-wasm/node/pbrain-novra.js. Exits non-zero if a
# reply differs from the native one; the ratios are figures only.
set -euo pipefail

runs=3
if [ "${1:-}" = "--runs" ]; then
  runs=$2
  shift 2
fi
native=${1:-build/pbrain-novra}
shift || true
node_scripts=("$@")
[ ${#node_scripts[@]} -gt 0 ] || node_scripts=(build-wasm/node/pbrain-novra.js)
for file in "$native" "${node_scripts[@]}"; do
  [ -e "$file" ] || { echo "wasm_speed.sh: no $file (build the native engine and the wasm preset)" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/novra-wasm-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for ((run = 1; run <= runs; ++run)); do
  "$native" bench >"$scratch/run$run.0" || true
  for ((i = 0; i < ${#node_scripts[@]}; ++i)); do
    node "${node_scripts[i]}" bench >"$scratch/run$run.$((i + 1))" || true
  done
done

# A bench line is named by its first 18 columns and its note in parentheses; its time is its
# first figure of six decimals (for a "reply, then explained" line, its second: the explained
# reply). The replies are the x,y fields. Column 0 is the native engine, 1... the node builds.
awk -v runs="$runs" -v builds="${#node_scripts[@]}" '
  function key_of(line,    name, note) {
    name = substr(line, 1, 18); sub(/ +$/, "", name)
    note = ""
    if (match(line, /\(.*\)$/)) note = " " substr(line, RSTART, RLENGTH)
    return name note
  }
  function seconds_of(line,    n, fields, i, found, wanted) {
    n = split(line, fields, / +/)
    wanted = index(line, "(reply, then") ? 2 : 1
    found = 0
    for (i = 1; i <= n; ++i)
      if (fields[i] ~ /^[0-9]+\.[0-9][0-9][0-9][0-9][0-9][0-9]$/ && ++found == wanted) return fields[i] + 0
    return -1
  }
  function replies_of(line,    n, fields, i, out) {
    n = split(substr(line, 19), fields, / +/)
    out = ""
    for (i = 1; i <= n; ++i) if (fields[i] ~ /^[0-9]+,[0-9]+$/ || fields[i] == "(none)") out = out " " fields[i]
    return out
  }
  FNR == 1 { column = FILENAME; sub(/.*\./, "", column); next }
  {
    key = key_of($0)
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    s = seconds_of($0)
    if (s < 0) next
    k = column SUBSEP key
    if (!(k in best) || s < best[k]) best[k] = s
    reply[k] = replies_of($0)
  }
  END {
    printf "%-62s %10s", "bench line (best of " runs " runs each)", "native s"
    for (c = 1; c <= builds; ++c) printf " %10s %7s", (builds > 1 ? "wasm" c " s" : "wasm s"), "ratio"
    printf "\n"
    differ = 0
    for (i = 1; i <= count; ++i) {
      key = order[i]
      kn = 0 SUBSEP key
      if (!(kn in best)) continue
      printf "%-62s %10.6f", substr(key, 1, 62), best[kn]
      mark = key ~ /^100x100/ ? "  *" : ""
      for (c = 1; c <= builds; ++c) {
        kw = c SUBSEP key
        if (!(kw in best)) { printf " %10s %7s", "-", "-"; continue }
        ratio = best[kn] > 0 ? best[kw] / best[kn] : 0
        printf " %10.6f %6.2fx", best[kw], ratio
        if (reply[kw] != reply[kn]) { ++differ; mark = mark "  REPLIES DIFFER (" c "):" reply[kn] " /" reply[kw] }
      }
      printf "%s\n", mark
    }
    print "* a 100x100 line"
    if (count == 0) { print "no bench lines read"; exit 1 }
    exit differ > 0
  }
' "$scratch"/run*
