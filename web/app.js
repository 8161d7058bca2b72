// The web board: the page referees a game between the player and NOVRA exactly as a tournament
// manager would, sending NOVRA the protocol lines through engine_client.js.
import { start_engine } from './engine_client.js';
import { new_game, start_text, turn_text, place, is_free, take_back, reply_move,
         move_list_text, min_side, max_side } from './game.js';
import { five_through, board_full, key } from './rules.js';

const $ = (id) => document.getElementById(id);
const board_el = $('board');
const engine = start_engine();
window.novraLog = engine.log;  // every text sent to NOVRA with its reply, for replays

let game = null;
let generation = 0;  // replies to an abandoned game are dropped
let squares = [];    // squares[x][y]
let cursor = { x: 0, y: 0 };
let failed = false;
let engine_loaded = false;
engine.ready.then(() => { engine_loaded = true; }, () => {});

function set_state(state, status) {
  // How long the page took to be ready for the first move, for the speed figures.
  if (state === 'player-to-move' && window.novraReadyMs === undefined)
    window.novraReadyMs = performance.now();
  board_el.dataset.state = state;
  $('status').textContent = status;
  $('undo').disabled = state === 'engine-thinking' || !game?.moves.some((m) => m.side === 'player');
}

function show_failure(error) {
  failed = true;
  $('failure').hidden = false;
  $('failure').textContent = `${error.message} Reload the page to start again.`;
  set_state('over', 'NOVRA stopped working.');
  $('undo').disabled = true;
  $('new-game').disabled = true;
}

function build_board() {
  board_el.replaceChildren();
  board_el.style.gridTemplateColumns = `repeat(${game.width}, 1fr)`;
  board_el.style.gridTemplateRows = `repeat(${game.height}, 1fr)`;
  board_el.style.setProperty('--aspect', game.width / game.height);
  board_el.style.setProperty('--columns', game.width);
  squares = Array.from({ length: game.width }, () => []);
  const cells = document.createDocumentFragment();
  for (let y = 0; y < game.height; ++y) {
    for (let x = 0; x < game.width; ++x) {
      const square = document.createElement('div');
      square.className = 'square';
      square.dataset.x = x;
      square.dataset.y = y;
      squares[x][y] = square;
      cells.append(square);
    }
  }
  board_el.append(cells);
  cursor = { x: Math.floor(game.width / 2), y: Math.floor(game.height / 2) };
  squares[cursor.x][cursor.y].classList.add('cursor');
}

function draw_stones() {
  for (const square of board_el.querySelectorAll('[data-stone]')) {
    delete square.dataset.stone;
    delete square.dataset.n;
    delete square.dataset.last;
    delete square.dataset.win;
  }
  game.moves.forEach((m, i) => {
    const square = squares[m.x][m.y];
    square.dataset.stone = m.side;
    square.dataset.n = i + 1;
  });
  const last = game.moves[game.moves.length - 1];
  if (last) squares[last.x][last.y].dataset.last = '';
  if (game.over?.line) for (const [x, y] of game.over.line) squares[x][y].dataset.win = '';
  $('moves').replaceChildren(...game.moves.map((m) => {
    const item = document.createElement('li');
    item.textContent = `${m.x},${m.y}`;
    item.className = m.side;
    return item;
  }));
}

// After a stone: the game ends on a five or a full board, or goes on with `next` to move.
function referee(x, y, next) {
  const side = game.stones.get(key(x, y));
  const line = five_through(game.stones, x, y);
  if (line) game.over = { winner: side, line };
  else if (board_full(game.stones, game.width, game.height)) game.over = { winner: null, line: null };
  draw_stones();
  if (game.over) {
    const result = !game.over.winner ? 'The board is full: a draw.'
        : game.over.winner === 'player' ? 'Five in a row: you win.' : 'Five in a row: NOVRA wins.';
    set_state('over', result);
  } else if (next === 'player') {
    set_state('player-to-move', 'Your move.');
  } else {
    set_state('engine-thinking', 'NOVRA is thinking…');
  }
}

// Sends text that NOVRA answers with a move, and plays that move for NOVRA.
async function ask_engine(text) {
  const mine = generation;
  set_state('engine-thinking', 'NOVRA is thinking…');
  let answer;
  try {
    answer = await engine.send(text);
  } catch (error) {
    return show_failure(error);
  }
  if (mine !== generation) return;
  const move = reply_move(answer.reply);
  if (!move || !is_free(game, move.x, move.y))
    return show_failure(new Error(`NOVRA gave an unexpected reply: ${JSON.stringify(answer.reply)}.`));
  place(game, move.x, move.y, 'engine');
  referee(move.x, move.y, 'player');
}

function play(x, y) {
  if (failed || !game || board_el.dataset.state !== 'player-to-move' || !is_free(game, x, y)) return;
  place(game, x, y, 'player');
  referee(x, y, 'engine');
  if (!game.over) ask_engine(turn_text(x, y));
}

