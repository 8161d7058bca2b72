// One game as the page keeps it, and the protocol text a manager sends for each step of it.
// The engine's board is always the page's board: every change goes through these lines.
import { key } from './rules.js';

export { min_side, max_side } from './size_limits.js';

export function new_game(width, height, first) {
  return { width, height, first, moves: [], stones: new Map(), over: null };
}

export function start_text(game) {
  const size = game.width === game.height ? `START ${game.width}` : `RECTSTART ${game.width},${game.height}`;
  return `${size}\n${game.first === 'engine' ? 'BEGIN\n' : ''}`;
}

export const turn_text = (x, y) => `TURN ${x},${y}\n`;

export function place(game, x, y, side) {
  game.moves.push({ x, y, side });
  game.stones.set(key(x, y), side);
}

export function is_free(game, x, y) {
  return x >= 0 && y >= 0 && x < game.width && y < game.height && !game.stones.has(key(x, y));
}

// Takes back the player's last move and everything after it, so that the player is to move
// again. The engine must then hold the same position, but a BOARD list always makes it move:
// so the list leaves out NOVRA's last stone of what remains, and NOVRA's reply to DONE is its
// move again (the same square unless its random choice falls elsewhere). With no stone left,
// RESTART alone; with NOVRA's opening centre stone alone, RESTART and BEGIN, which always
// plays the centre. Returns the text to send, or null when there is nothing to take back.
export function take_back(game) {
  let last_player = -1;
  for (let i = game.moves.length - 1; i >= 0 && last_player < 0; --i)
    if (game.moves[i].side === 'player') last_player = i;
  if (last_player < 0) return null;
  game.moves.length = last_player;
  game.over = null;
  const kept = game.moves;
  if (kept.length > 0 && kept[kept.length - 1].side !== 'engine') throw new Error('moves out of turn');
  const replayed = kept.slice(0, -1);  // NOVRA's last stone comes back as its reply
  game.moves = replayed;
  game.stones = new Map(replayed.map((m) => [key(m.x, m.y), m.side]));
  if (kept.length === 0) return { text: 'RESTART\n', engine_moves: false };
  if (replayed.length === 0) return { text: 'RESTART\nBEGIN\n', engine_moves: true };
  const list = replayed.map((m) => `${m.x},${m.y},${m.side === 'engine' ? 1 : 2}\n`).join('');
  return { text: `RESTART\nBOARD\n${list}DONE\n`, engine_moves: true };
}

// A move of NOVRA's reply text: its last line, x,y within the board; null if there is none.
export function reply_move(reply) {
  const lines = reply.split('\n').filter((line) => line !== '');
  const match = /^(-?\d+),(-?\d+)$/.exec(lines[lines.length - 1] ?? '');
  return match ? { x: Number(match[1]), y: Number(match[2]) } : null;
}

export const move_list_text = (game) => game.moves.map((m) => `${m.x},${m.y}`).join('\n');
