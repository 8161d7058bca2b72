#!/usr/bin/env bash
# Whole sessions under valgrind's memcheck: no memory error and no definitely lost block, on
# END and on an input that just stops (also inside a position list). Each run must also answer
# exactly as the same engine does outside valgrind.
#
#   tests/valgrind_session.sh path/to/pbrain-novra
set -euo pipefail

engine=${1:?usage: tests/valgrind_session.sh path/to/pbrain-novra}
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
# Memcheck sees the heap only through a shared C library's malloc: against an engine that links
# the C library in, it would report the allocator itself and no leak at all.
if ! readelf -d "$engine" | grep -q 'NEEDED.*libc\.so'; then
  echo "valgrind: $engine links the C library statically; build it with -DNOVRA_STATIC_LIBC=OFF"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

whole_session='ABOUT
INFO timeout_turn 5000
INFO max_memory 83886080
START 4
START 12
BEGIN
TURN 5,5
TURN 7,7
TURN 30,1
TURN -1,5
BOARD
5,5,1
6,6,2
6,6,1
7,5,3
8,8,4
END
DONE
TURN 4,4
RESTART
TURN 6,6
RECSTART 20,15
TURN 19,14
TURN 14,19
RECTSTART 7,9
BEGIN
start 10
DONE
3,4,1

TURN 99999999999999999999,3
INFO folder /tmp
END
'

full_board=$(printf 'START 5\nBOARD\n'
  for x in 0 1 2 3 4; do for y in 0 1 2 3 4; do
    [ "$x$y" = 44 ] || echo "$x,$y,$(( (x + y) % 2 + 1 ))"
  done; done
  printf 'DONE\nTURN 0,0\nRESTART\nTURN 2,2\nEND\n')

declare -A sessions=(
  [whole_session]="$whole_session"
  [full_board]="$full_board"
  [input_ends_after_a_move]=$'START 10\nBEGIN\nTURN 4,4\nTURN 6,6'
  [input_ends_in_a_position_list]=$'START 15\nTURN 7,7\nBOARD\n1,1,1\n2,2,2\n'
  [input_ends_at_once]=''
)

failures=0
for name in whole_session full_board input_ends_after_a_move input_ends_in_a_position_list \
            input_ends_at_once; do
  printf '%s' "${sessions[$name]}" > "$work/$name.in"
  if ! "$engine" < "$work/$name.in" > "$work/$name.expected"; then
    echo "valgrind: $name: the engine fails even outside valgrind"
    failures=$((failures + 1))
    continue
  fi
  status=0
  valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --log-file="$work/$name.log" "$engine" < "$work/$name.in" > "$work/$name.out" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/$name.log" ]; then
    echo "valgrind: $name: exit status $status"
    cat "$work/$name.log"
    failures=$((failures + 1))
  elif ! cmp -s "$work/$name.expected" "$work/$name.out"; then
    echo "valgrind: $name: the replies differ from a run outside valgrind"
    diff "$work/$name.expected" "$work/$name.out" || true
    failures=$((failures + 1))
  else
    echo "valgrind: $name: clean, $(wc -l < "$work/$name.out") replies"
  fi
done
[ "$failures" -eq 0 ]
