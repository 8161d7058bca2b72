// Games written down and read back, without a browser: the page's address, its own record and
// the .psq record, with the notices and errors a wrong one gets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { site } from './support.mjs';

// The built site's modules, since the page's size limits are written there from the engine's.
const { game_of_moves, address_query, read_address, record_text, psq_text, read_record,
        record_error } = await import(pathToFileURL(join(site, 'record.js')).href);

const sample = () => game_of_moves(20, 12, 'engine', [[10, 6], [9, 6], [11, 7], [0, 0], [12, 8]], 2).game;
const moves_of = (game) => game.moves.map((m) => [m.x, m.y]);

test('an address, a record and a .psq give back the game written into them', () => {
  const game = sample();
  const address = read_address(address_query(game));
  assert.deepEqual(address.notices, []);
  assert.deepEqual({ ...address, notices: undefined },
                   { width: 20, height: 12, first: 'engine', moves: moves_of(game), setup: 2, notices: undefined });
  assert.deepEqual(read_record(record_text(game)),
                   { width: 20, height: 12, first: 'engine', moves: moves_of(game), setup: 2 });
  const psq = psq_text(game);
  assert.match(psq, /^Piskvorky 20x12\r\n11,7,0\r\n10,7,0\r\n/);
  // A .psq has no sides: the player takes the side to move after it (here, after five moves,
  // white, the second mover).
  assert.deepEqual(read_record(psq), { width: 20, height: 12, first: 'engine', moves: moves_of(game), setup: 0 });
  const trailer = `${psq}-1\r\npbrain-one.exe\r\npbrain-two.exe\r\n`;
  assert.deepEqual(read_record(trailer).moves, moves_of(game), 'what follows the moves is not read');
  const long_header = trailer.replace('Piskvorky 20x12', 'Piskvorky 20x12, 11:11, 0');
  assert.deepEqual(read_record(long_header).moves, moves_of(game), 'a header with more after the size');
  assert.deepEqual(read_address('?width=9').notices, []);
  assert.deepEqual([read_address('?height=9').width, read_address('').width], [9, 15]);
});

test('a wrong address: each wrong part is told and falls back on its own', () => {
  const cases = [
    { query: '?width=4&height=abc&first=nobody', size: [15, 15], first: 'player', moves: 0,
      told: [/width=4 is not a side/, /height=abc is not a side/, /first=nobody/] },
    { query: '?width=101&height=20', size: [15, 15], told: [/width=101/] },
    { query: '?width=1e1&height=10', size: [15, 15], told: [/width=1e1/] },
    { query: '?width=+20&height=20', size: [15, 15], told: [/width= 20/] },
    { query: '?width=20.0', size: [15, 15], told: [/width=20.0/] },
    { query: '?width=0x14', size: [15, 15], told: [/width=0x14/] },
    { query: '?width=&height=20', size: [15, 15], told: [/width= is not/] },
    { query: '?width=20&first=Engine', size: [20, 20], first: 'player', told: [/first=Engine/] },
    { query: '?width=9&moves=4,4,5,x,6,6', size: [9, 9], moves: 1, told: [/"x"/] },
    { query: '?width=9&moves=4,4,5', size: [9, 9], moves: 1, told: [/half a move/] },
    { query: '?width=9&moves=4,4,4,4,1,1', size: [9, 9], moves: 1, told: [/move 2 \(4,4\).*taken/] },
    { query: '?width=9&moves=4,4,9,1', size: [9, 9], moves: 1, told: [/move 2 \(9,1\).*off the board/] },
    { query: '?width=9&moves=4,4&setup=3', size: [9, 9], moves: 1, told: [/setup=3/] },
  ];
  for (const c of cases) {
    const address = read_address(c.query);
    const { game, refused } = game_of_moves(address.width, address.height, address.first,
                                            address.moves, address.setup);
    const told = [...address.notices, ...(refused ? [refused] : [])].join('; ');
    assert.deepEqual([game.width, game.height], c.size, c.query);
    assert.equal(game.first, c.first ?? 'player', c.query);
    assert.equal(game.moves.length, c.moves ?? 0, c.query);
    for (const pattern of c.told) assert.match(told, pattern, c.query);
  }
  // Moves after a five are refused too.
  const won = read_address('?width=9&moves=0,0,8,8,1,0,8,7,2,0,8,6,3,0,8,5,4,0,7,7');
  assert.match(game_of_moves(9, 9, 'player', won.moves).refused, /move 10 .*already over/);
});

test('a bad record is refused with a sentence saying what is wrong', () => {
  const cases = [
    ['', /empty/],
    ['hello\n1,2\n', /neither a NOVRA record/],
    ['NOVRA game\nfirst player\n7,7\n', /board size/],
    ['NOVRA game\nsize 15x15\n7,7\n', /who moved first/],
    ['NOVRA game\nsize 4x15\nfirst player\n', /4 x 15 is not a board/],
    ['NOVRA game\nsize 15x15\nfirst player\n7,7\n7,7\n', /move 2 \(7,7\).*taken/],
    ['NOVRA game\nsize 15x15\nfirst player\n7,7\n15,3\n', /move 2 \(15,3\).*off the board/],
    ['NOVRA game\nsize 15x15\nfirst nobody\n', /Line 3 is not part of a NOVRA record/],
    ['NOVRA game\nsize 15x15\nfirst player\nsetup 2\n7,7\n', /sets up 2 moves but has 1/],
    ['Piskvorky 15x15\n0,3,0\n', /coordinates start from 1/],
    ['Piskvorky 15x15\nabc\n', /Line 2 is not a .psq move/],
    ['Piskvorky 200x200\n1,1,0\n', /200 x 200 is not a board/],
    ['Piskvorky\n1,1,0\n', /does not give the board size/],
    ['Piskvorky 5x5\n1,1,0\n2,2,0\n1,2,0\n2,3,0\n1,3,0\n2,4,0\n1,4,0\n2,5,0\n1,5,0\n3,3,0\n', /already over/],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => read_record(text), (error) => error instanceof record_error && message.test(error.message),
                  JSON.stringify(text));
  }
});
