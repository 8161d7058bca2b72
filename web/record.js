// A game written down: in the page's address, as the page's own record text, and as the .psq
// record of the common Windows GUI manager. Reading any of them gives the size, the first mover
// and the moves, checked move by move; writing gives back what reading takes.
import { new_game, place, referee, is_free, side_of, valid_side, min_side, max_side } from './game.js';

export class record_error extends Error {}

const plain_number = /^[0-9]+$/;
const default_side = 15;

// Plays `moves` ([x, y] pairs, sides alternating from `first`) on a new game, up to the first
// one that cannot be played. Returns { game, refused } with `refused` the sentence saying why
// the move after the kept ones was refused, or null when all were played.
export function game_of_moves(width, height, first, moves, setup = 0) {
  const game = new_game(width, height, first);
  for (const [index, [x, y]] of moves.entries()) {
    const why = game.over ? 'the game was already over'
        : !Number.isInteger(x) || !Number.isInteger(y) ? 'it is not two whole numbers'
        : x < 0 || y < 0 || x >= width || y >= height ? 'it is off the board'
        : !is_free(game, x, y) ? 'its square is taken' : null;
    if (why) {
      game.setup = Math.min(setup, index);
      return { game, refused: `move ${index + 1} (${x},${y}) could not be played: ${why}` };
    }
    place(game, x, y, side_of(game, index));
    referee(game);
  }
  game.setup = Math.min(setup, moves.length);
  return { game, refused: null };
}

const pairs = (numbers) => {
  const moves = [];
  for (let i = 0; i + 1 < numbers.length; i += 2) moves.push([numbers[i], numbers[i + 1]]);
  return moves;
};

// The address of a game: index.html?width=W&height=H&first=player|engine&moves=x,y,x,y,…, and
// setup=N when the first N moves are a set-up position rather than NOVRA's replies.
export function address_query(game) {
  const parts = [`width=${game.width}`, `height=${game.height}`, `first=${game.first}`];
  if (game.moves.length) parts.push(`moves=${game.moves.map((m) => `${m.x},${m.y}`).join(',')}`);
  if (game.setup) parts.push(`setup=${game.setup}`);
  return `?${parts.join('&')}`;
}

// Reads an address's query. Every part that is wrong is told in `notices`, and falls back on
// its own: a bad side gives 15 x 15, a bad first mover the player first, a bad move list the
// moves before the first bad one.
export function read_address(search) {
  const params = new URLSearchParams(search);
  const notices = [];
  const side = (name) => {
    if (!params.has(name)) return null;
    const text = params.get(name);
    if (plain_number.test(text) && valid_side(Number(text))) return Number(text);
    notices.push(`${name}=${text} is not a side from ${min_side} to ${max_side}`);
    return undefined;
  };
  const given_width = side('width'), given_height = side('height');
  let width, height;
  if (given_width === undefined || given_height === undefined) {
    width = height = default_side;
  } else {
    width = given_width ?? given_height ?? default_side;
    height = given_height ?? width;
  }
  let first = 'player';
  if (params.has('first')) {
    if (['player', 'engine'].includes(params.get('first'))) first = params.get('first');
    else notices.push(`first=${params.get('first')} is neither player nor engine`);
  }
  let moves = [];
  if (params.has('moves') && params.get('moves') !== '') {
    const fields = params.get('moves').split(',');
    const bad = fields.findIndex((f) => !plain_number.test(f));
    if (bad >= 0) notices.push(`moves has ${JSON.stringify(fields[bad])}, not a coordinate`);
    const numbers = fields.slice(0, bad >= 0 ? bad : fields.length).map(Number);
    if (bad < 0 && numbers.length % 2) notices.push('moves ends with half a move');
    moves = pairs(numbers);
  }
  let setup = 0;
  if (params.has('setup')) {
    const text = params.get('setup');
    if (plain_number.test(text) && Number(text) <= moves.length) setup = Number(text);
    else notices.push(`setup=${text} is not a count of the moves`);
  }
  return { width, height, first, moves, setup, notices };
}

