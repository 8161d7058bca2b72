#!/usr/bin/env bash
# The WebAssembly build next to the native engine on the same work: `pbrain-novra bench` run by
# the native executable and by the node build of the same code (build-wasm/node/pbrain-novra.js,
# which the wasm preset builds with the browser module's options), taking turns, the best of
# the runs per line. Prints each line's time on both, their ratio, and whether the replies
# agree; the 100x100 lines are marked. Only the engine's own compute is timed, inside each
# process: no pipes, no worker messages.
#
#   bench/wasm_speed.sh [--runs N] [NATIVE [NODE_SCRIPT]]
#
# Defaults: 3 runs, build/pbrain-novra and build-wasm/node/pbrain-novra.js. Exits non-zero if a
# reply differs between the two; the ratios are figures only.
set -euo pipefail

runs=3
if [ "${1:-}" = "--runs" ]; then
  runs=$2
  shift 2
fi
native=${1:-build/pbrain-novra}
node_script=${2:-build-wasm/node/pbrain-novra.js}
for file in "$native" "$node_script"; do
  [ -e "$file" ] || { echo "wasm_speed.sh: no $file (build the native engine and the wasm preset)" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/novra-wasm-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for ((run = 1; run <= runs; ++run)); do
  "$native" bench >"$scratch/native.$run" || true
  node "$node_script" bench >"$scratch/wasm.$run" || true
done

# A bench line is named by its first 18 columns and its note in parentheses; its time is its
# first figure of six decimals (for a "reply, then explained" line, its second: the explained
# reply). The replies are the x,y fields.
awk -v runs="$runs" '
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
  FNR == 1 { side = FILENAME ~ /native\.[0-9]+$/ ? "native" : "wasm"; next }
  {
    key = key_of($0)
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    s = seconds_of($0)
    if (s < 0) next
    k = side SUBSEP key
    if (!(k in best) || s < best[k]) best[k] = s
    reply[k] = replies_of($0)
  }
  END {
    printf "%-62s %10s %10s %7s\n", "bench line (best of " runs " runs each)", "native s", "wasm s", "ratio"
    differ = 0
    for (i = 1; i <= count; ++i) {
      key = order[i]
      kn = "native" SUBSEP key; kw = "wasm" SUBSEP key
      if (!(kn in best) || !(kw in best)) continue
      n = best[kn]; w = best[kw]
      same = reply[kn] == reply[kw]
      if (!same) ++differ
      ratio = n > 0 ? w / n : 0
      mark = key ~ /^100x100/ ? "  *" : ""
      if (!same) mark = mark "  REPLIES DIFFER:" reply[kn] " /" reply[kw]
      printf "%-62s %10.6f %10.6f %6.2fx%s\n", substr(key, 1, 62), n, w, ratio, mark
    }
    print "* a 100x100 line"
    if (count == 0) { print "no bench lines read"; exit 1 }
    exit differ > 0
  }
' "$scratch"/native.* "$scratch"/wasm.*
