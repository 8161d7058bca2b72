// The page's referee and its protocol text, without a browser. The modules are the built
// site's (build-wasm/site), since the page's size limits are written there from the engine's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { site, start_native } from './support.mjs';

const site_module = (name) => import(pathToFileURL(join(site, name)).href);
const { five_through, board_full, key } = await site_module('rules.js');
const { new_game, start_text, place, referee, side_of, replay_script, undo_point, redo_point,
        game_upto, next_request, reply_move, min_side, max_side } = await site_module('game.js');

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

// Undo no longer resends the position as RESTART and a BOARD list (NOVRA could choose another
// square for its last stone): the game is replayed into a fresh session instead. This replaces
// the test of that list; the replay's requests and replies are pinned here.
const game_with = (first, moves, setup = 0) => {
  const game = new_game(15, 15, first, setup);
  moves.forEach(([x, y], i) => place(game, x, y, side_of(game, i)));
  referee(game);
  return game;
};

test('a replay sends the game\'s own requests and expects the replies it got', () => {
  const cases = [
    { first: 'player', moves: [], steps: ['START 15\n'], replies: ['OK\n'], pending: null },
    { first: 'engine', moves: [], steps: ['START 15\n'], replies: ['OK\n'], pending: 'BEGIN\n' },
    { first: 'engine', moves: [[7, 7]], steps: ['START 15\n', 'BEGIN\n'], replies: ['OK\n', '7,7\n'],
      pending: null },
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6]], steps: ['START 15\n', 'TURN 7,7\n'],
      replies: ['OK\n', '8,8\n'], pending: 'TURN 6,6\n' },
    { first: 'engine', moves: [[7, 7], [6, 6], [8, 8], [5, 5]],
      steps: ['START 15\n', 'BEGIN\n', 'TURN 6,6\n'], replies: ['OK\n', '7,7\n', '8,8\n'],
      pending: 'TURN 5,5\n' },
    // A set-up position comes as one BOARD list with NOVRA's first move after it.
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6], [9, 9], [5, 5]], setup: 4,
      steps: ['START 15\n'], replies: ['OK\n'],
      pending: 'BOARD\n7,7,2\n8,8,1\n6,6,2\n9,9,1\n5,5,2\nDONE\n' },
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6], [9, 9], [5, 5], [4, 4], [3, 3]], setup: 4,
      steps: ['START 15\n', 'BOARD\n7,7,2\n8,8,1\n6,6,2\n9,9,1\n5,5,2\nDONE\n'],
      replies: ['OK\n', '4,4\n'], pending: 'TURN 3,3\n' },
    { first: 'player', moves: [[7, 7], [8, 8]], setup: 2, steps: ['START 15\n'], replies: ['OK\n'],
      pending: null },
    // A game won by the player's five: nothing is pending.
    { first: 'player', moves: [[0, 0], [9, 9], [1, 0], [9, 8], [2, 0], [9, 7], [3, 0], [9, 6], [4, 0]],
      steps: ['START 15\n', 'TURN 0,0\n', 'TURN 1,0\n', 'TURN 2,0\n', 'TURN 3,0\n'],
      replies: ['OK\n', '9,9\n', '9,8\n', '9,7\n', '9,6\n'], pending: null },
  ];
  for (const c of cases) {
    const { steps, pending } = replay_script(game_with(c.first, c.moves, c.setup));
    const name = JSON.stringify(c.moves);
    assert.deepEqual(steps.map((s) => s.text), c.steps, name);
    assert.deepEqual(steps.map((s) => s.reply), c.replies, name);
    assert.equal(pending, c.pending, name);
  }
  assert.equal(start_text(new_game(30, 12, 'player')), 'RECTSTART 30,12\n');
  assert.deepEqual(replay_script(new_game(30, 12, 'player')).steps.map((s) => s.text), ['RECTSTART 30,12\n']);
});

test('undo goes back to before the player\'s last move, redo forward to after NOVRA\'s reply', () => {
  const cases = [
    { first: 'player', moves: [], undo: null },
    { first: 'player', moves: [[7, 7], [8, 8]], undo: 0 },
    { first: 'engine', moves: [[7, 7], [6, 6], [8, 8]], undo: 1 },
    { first: 'engine', moves: [[7, 7]], undo: null },
    { first: 'player', moves: [[7, 7], [8, 8], [6, 6]], undo: 2 },  // the player's five ended it
  ];
  for (const c of cases) assert.equal(undo_point(game_with(c.first, c.moves)), c.undo, JSON.stringify(c));
  const line = game_with('player', [[7, 7], [8, 8], [6, 6], [9, 9], [5, 5]]).moves;
  const game = game_with('player', []);
  assert.equal(redo_point(game, line, 0), 2);
  assert.equal(redo_point(game, line, 2), 4);
  assert.equal(redo_point(game, line, 4), 5);
  const upto = game_upto(game_with('player', [[7, 7], [8, 8], [6, 6], [9, 9]], 3), 2);
  assert.deepEqual([upto.moves.length, upto.stones.size, upto.setup], [2, 2, 2]);
});

test('NOVRA\'s move is the last line of its reply', () => {
  const cases = [['7,7\n', { x: 7, y: 7 }], ['OK\n10,3\n', { x: 10, y: 3 }], ['OK\n', null], ['', null],
                 ['ERROR bad coordinates\n', null]];
  for (const [reply, move] of cases) assert.deepEqual(reply_move(reply), move, JSON.stringify(reply));
});

test('the request for NOVRA\'s next move: TURN once NOVRA holds the game, a BOARD list before', () => {
  const setup = game_with('player', [[7, 7], [8, 8], [6, 6], [9, 9], [5, 5]], 4);
  assert.equal(next_request(setup), 'BOARD\n7,7,2\n8,8,1\n6,6,2\n9,9,1\n5,5,2\nDONE\n');
  const played = game_with('player', [[7, 7], [8, 8], [6, 6], [9, 9], [5, 5], [4, 4], [3, 3]], 4);
  assert.equal(next_request(played), 'TURN 3,3\n');
  assert.equal(next_request(game_with('engine', [])), 'BEGIN\n');
  assert.equal(next_request(game_with('player', [[1, 1]])), 'TURN 1,1\n');
});
