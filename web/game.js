// One game as the page keeps it, and the protocol text a manager sends for each step of it.
// The engine's board is always the page's board: every change goes through these lines, and a
// game can always be replayed from its moves into a fresh engine session, which gives exactly
// the replies the game got (a session's replies depend on its lines only).
import { five_through, board_full, key } from './rules.js';

import { min_side, max_side } from './size_limits.js';

export { min_side, max_side };

// `setup` counts the moves at the start that NOVRA was not asked for (a record or address
// whose moves are not NOVRA's replies): the engine learns them as a BOARD list.
export function new_game(width, height, first, setup = 0) {
  return { width, height, first, setup, moves: [], stones: new Map(), over: null };
}

export const valid_side = (n) => Number.isInteger(n) && n >= min_side && n <= max_side;

export const size_text = (game) =>
  game.width === game.height ? `START ${game.width}\n` : `RECTSTART ${game.width},${game.height}\n`;

export function start_text(game) {
  return `${size_text(game)}${game.first === 'engine' ? 'BEGIN\n' : ''}`;
}

export const turn_text = (x, y) => `TURN ${x},${y}\n`;
export const move_reply = (m) => `${m.x},${m.y}\n`;

// The side whose move is number `index` (from 0): the first mover plays the even ones.
export const side_of = (game, index) =>
  (index % 2 === 0) === (game.first === 'player') ? 'player' : 'engine';
// The first mover plays black.
export const colour_of = (game, side) => (side === game.first ? 'black' : 'white');

export function place(game, x, y, side) {
  game.moves.push({ x, y, side });
  game.stones.set(key(x, y), side);
}

export function is_free(game, x, y) {
  return x >= 0 && y >= 0 && x < game.width && y < game.height && !game.stones.has(key(x, y));
}

// After the last stone: the game ends on a five through it or a full board.
export function referee(game) {
  const last = game.moves[game.moves.length - 1];
  game.over = null;
  if (!last) return;
  const line = five_through(game.stones, last.x, last.y);
  if (line) game.over = { winner: last.side, line };
  else if (board_full(game.stones, game.width, game.height)) game.over = { winner: null, line: null };
}

// A new game of the same size and sides holding the first `count` moves of `game`.
export function game_upto(game, count) {
  const copy = new_game(game.width, game.height, game.first, Math.min(game.setup, count));
  for (const m of game.moves.slice(0, count)) place(copy, m.x, m.y, m.side);
  referee(copy);
  return copy;
}

// What NOVRA is asked to get move number `index` (its own): BEGIN for the game's first move,
// TURN with the player's move when the engine's board already holds every move before that
// one, and otherwise the whole position before it as a BOARD list.
function request_for(game, index, told) {
  if (index === 0) return 'BEGIN\n';
  const previous = game.moves[index - 1];
  if (told === index - 1 && previous.side === 'player') return turn_text(previous.x, previous.y);
  const list = game.moves.slice(0, index)
      .map((m) => `${m.x},${m.y},${m.side === 'engine' ? 1 : 2}\n`).join('');
  return `BOARD\n${list}DONE\n`;
}

// The requests that bring a fresh session to the game's position, each with the reply it got:
// the size line, then one request per move of NOVRA's (those of the set-up come with the
// first move NOVRA makes after it). `pending` is the request for NOVRA's next move when it is
// NOVRA's turn, else null.
export function replay_script(game) {
  const steps = [{ text: size_text(game), reply: 'OK\n' }];
  let told = 0;  // the engine's board holds moves[0..told)
  game.moves.forEach((m, index) => {
    if (m.side !== 'engine' || index < game.setup) return;
    steps.push({ text: request_for(game, index, told), reply: move_reply(m) });
    told = index + 1;
  });
  const next = game.moves.length;
  const engine_next = !game.over && side_of(game, next) === 'engine';
  const pending = engine_next ? request_for(game, next, told) : null;
  return { steps, pending };
}

// The request for NOVRA's move now, in a session that holds the game so far.
export function next_request(game) {
  let told = 0;
  for (let i = game.moves.length - 1; i >= game.setup && told === 0; --i)
    if (game.moves[i].side === 'engine') told = i + 1;
  return request_for(game, game.moves.length, told);
}

// Where undo goes back to: just before the player's last move, so that the player is to move
// again; null when the player has made no move.
export function undo_point(game) {
  for (let i = game.moves.length - 1; i >= 0; --i) if (game.moves[i].side === 'player') return i;
  return null;
}

// Where redo goes forward to along `line` (the game's moves before undo) from `count`: after
// the player's next move and NOVRA's reply to it.
export function redo_point(_game, line, count) {
  let next = count;
  while (next < line.length && line[next].side !== 'player') ++next;
  return Math.min(line.length, next + 2);
}

// A move of NOVRA's reply text: its last line, x,y within the board; null if there is none.
export function reply_move(reply) {
  const lines = reply.split('\n').filter((line) => line !== '');
  const match = /^(-?\d+),(-?\d+)$/.exec(lines[lines.length - 1] ?? '');
  return match ? { x: Number(match[1]), y: Number(match[2]) } : null;
}

export const move_list_text = (game) => game.moves.map((m) => `${m.x},${m.y}`).join('\n');
