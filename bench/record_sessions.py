#!/usr/bin/env python3
"""Records sessions the way a manager plays them, for bench/compare_sessions.sh.

    bench/record_sessions.py ENGINE OUT_DIR

Every TURN names a free square: the engine under test is driven live and the board is tracked
from its replies. turns.txt: 60 games by TURN on 20 x 20 of 40 TURNs each, played on past a
line of five so that the boards fill as far as in long games. The opponent is a second engine
process, asked for its move with the position as a BOARD list; its first three moves are random
squares near the stones, so that the games differ. lists.txt: a 100 x 100 game with six position lists of 2,500 distinct entries, each
followed by 60 TURNs on random free squares.
"""
import random
import subprocess
import sys

engine_path, out_dir = sys.argv[1], sys.argv[2]
rng = random.Random(1)


class engine:
    def __init__(self):
        self.p = subprocess.Popen([engine_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)

    def ask(self, lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline().strip()

    def close(self):
        self.p.stdin.write("END\n")
        self.p.stdin.close()
        self.p.wait()


def move_of(reply):
    x, y = reply.split(",")
    return int(x), int(y)


def near_square(board, size):
    free = set()
    for (x, y) in board:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                q = (x + dx, y + dy)
                if 0 <= q[0] < size and 0 <= q[1] < size and q not in board:
                    free.add(q)
    return rng.choice(sorted(free)) if free else None


def opponent_move(opponent, board, size, turn):
    if not board or turn < 3:
        return near_square(board, size) if board else (rng.randrange(size), rng.randrange(size))
    lines = ["BOARD"] + [f"{x},{y},{1 if s == 'O' else 2}" for (x, y), s in board.items()]
    return move_of(opponent.ask(lines + ["DONE"]))


def record_turns():
    size = 20
    out = []
    live, opponent = engine(), engine()
    opponent.ask([f"START {size}"])
    for game in range(60):
        out.append(f"START {size}")
        live.ask([out[-1]])
        board = {}
        if game % 2:
            out.append("BEGIN")
            board[move_of(live.ask(["BEGIN"]))] = "X"
        for turn in range(40):
            move = opponent_move(opponent, board, size, turn)
            if move is None:
                break
            board[move] = "O"
            out.append(f"TURN {move[0]},{move[1]}")
            board[move_of(live.ask([out[-1]]))] = "X"
            if len(board) >= size * size - 1:
                break
    out.append("END")
    live.close()
    opponent.close()
    return out


def record_lists():
    size = 100
    out = [f"START {size}"]
    live = engine()
    live.ask(out)
    for position in range(6):
        squares = rng.sample([(x, y) for x in range(size) for y in range(size)], 2500)
        board = {}
        lines = ["BOARD"]
        for (x, y) in squares:
            owner = rng.randint(1, 3)
            board[(x, y)] = "XO#"[owner - 1]
            lines.append(f"{x},{y},{owner}")
        lines.append("DONE")
        out += lines
        board[move_of(live.ask(lines))] = "X"
        free = [(x, y) for x in range(size) for y in range(size) if (x, y) not in board]
        rng.shuffle(free)
        for turn in range(60):
            while free[-1] in board:
                free.pop()
            move = free.pop()
            board[move] = "O"
            out.append(f"TURN {move[0]},{move[1]}")
            board[move_of(live.ask([out[-1]]))] = "X"
    out.append("END")
    live.close()
    return out


for name, lines in (("turns", record_turns()), ("lists", record_lists())):
    with open(f"{out_dir}/{name}.txt", "w") as f:
        f.write("\n".join(lines) + "\n")
