// The page's referee and its protocol text, without a browser. The modules are the built
// site's (build-wasm/site), since the page's size limits are written there from the engine's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { site, start_native } from './support.mjs';

const site_module = (name) => import(pathToFileURL(join(site, name)).href);
const { five_through, board_full, key } = await site_module('rules.js');
const { new_game, start_text, place, take_back, reply_move, min_side, max_side } =
    await site_module('game.js');

const stones_of = (squares, side = 'player') => new Map(squares.map(([x, y]) => [key(x, y), side]));
const row = (n, f) => Array.from({ length: n }, (_, i) => f(i));

test('five or more in a row through the last stone, on every axis', () => {
  const cases = [
    { name: 'across', squares: row(5, (i) => [i + 3, 4]), at: [5, 4], length: 5 },
    { name: 'down', squares: row(5, (i) => [2, i]), at: [2, 0], length: 5 },
    { name: 'diagonal', squares: row(5, (i) => [i, i]), at: [4, 4], length: 5 },
    { name: 'anti-diagonal', squares: row(5, (i) => [i, 9 - i]), at: [2, 7], length: 5 },
    { name: 'six count', squares: row(6, (i) => [i, 0]), at: [5, 0], length: 6 },
    { name: 'four is not enough', squares: row(4, (i) => [i, 0]), at: [0, 0], length: 0 },
    { name: 'a gap breaks the line', squares: [[0, 0], [1, 0], [3, 0], [4, 0], [5, 0]], at: [3, 0], length: 0 },
  ];
  for (const c of cases) {
    const line = five_through(stones_of(c.squares), ...c.at);
    assert.equal(line?.length ?? 0, c.length, c.name);
  }
  const mixed = stones_of(row(4, (i) => [i, 0]));
  mixed.set(key(4, 0), 'engine');
  assert.equal(five_through(mixed, 4, 0), null, 'the other side does not count');
});

test('a full board', () => {
  assert.equal(board_full(stones_of(row(25, (i) => [i % 5, Math.floor(i / 5)])), 5, 5), true);
  assert.equal(board_full(stones_of(row(24, (i) => [i % 5, Math.floor(i / 5)])), 5, 5), false);
});

// The sides the page offers are exactly those the engine accepts.
test('the page\'s size limits are the engine\'s', async () => {
  const engine = start_native();
  const sizes = [min_side - 1, min_side, max_side, max_side + 1];
  const { reply } = await engine.say(sizes.map((n) => `START ${n}\n`).join(''), sizes.length);
  await engine.close();
  const bad = (n) => `ERROR bad size of the board ${n},${n}\n`;
  assert.equal(reply, `${bad(min_side - 1)}OK\nOK\n${bad(max_side + 1)}`);
});

test('what a new game sends', () => {
  assert.equal(start_text(new_game(15, 15, 'player')), 'START 15\n');
  assert.equal(start_text(new_game(20, 20, 'engine')), 'START 20\nBEGIN\n');
  assert.equal(start_text(new_game(30, 12, 'player')), 'RECTSTART 30,12\n');
});

// Undo: the moves played, then the text sent and the moves that stay on the page.
test('undo takes back to the player\'s last move and resends the rest', () => {
  const cases = [
    { first: 'player', moves: [], text: null, kept: [] },
    { first: 'player', moves: [[7, 7], [8, 8]], text: 'RESTART\n', kept: [] },
    { first: 'engine', moves: [[7, 7], [6, 6], [8, 8]], text: 'RESTART\nBEGIN\n', kept: [] },
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6], [9, 9]],
      text: 'RESTART\nBOARD\n7,7,2\nDONE\n', kept: ['7,7'] },
    { first: 'engine', moves: [[7, 7], [6, 6], [8, 8], [5, 5], [9, 9]],
      text: 'RESTART\nBOARD\n7,7,1\n6,6,2\nDONE\n', kept: ['7,7', '6,6'] },
    // The game ended on the player's move: nothing of NOVRA's follows it.
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6]], text: 'RESTART\nBOARD\n7,7,2\nDONE\n', kept: ['7,7'] },
  ];
  for (const c of cases) {
    const game = new_game(15, 15, c.first);
    c.moves.forEach(([x, y], i) =>
      place(game, x, y, (i % 2 === 0) === (c.first === 'player') ? 'player' : 'engine'));
    const step = take_back(game);
    assert.equal(step?.text ?? null, c.text, JSON.stringify(c.moves));
    assert.deepEqual(game.moves.map((m) => `${m.x},${m.y}`), c.kept);
    assert.equal(game.stones.size, c.kept.length);
  }
});

test('NOVRA\'s move is the last line of its reply', () => {
  const cases = [['7,7\n', { x: 7, y: 7 }], ['OK\n10,3\n', { x: 10, y: 3 }], ['OK\n', null], ['', null],
                 ['ERROR bad coordinates\n', null]];
  for (const [reply, move] of cases) assert.deepEqual(reply_move(reply), move, JSON.stringify(reply));
});
