#!/usr/bin/env bash
# Counts the instructions of the figures the fast path is held to, for one or more builds side
# by side: counts from callgrind do not move with the load of a shared machine, where times do.
#
#   bench/instruction_counts.sh [BUILD_DIR...]
#
# Each BUILD_DIR (default: build) holds pbrain-novra and bench/novra_micro_bench. Printed per
# build:
#   20x20 TURN      the whole process on 60 recorded 20 x 20 games by TURN, less the same
#                   sessions without their TURN lines, per TURN line (2,400 of them);
#   spread fresh    a reply to the thousand stones spread over 100 x 100, from a fresh memory
#                   taken as START takes it, counted inside the move choice
#                   (BM_spread_fresh_reply, per reply);
#   spread next     the next TURN on that board (BM_spread_next_turn, per reply: each of its
#                   iterations first answers the board itself, as the fresh reply does, so
#                   that reply is taken off).
# The games are recorded once, with the first build's engine driven live, so every build
# replays the same lines; it fails if two builds reply differently.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 bench/record_sessions.py "$1/pbrain-novra" "$work"
grep -v '^TURN' "$work/turns.txt" >"$work/no_turns.txt"
turns=$(grep -c '^TURN' "$work/turns.txt")

# The total of one callgrind run: `instructions OUT_FILE COMMAND...`.
instructions() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

# Per reply of one micro bench line, counted inside choose_move_fast.
per_reply() {
    local build=$1 filter=$2 iterations=$3 out=$4
    local total
    total=$(instructions "$out" --toggle-collect='novra::choose_move_fast*' \
        "$build/bench/novra_micro_bench" --benchmark_filter="$filter")
    echo $((total / iterations))
}

status=0
printf '%-28s %12s %14s %13s\n' build '20x20 TURN' 'spread fresh' 'spread next'
for build in "$@"; do
    "$build/pbrain-novra" <"$work/turns.txt" >"$work/replies"
    if [ "$build" = "$1" ]; then
        mv "$work/replies" "$work/first_replies"
    elif ! cmp -s "$work/replies" "$work/first_replies"; then
        echo "$build replies differently from $1" >&2
        status=1
    fi
    all=$(instructions "$work/all.out" "$build/pbrain-novra" <"$work/turns.txt")
    bare=$(instructions "$work/bare.out" "$build/pbrain-novra" <"$work/no_turns.txt")
    fresh=$(per_reply "$build" BM_spread_fresh_reply 20 "$work/fresh.out")
    both=$(per_reply "$build" BM_spread_next_turn 50 "$work/next.out")
    next=$((both - fresh))
    printf '%-28s %12d %14d %13d\n' "$build" $(((all - bare) / turns)) "$fresh" "$next"
done
exit $status
