#!/usr/bin/env bash
# Replays the same recorded sessions on the engine of a given commit and on a second engine,
# side by side in one run: the time of each whole process and whether the replies agree.
#
#   bench/compare_sessions.sh COMMIT [ENGINE]
#
# COMMIT is built in a temporary folder (Release); ENGINE defaults to build/pbrain-novra of
# this tree. The sessions are recorded afresh by bench/record_sessions.py, with ENGINE driven
# live so that every TURN names a free square as a manager's would: 60 games by TURN on
# 20 x 20, and a 100 x 100 game with six position lists of 2,500 entries, each followed by 60
# TURNs. Both builds then replay the same files.
# JOBS (default: every core) is how many jobs build COMMIT, for a machine others share.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:?usage: bench/compare_sessions.sh COMMIT [ENGINE]}
engine=$(realpath "${2:-build/pbrain-novra}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src"
git archive "$commit" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" --target pbrain-novra -j"${JOBS:-$(nproc)}" >/dev/null
base="$work/build/pbrain-novra"

python3 bench/record_sessions.py "$engine" "$work"

status=0
printf '%-10s %12s %12s %8s  %s\n' session "$commit" engine ratio replies
for session in turns lists; do
    best_base=999 best_new=999
    for _ in 1 2 3; do
        for which in base new; do
            exe=$base; [ $which = new ] && exe=$engine
            start=$(date +%s.%N)
            "$exe" <"$work/$session.txt" >"$work/$session.$which.out"
            took=$(echo "$(date +%s.%N) - $start" | bc)
            if [ $which = base ]; then
                best_base=$(echo "if ($took < $best_base) $took else $best_base" | bc)
            else
                best_new=$(echo "if ($took < $best_new) $took else $best_new" | bc)
            fi
        done
    done
    same=identical
    grep -q ERROR "$work/$session.new.out" && { same="identical, with refusals"; status=1; }
    cmp -s "$work/$session.base.out" "$work/$session.new.out" || { same=DIFFERENT; status=1; }
    printf '%-10s %11.3fs %11.3fs %7.1fx  %s\n' "$session" "$best_base" "$best_new" \
        "$(echo "$best_base / $best_new" | bc -l)" "$same"
done
exit $status