async function start_game(width, height, first) {
  if (failed) return;
  const mine = ++generation;
  game = new_game(width, height, first);
  build_board();
  draw_stones();
  set_state('engine-thinking', engine_loaded ? 'Starting a new game…' : 'Loading NOVRA…');
  const [size_line, begin] = start_text(game).split('\n');
  let answer;
  try {
    answer = await engine.send(`${size_line}\n`);
  } catch (error) {
    return show_failure(error);
  }
  if (mine !== generation) return;
  if (answer.reply !== 'OK\n')
    return show_failure(new Error(`NOVRA refused the board: ${answer.reply.trim()}.`));
  if (begin) ask_engine(`${begin}\n`);
  else set_state('player-to-move', 'Your move.');
}

async function undo() {
  if (failed || !game || board_el.dataset.state === 'engine-thinking') return;
  const step = take_back(game);
  if (!step) return;
  ++generation;
  draw_stones();
  if (step.engine_moves) return ask_engine(step.text);
  const mine = generation;
  set_state('engine-thinking', 'Taking back…');
  try {
    await engine.send(step.text);
  } catch (error) {
    return show_failure(error);
  }
  if (mine === generation) set_state('player-to-move', 'Your move.');
}

function move_cursor(dx, dy) {
  squares[cursor.x][cursor.y].classList.remove('cursor');
  cursor.x = Math.min(game.width - 1, Math.max(0, cursor.x + dx));
  cursor.y = Math.min(game.height - 1, Math.max(0, cursor.y + dy));
  const square = squares[cursor.x][cursor.y];
  square.classList.add('cursor');
  square.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
}

const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
board_el.addEventListener('keydown', (event) => {
  if (!game) return;
  if (arrows[event.key]) {
    move_cursor(...arrows[event.key]);
  } else if (event.key === 'Enter' || event.key === ' ') {
    play(cursor.x, cursor.y);
  } else {
    return;
  }
  event.preventDefault();
});
board_el.addEventListener('click', (event) => {
  const square = event.target.closest('.square');
  if (!square) return;
  const x = Number(square.dataset.x), y = Number(square.dataset.y);
  squares[cursor.x][cursor.y].classList.remove('cursor');
  cursor = { x, y };
  square.classList.add('cursor');
  play(x, y);
});

$('undo').addEventListener('click', undo);
$('show-numbers').addEventListener('change', (event) =>
  board_el.classList.toggle('numbers', event.target.checked));
$('copy-moves').addEventListener('click', async () => {
  const text = game ? move_list_text(game) : '';
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const scratch = Object.assign(document.createElement('textarea'), { value: text });
    document.body.append(scratch);
    scratch.select();
    document.execCommand('copy');
    scratch.remove();
  }
  $('copied').hidden = false;
  setTimeout(() => { $('copied').hidden = true; }, 1500);
});

const dialog = $('new-game-dialog');
const form = $('new-game-form');
$('new-game').addEventListener('click', () => dialog.showModal());
form.addEventListener('submit', (event) => {
  if (event.submitter?.value !== 'start') return;
  const data = new FormData(form);
  const size = data.get('size');
  const width = size === 'custom' ? Number(data.get('width')) : Number(size);
  const height = size === 'custom' ? Number(data.get('height')) : Number(size);
  const wrong = !valid_side(width) ? form.elements.width : !valid_side(height) ? form.elements.height : null;
  if (wrong) {
    event.preventDefault();
    wrong.setCustomValidity(`A side runs from ${min_side} to ${max_side}.`);
    wrong.reportValidity();
    return;
  }
  start_game(width, height, data.get('first'));
});
for (const side of [form.elements.width, form.elements.height]) {
  side.addEventListener('input', () => side.setCustomValidity(''));
  side.addEventListener('focus', () => { form.elements.size.value = 'custom'; });
}

function valid_side(n) {
  return Number.isInteger(n) && n >= min_side && n <= max_side;
}

// index.html?width=W&height=H&first=player|engine; anything missing or out of range falls
// back to 15 × 15 with the player first.
function settings_from_address() {
  const params = new URLSearchParams(location.search);
  const side = (name) => {
    const n = Number(params.get(name));
    return params.has(name) && valid_side(n) ? n : null;
  };
  const width = side('width') ?? side('height') ?? 15;
  const height = side('height') ?? width;
  const first = params.get('first') === 'engine' ? 'engine' : 'player';
  return { width, height, first };
}

// The board is built while NOVRA loads; ABOUT goes first, then the game's first lines.
function open_page() {
  const settings = settings_from_address();
  engine.send('ABOUT\n').then(
    (about) => { $('about').textContent = about.reply.trim(); },
    () => { $('about').textContent = ''; });
  start_game(settings.width, settings.height, settings.first);
}

open_page();