// The page's record: a title line, then size, first mover and moves, one per line.
export function record_text(game) {
  const lines = ['NOVRA game', `size ${game.width}x${game.height}`, `first ${game.first}`];
  if (game.setup) lines.push(`setup ${game.setup}`);
  for (const m of game.moves) lines.push(`${m.x},${m.y}`);
  return `${lines.join('\n')}\n`;
}

// The Windows GUI manager's .psq: a header naming the board size as WxH, then x,y,time for
// each move with the coordinates from 1 (the time in milliseconds; the page keeps none).
export function psq_text(game) {
  const lines = [`Piskvorky ${game.width}x${game.height}`];
  for (const m of game.moves) lines.push(`${m.x + 1},${m.y + 1},0`);
  return `${lines.join('\r\n')}\r\n`;
}

const size_pattern = /^(\d+)x(\d+)$/;

function checked_size(width, height, where) {
  if (!valid_side(width) || !valid_side(height))
    throw new record_error(`${where}: ${width} x ${height} is not a board from ${min_side} to ${max_side} a side.`);
  return { width, height };
}

function read_own_record(lines) {
  let size = null, first = null, setup = 0;
  const moves = [];
  for (const [number, line] of lines.entries()) {
    if (number === 0) continue;
    const where = `Line ${number + 1}`;
    const [word, value] = line.split(/\s+/);
    const move = /^(\d+),(\d+)$/.exec(line);
    if (move) {
      moves.push([Number(move[1]), Number(move[2])]);
    } else if (word === 'size' && size_pattern.test(value ?? '')) {
      const [, w, h] = size_pattern.exec(value);
      size = checked_size(Number(w), Number(h), where);
    } else if (word === 'first' && ['player', 'engine'].includes(value)) {
      first = value;
    } else if (word === 'setup' && plain_number.test(value ?? '')) {
      setup = Number(value);
    } else {
      throw new record_error(`${where} is not part of a NOVRA record: ${JSON.stringify(line)}.`);
    }
  }
  if (!size) throw new record_error('The record does not give the board size ("size WxH").');
  if (!first) throw new record_error('The record does not say who moved first ("first player" or "first engine").');
  return { ...size, first, moves, setup };
}

// A .psq record has no sides: the player takes the side that is to move after it, so that an
// unfinished game can be played on.
function read_psq(lines) {
  const header = /(\d+)x(\d+)/.exec(lines[0]);
  if (!header) throw new record_error('The .psq header does not give the board size (WxH).');
  const size = checked_size(Number(header[1]), Number(header[2]), 'The .psq header');
  const moves = [];
  for (const [number, line] of lines.slice(1).entries()) {
    const move = /^(\d+),(\d+)(,\d+)?$/.exec(line);
    if (!move) {
      if (moves.length) break;  // what follows the moves (a result, the players) is not read
      throw new record_error(`Line ${number + 2} is not a .psq move (x,y,time): ${JSON.stringify(line)}.`);
    }
    const [x, y] = [Number(move[1]), Number(move[2])];
    if (x < 1 || y < 1) throw new record_error(`Line ${number + 2}: .psq coordinates start from 1.`);
    moves.push([x - 1, y - 1]);
  }
  const first = moves.length % 2 === 0 ? 'player' : 'engine';
  return { ...size, first, moves, setup: 0 };
}

// Reads a record of either kind into { width, height, first, moves, setup } or throws a
// record_error saying what is wrong with it; a move that cannot be played is an error too.
export function read_record(text) {
  const lines = text.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '');
  if (lines.length === 0) throw new record_error('The record is empty.');
  const record = lines[0] === 'NOVRA game' ? read_own_record(lines)
      : /^Piskvorky\b/i.test(lines[0]) || /^\d+x\d+/.test(lines[0]) ? read_psq(lines)
      : null;
  if (!record)
    throw new record_error('This is neither a NOVRA record (its first line "NOVRA game") nor a .psq record.');
  if (record.setup > record.moves.length)
    throw new record_error(`The record sets up ${record.setup} moves but has ${record.moves.length}.`);
  const { refused } = game_of_moves(record.width, record.height, record.first, record.moves, record.setup);
  if (refused) throw new record_error(`In the record, ${refused}.`);
  return record;
}
