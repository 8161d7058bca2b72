// The referee's rules, as a manager applies them: five or more in a row wins, a full board
// is a draw. `stones` maps "x,y" to the side that holds the square.

const axes = [[1, 0], [0, 1], [1, 1], [1, -1]];
export const winning_length = 5;

export const key = (x, y) => `${x},${y}`;

// The squares of the longest line of five or more through (x, y), or null when there is none.
export function five_through(stones, x, y) {
  const side = stones.get(key(x, y));
  if (!side) return null;
  let best = null;
  for (const [dx, dy] of axes) {
    const line = [[x, y]];
    for (const sign of [1, -1]) {
      for (let i = 1; stones.get(key(x + sign * i * dx, y + sign * i * dy)) === side; ++i)
        line.push([x + sign * i * dx, y + sign * i * dy]);
    }
    if (line.length >= winning_length && (!best || line.length > best.length)) best = line;
  }
  return best;
}

export const board_full = (stones, width, height) => stones.size >= width * height;
