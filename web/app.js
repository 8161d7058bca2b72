// The web board: the page referees a game between the player and NOVRA exactly as a tournament
// manager would, sending NOVRA the protocol lines through engine_client.js. Every game runs in
// an engine session of its own; undo, redo, a reload or an opened record replay the game's
// lines into a fresh session and check that every reply is the one the game got.
import { start_engine } from './engine_client.js';
import { new_game, next_request, place, is_free, referee, game_upto, replay_script, undo_point,
         redo_point, reply_move, move_list_text, colour_of, side_of, valid_side, min_side,
         max_side } from './game.js';
import { game_of_moves, address_query, read_address, record_text, psq_text, read_record,
         record_error } from './record.js';
import { make_view, build, fit, keep_room, zoom, reveal, centre_on, set_cursor, cursor_xy, draw, draw_heat,
         refuse, square_at } from './board_view.js';

const $ = (id) => document.getElementById(id);
const board_el = $('board');
const view = make_view(board_el);
const engine = start_engine();
window.novraLog = engine.log;  // every text sent to NOVRA with its reply, for replays

const page = {
  game: null,
  line: null,         // the game as it was before undo: what redo goes forward along
  review_at: null,    // the number of moves shown while reviewing, else null
  generation: 0,      // replies to an abandoned game are dropped
  session_used: false,  // the engine's current session has had a game's lines
  failed: false,
  engine_loaded: false,
  why: null,          // NOVRA's explanation of its last move, and the number of moves it follows
  // What #moves shows: each item's move, how many of the first are hidden, the current item.
  list: { shown: [], first_shown: 0, all: false, current: null, scroll_pending: false },
  address_timer: 0,
  held: null,         // the player's move, not yet drawn while NOVRA's quick answer is awaited
  offline_asked: false,  // the service worker is registered (once the first game is ready)
};
engine.ready.then(() => { page.engine_loaded = true; }, () => {});

const colour_name = (side) => colour_of(page.game, side);
const state = () => board_el.dataset.state;

function update_controls() {
  const game = page.game;
  const idle = state() !== 'engine-thinking' && !page.failed;
  $('undo').disabled = !idle || !game || undo_point(game) === null;
  $('redo').disabled = !idle || !game || !page.line || page.line.moves.length <= game.moves.length ||
      !same_start(page.line, game);
  for (const id of ['review-first', 'review-back', 'review-forward', 'review-last'])
    $(id).disabled = !game || game.moves.length === 0;
  $('new-game').disabled = page.failed;
}

function set_state(next, status) {
  // How long the page took to be ready for the first move, for the speed figures.
  if (next === 'player-to-move' && window.novraReadyMs === undefined)
    window.novraReadyMs = performance.now();
  if (next !== 'engine-thinking') keep_offline_copy();
  board_el.dataset.state = next;
  $('status').textContent = status;
  update_controls();
}

// A failure in plain words, with what the module or the browser said folded away.
function show_failure(plain, detail = '') {
  page.failed = true;
  release_drawing();
  const failure = $('failure');
  failure.hidden = false;
  const words = document.createElement('p');
  words.textContent = `${plain} Reload the page to start again.`;
  failure.replaceChildren(words);
  if (detail) {
    const more = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'Technical detail';
    const text = document.createElement('pre');
    text.textContent = detail;
    more.append(summary, text);
    failure.append(more);
  }
  set_state('over', 'NOVRA stopped working.');
  $('result').hidden = true;
}

const engine_failed = (error) => show_failure(error.message, error.detail ?? '');

function show_notice(text) {
  $('notice-text').textContent = text;
  $('notice').hidden = !text;
}

function hint(text) {
  $('hint').textContent = text;
  clearTimeout(hint.timer);
  hint.timer = setTimeout(() => { $('hint').textContent = ''; }, 2500);
}

// --- drawing ----------------------------------------------------------------------------------

function shown_game() {
  return page.review_at === null ? page.game : game_upto(page.game, page.review_at);
}

// The move list changes at its end only, so only the items that changed are touched: on a
// long game the list holds a thousand items, and rewriting or even reading them all costs more
// than the move itself. Beyond the last `list_tail` moves or so, the earlier items are hidden until asked for
// (or reviewed), since a browser lays out and paints every shown item of a list that changes.
const list_tail = 100;

const same_item = (shown, m) =>
  shown.x === m.x && shown.y === m.y && shown.side === m.side && shown.colour === colour_name(m.side);

function draw_moves_list() {
  const list_el = $('moves');
  const list = page.list;
  const moves = page.game.moves;
  const items = list_el.children;
  let same = 0;
  while (same < list.shown.length && same < moves.length && same_item(list.shown[same], moves[same])) ++same;
  for (let i = list.shown.length - 1; i >= same; --i) items[i].remove();
  list.shown.length = same;
  list.first_shown = Math.min(list.first_shown, same);  // new items come shown
  const added = document.createDocumentFragment();
  for (let i = same; i < moves.length; ++i) {
    const m = moves[i];
    const item = document.createElement('li');
    item.textContent = `${m.x},${m.y}`;
    item.className = m.side;
    item.dataset.colour = colour_name(m.side);
    list.shown.push({ x: m.x, y: m.y, side: m.side, colour: item.dataset.colour });
    added.append(item);
  }
  list_el.append(added);
  const at = page.review_at ?? moves.length;
  if (at < moves.length - list_tail) list.all = true;
  show_list_tail();
  const current = items[at - 1] ?? null;
  if (list.current !== current) {
    list.current?.removeAttribute('aria-current');
    current?.setAttribute('aria-current', 'step');
    list.current = current;
  }
  if (current && !list.scroll_pending) {
    list.scroll_pending = true;
    requestAnimationFrame(() => scroll_list_to_current(list_el));
  }
}

// Runs once the frame's layout is done, so that drawing a move never forces a layout of its
// own. Scrolls the list only, never the page: the board stays where the player looks.
function scroll_list_to_current(list_el) {
  page.list.scroll_pending = false;
  const current = page.list.current;
  if (!current?.isConnected) return;
  const top = current.offsetTop, bottom = top + current.offsetHeight;
  if (top < list_el.scrollTop) list_el.scrollTop = top;
  else if (bottom > list_el.scrollTop + list_el.clientHeight) list_el.scrollTop = bottom - list_el.clientHeight;
}

// Hides the items before the last `list_tail` or so (unless the player asked for them all),
// `list_tail` at a time: the shown items are numbered from the first of them, and every change
// of that first item renumbers them all.
function show_list_tail() {
  const list = page.list;
  const items = $('moves').children;
  const first = list.all ? 0 : Math.floor(Math.max(0, items.length - list_tail) / list_tail) * list_tail;
  const was = Math.min(list.first_shown, items.length);
  if (first === was && (first === 0 || items[first].value === first + 1)) return;
  for (let i = Math.min(was, first); i < Math.max(was, first); ++i) items[i].hidden = i < first;
  items[was]?.removeAttribute('value');
  if (first > 0) items[first].value = first + 1;
  list.first_shown = first;
  const more = $('moves-all');
  more.hidden = first === 0;
  if (first > 0) more.textContent = `Show the ${first} earlier moves`;
}

function draw_game() {
  const shown = shown_game();
  draw(view, shown.moves, shown.moves.length, colour_name, shown.over?.line ?? null);
  draw_why_map();
  draw_moves_list();
  board_el.toggleAttribute('data-review', page.review_at !== null);
  $('review-bar').hidden = page.review_at === null;
  if (page.review_at !== null) {
    $('review-text').textContent =
        `Reviewing: the position after move ${page.review_at} of ${page.game.moves.length}.`;
  }
}

function describe_sides() {
  const mine = colour_name('player');
  $('colour').textContent = `You play ${mine}${mine === 'black' ? ' and move first' : ''}.`;
  $('legend-sides').textContent = `You: ${mine}; NOVRA: ${colour_name('engine')}.`;
}

function result_text(game) {
  if (!game.over.winner) return 'The board is full: a draw.';
  return game.over.winner === 'player' ? 'Five in a row: you win.' : 'Five in a row: NOVRA wins.';
}

// The address follows the game. While NOVRA thinks, it waits a moment for the reply, so that
// a move and its reply cost one update of the address, not two (on 100 x 100 the address holds
// a thousand moves).
function keep_address(now) {
  clearTimeout(page.address_timer);
  const write = () => history.replaceState(null, '', `${location.pathname}${address_query(page.game)}`);
  if (now) write();
  else page.address_timer = setTimeout(write, 250);
}

// The state after the game's last move, the board drawn and the address kept up to date.
function settle() {
  const game = page.game;
  draw_game();
  keep_address(game.over || side_of(game, game.moves.length) === 'player');
  $('result').hidden = !game.over;
  if (game.over) {
    $('result-text').textContent = result_text(game);
    set_state('over', result_text(game));
  } else if (side_of(game, game.moves.length) === 'player') {
    set_state('player-to-move', 'Your move.');
  } else {
    set_state('engine-thinking', 'NOVRA is thinking…');
  }
}

// --- why NOVRA played there ------------------------------------------------------------------

const xy = (text) => {
  const [x, y] = text.split(',').map(Number);
  return { x, y };
};

// The candidates' codes of the chosen kind, each with its heat: 1 for the lowest code graded,
// 5 for the highest, by the rank of the code among the codes there are.
function heat_cells(why, kind) {
  const graded = why.candidates.filter((c) => c[kind] >= 0);
  const codes = [...new Set(graded.map((c) => c[kind]))].sort((a, b) => a - b);
  const level = (code) => codes.length === 1 ? 5
      : 1 + Math.round((4 * codes.indexOf(code)) / (codes.length - 1));
  return graded.map((c) => ({ ...xy(c.square), code: c[kind], level: level(c[kind]) }));
}

// The heat map shows on the position NOVRA's move made, while the toggle is on.
function draw_why_map() {
  const why = page.why;
  const on = $('why-map').checked && why !== null && page.review_at === null &&
      why.moves === page.game?.moves.length;
  const legend = $('why-legend');
  legend.hidden = !on;
  if (!on) return draw_heat(view, null, null);
  const kind = $('why-code').value;
  const cells = heat_cells(why.explanation, kind);
  draw_heat(view, cells, why.explanation.choices.map(xy));
  const count = why.explanation.choices.length;
  const chose = count === 1 ? 'the dashed square is the one NOVRA chose from'
      : `the dashed squares are the ${count} NOVRA chose from`;
  legend.textContent = cells.length === 0
    ? `No candidate was graded at this move (${why.explanation.stage}); ${chose}.`
    : `Each candidate shows its ${kind} code, the darker the higher; ${chose}.`;
}

function show_why(why) {
  page.why = why;
  const section = $('why');
  const explanation = why?.explanation;
  $('why-sentence').textContent = explanation ? explanation.sentence : 'NOVRA has not moved yet.';
  if (explanation) {
    section.dataset.move = explanation.move;
    section.dataset.stage = explanation.stage;
  } else {
    delete section.dataset.move;
    delete section.dataset.stage;
  }
  draw_why_map();
}

// Asks why NOVRA made the game's last move, once the move is on the board.
async function ask_why(mine) {
  let explanation;
  try {
    explanation = await engine.explain();
  } catch (error) {
    return engine_failed(error);
  }
  if (mine !== page.generation || !explanation) return;
  // A replayed game's session explains its own latest move: shown only when that is the game's.
  const last = page.game.moves[page.game.moves.length - 1];
  if (!last || explanation.move !== `${last.x},${last.y}`) return;
  show_why({ explanation, moves: page.game.moves.length });
}

$('why-map').addEventListener('change', draw_why_map);
$('why-code').addEventListener('change', draw_why_map);

// --- talking to NOVRA -------------------------------------------------------------------------

const same_start = (a, b) => a.width === b.width && a.height === b.height && a.first === b.first &&
    b.moves.every((m, i) => a.moves[i] && a.moves[i].x === m.x && a.moves[i].y === m.y);

// The line redo follows: kept while the game goes the same way, else the game itself.
function follow_line() {
  if (!page.line || !same_start(page.line, page.game)) page.line = page.game;
}

function announce_engine_move(move) {
  const game = page.game;
  const end = !game.over ? '' : game.over.winner ? ' It makes five in a row: NOVRA wins.'
      : ' The board is full: a draw.';
  $('announce').textContent = `NOVRA played ${move.x},${move.y}.${end}`;
}

// Runs `work` once the next frame is on screen: what the player does not wait for (NOVRA's
// explanation and its heat map) stays out of the frame that shows NOVRA's move.
const after_frame = (work) => requestAnimationFrame(() => setTimeout(work));

// Sends the request for NOVRA's next move and plays the move it answers.
async function ask_engine(text) {
  const mine = page.generation;
  if (!page.held) set_state('engine-thinking', 'NOVRA is thinking…');
  let answer;
  try {
    answer = await engine.send(text);
  } catch (error) {
    return engine_failed(error);
  }
  if (mine !== page.generation) return;
  release_drawing();
  const move = reply_move(answer.reply);
  if (!move || !is_free(page.game, move.x, move.y))
    return show_failure('NOVRA gave a reply the page cannot play.', JSON.stringify(answer.reply));
  place(page.game, move.x, move.y, 'engine');
  referee(page.game);
  follow_line();
  // A reply off screen on a big board is scrolled to the middle of the view (nothing moves
  // when it shows), after the frame that draws it, so that the check forces no layout of its own.
  requestAnimationFrame(() => centre_on(view, square_at(view, move.x, move.y)));
  announce_engine_move(move);
  settle();
  after_frame(() => ask_why(mine));
}

// Brings a fresh engine session to the game's position by replaying its lines, checking every
// reply against the one the game got. Resolves true when the session holds the position, false
// when a reply differs (the page shows nothing then: the caller decides).
async function replay_into_session(mine) {
  const { steps, pending } = replay_script(page.game);
  try {
    if (page.session_used) await engine.fresh_session();
    page.session_used = true;
    // A new game's size line goes alone, as a manager sends it; a replay goes in one piece.
    const text = steps.map((s) => s.text).join('');
    const answer = await engine.send(text);
    if (mine !== page.generation) return null;
    const expected = steps.map((s) => s.reply).join('');
    if (answer.reply !== expected) {
      if (steps.length === 1)
        return show_failure('NOVRA refused the board.', answer.reply.trim()) ?? null;
      return { differs: first_difference(answer.reply, expected) };
    }
  } catch (error) {
    engine_failed(error);
    return null;
  }
  return { pending };
}

function first_difference(got, expected) {
  const a = got.split('\n'), b = expected.split('\n');
  const i = a.findIndex((line, n) => line !== b[n]);
  return `reply ${i + 1}: NOVRA said ${JSON.stringify(a[i] ?? '')}, the game has ${JSON.stringify(b[i] ?? '')}`;
}

// Makes `game` the page's game and the engine's: replays it, then lets NOVRA move if it is
// NOVRA's turn. `trusted` games (undo, redo, review) must replay exactly; an address or a
// record whose moves NOVRA would not have made is set up as a position instead, and said so.
async function take_game(game, { trusted, notice = '' }) {
  if (page.failed) return;
  const mine = ++page.generation;
  release_drawing();
  const resized = !page.game || page.game.width !== game.width || page.game.height !== game.height;
  page.game = game;
  page.review_at = null;
  show_why(null);
  page.list.all = false;
  // The sides are told first: the board fits the room left below that line.
  describe_sides();
  build(view, game.width, game.height);
  draw_game();
  $('result').hidden = true;
  $('announce').textContent = '';
  show_notice(notice);
  set_state('engine-thinking', page.engine_loaded ? 'Bringing NOVRA to the position…' : 'Loading NOVRA…');
  let synced = await replay_into_session(mine);
  if (!synced || mine !== page.generation) return;
  if (synced.differs) {
    if (trusted) {
      return show_failure("Replaying the game gave a move of NOVRA's other than the game's, " +
                          'so the page cannot go on with it.', synced.differs);
    }
    game.setup = game.moves.length;
    show_notice(`${notice ? `${notice} ` : ''}NOVRA would not have made these moves, so they ` +
                'are set up as a position and NOVRA plays on from it.');
    synced = await replay_into_session(mine);
    if (!synced || mine !== page.generation) return;
    if (synced.differs) return show_failure('NOVRA did not take the position.', synced.differs);
  }
  if (resized) reveal_last();
  follow_line();
  settle();
  if (synced.pending) return ask_engine(synced.pending);
  const last = game.moves[game.moves.length - 1];
  if (last?.side === 'engine' && game.moves.length > (game.setup ?? 0)) ask_why(mine);
}

function start_new(width, height, first) {
  return take_game(new_game(width, height, first), { trusted: true });
}

// --- the player's moves -----------------------------------------------------------------------

// The player's move and NOVRA's answer are drawn together when the answer comes within
// `answer_wait_ms`, so that a move costs the page one frame of drawing, not two; a slower
// answer lets the player's stone show first. The board's state turns at once all the same.
const answer_wait_ms = 40;

function hold_drawing(before_drawing) {
  board_el.dataset.state = 'engine-thinking';
  const timer = setTimeout(() => {
    release_drawing();
    settle();
  }, answer_wait_ms);
  page.held = { timer, before_drawing };
}

// Ends the wait: what was held for the drawing (the cursor's move) is done; the caller draws.
function release_drawing() {
  const held = page.held;
  if (!held) return;
  page.held = null;
  clearTimeout(held.timer);
  held.before_drawing();
}

// Plays the player's move at x,y; `before_drawing` runs before the move is drawn (or at once
// when the square is refused).
function play(x, y, before_drawing = () => {}) {
  if (page.failed || !page.game) return;
  const refused = (text) => {
    before_drawing();
    hint(text);
    refuse(view, x, y);
  };
  if (page.review_at !== null)
    return refused('You are reviewing the game: choose “Play on from here” or “Back to the game” first.');
  if (state() === 'engine-thinking') return refused('NOVRA is thinking: wait for its move.');
  if (state() !== 'player-to-move') return refused('The game is over: press “Play again” or “New game”.');
  if (!is_free(page.game, x, y)) return refused(`${x},${y} is taken.`);
  place(page.game, x, y, 'player');
  referee(page.game);
  follow_line();
  if (page.game.over) {
    before_drawing();
    return settle();
  }
  hold_drawing(before_drawing);
  ask_engine(next_request(page.game));
}

function undo() {
  if (page.failed || state() === 'engine-thinking') return;
  const point = undo_point(page.game);
  if (point === null) return;
  if (!page.line || !same_start(page.line, page.game)) page.line = page.game;
  take_game(game_upto(page.game, point), { trusted: true });
}

function redo() {
  if (page.failed || state() === 'engine-thinking' || !page.line) return;
  const count = page.game.moves.length;
  if (page.line.moves.length <= count || !same_start(page.line, page.game)) return;
  take_game(game_upto(page.line, redo_point(page.game, page.line.moves, count)), { trusted: true });
}

// --- review -----------------------------------------------------------------------------------

function review(count) {
  if (!page.game || page.failed) return;
  const total = page.game.moves.length;
  const at = Math.max(0, Math.min(total, count));
  page.review_at = at === total ? null : at;
  draw_game();
}

const review_step = (delta) => review((page.review_at ?? page.game.moves.length) + delta);

function play_from_here() {
  if (page.review_at === null || state() === 'engine-thinking') return;
  page.line = page.game;
  take_game(game_upto(page.game, page.review_at), { trusted: true });
}

// --- keys, clicks and buttons -----------------------------------------------------------------

function reveal_last() {
  const last = page.game?.moves[page.game.moves.length - 1];
  if (!last) return;
  set_cursor(view, last.x, last.y);
  reveal(view, square_at(view, last.x, last.y));
}

const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
board_el.addEventListener('keydown', (event) => {
  if (!page.game) return;
  const { x, y } = cursor_xy(view);
  if (arrows[event.key]) {
    const [dx, dy] = arrows[event.key];
    const nx = Math.min(view.width - 1, Math.max(0, x + dx));
    const ny = Math.min(view.height - 1, Math.max(0, y + dy));
    set_cursor(view, nx, ny);
    reveal(view, square_at(view, nx, ny));
  } else if (event.key === 'Enter' || event.key === ' ') {
    play(x, y);
  } else {
    return;
  }
  event.preventDefault();
});
board_el.addEventListener('click', (event) => {
  const square = event.target.closest('.square');
  if (!square) return;
  const x = Number(square.dataset.x), y = Number(square.dataset.y);
  play(x, y, () => set_cursor(view, x, y));
});

// Review keys work anywhere but on the board (whose arrows move the cursor) and in fields.
const review_keys = { ArrowLeft: () => review_step(-1), ArrowRight: () => review_step(1),
                      Home: () => review(0), End: () => review(Infinity) };
document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (!page.game || target.closest?.('input, textarea, select, dialog')) return;
  if (event.altKey || event.ctrlKey || event.metaKey || !review_keys[event.key]) return;
  if (target.closest?.('#board') && arrows[event.key]) return;  // the board's own keys
  review_keys[event.key]();
  event.preventDefault();
});
$('moves').addEventListener('click', (event) => {
  const item = event.target.closest('li');
  if (item) review(Array.prototype.indexOf.call($('moves').children, item) + 1);
});
$('moves-all').addEventListener('click', () => {
  page.list.all = true;
  show_list_tail();
});

$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', redo);
$('review-first').addEventListener('click', () => review(0));
$('review-back').addEventListener('click', () => review_step(-1));
$('review-forward').addEventListener('click', () => review_step(1));
$('review-last').addEventListener('click', () => review(Infinity));
$('review-end').addEventListener('click', () => review(Infinity));
$('play-from-here').addEventListener('click', play_from_here);
$('zoom-in').addEventListener('click', () => zoom(view, 1));
$('zoom-out').addEventListener('click', () => zoom(view, -1));
$('zoom-fit').addEventListener('click', () => zoom(view, 0));
$('find-last').addEventListener('click', () => {
  reveal_last();
  board_el.focus({ preventScroll: true });
});
$('notice-close').addEventListener('click', () => show_notice(''));
$('play-again').addEventListener('click', () => {
  const game = page.game;
  const first = $('swap-sides').checked ? (game.first === 'player' ? 'engine' : 'player') : game.first;
  start_new(game.width, game.height, first);
});
$('show-numbers').addEventListener('change', (event) =>
  board_el.classList.toggle('numbers', event.target.checked));
window.addEventListener('resize', () => fit(view));
// Whatever comes or goes above the board moves it down or up: its room in the window follows.
const above_board = new ResizeObserver(() => keep_room(view));
above_board.observe(document.querySelector('header'));
for (let el = board_el.previousElementSibling; el; el = el.previousElementSibling) above_board.observe(el);

async function copy_text(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const scratch = Object.assign(document.createElement('textarea'), { value: text });
    document.body.append(scratch);
    scratch.select();
    document.execCommand('copy');
    scratch.remove();
  }
}
$('copy-moves').addEventListener('click', async () => {
  await copy_text(page.game ? move_list_text(page.game) : '');
  $('copied').hidden = false;
  setTimeout(() => { $('copied').hidden = true; }, 1500);
});

function download(name, text) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}
const record_name = (ending) => `novra-${page.game.width}x${page.game.height}-${page.game.moves.length}.${ending}`;
$('save-record').addEventListener('click', () => download(record_name('txt'), record_text(page.game)));
$('save-psq').addEventListener('click', () => download(record_name('psq'), psq_text(page.game)));

// The new game dialog: Enter starts the game (Start is the form's first button).
const dialog = $('new-game-dialog');
const form = $('new-game-form');
for (const side of [form.elements.width, form.elements.height]) {
  side.min = min_side;
  side.max = max_side;
  side.addEventListener('input', () => side.setCustomValidity(''));
  side.addEventListener('focus', () => { form.elements.size.value = 'custom'; });
}
$('new-game').addEventListener('click', () => dialog.showModal());
$('cancel-game').addEventListener('click', () => dialog.close());
form.addEventListener('submit', (event) => {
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
  start_new(width, height, data.get('first'));
});

// Opening a record: a bad one is told in the dialog and changes nothing.
const record_dialog = $('record-dialog');
const record_form = $('record-form');
$('open-record').addEventListener('click', () => {
  $('record-error').hidden = true;
  record_dialog.showModal();
});
$('record-cancel').addEventListener('click', () => record_dialog.close());
$('record-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) $('record-text').value = await file.text();
});
record_form.addEventListener('submit', (event) => {
  let record;
  try {
    record = read_record($('record-text').value);
  } catch (error) {
    event.preventDefault();
    if (!(error instanceof record_error)) throw error;
    $('record-error').textContent = error.message;
    $('record-error').hidden = false;
    return;
  }
  const { game } = game_of_moves(record.width, record.height, record.first, record.moves, record.setup);
  page.line = null;
  take_game(game, { trusted: false });
});

// The page opens the game in its address (a bad part of it is told, and falls back).
function open_page() {
  const address = read_address(location.search);
  const { game, refused } = game_of_moves(address.width, address.height, address.first,
                                          address.moves, address.setup);
  const problems = [...address.notices, ...(refused ? [refused] : [])];
  const notice = problems.length === 0 ? ''
      : `The address was not quite right (${problems.join('; ')}), so the page opened ` +
        `${game.width} × ${game.height} with ${game.first === 'player' ? 'you' : 'NOVRA'} first` +
        `${game.moves.length ? ` and the first ${game.moves.length} moves` : ''}.`;
  engine.send('ABOUT\n').then(show_about, () => { $('about-shown').textContent = 'NOVRA'; });
  take_game(game, { trusted: false, notice });
}

// ABOUT's key="value" pairs, shown as name, version and author.
function show_about(about) {
  const line = about.reply.trim();
  $('about').textContent = line;
  const fields = Object.fromEntries([...line.matchAll(/(\w+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  const name = fields.name ?? 'NOVRA';
  $('about-shown').textContent =
      `${name}${fields.version ? ` ${fields.version}` : ''}${fields.author ? ` by ${fields.author}` : ''}`;
}

// The offline copy is made once the first game is ready: the service worker's install fetches
// the whole site, which would otherwise compete with the engine's own loading.
function keep_offline_copy() {
  if (page.offline_asked || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
  page.offline_asked = true;
  setTimeout(() => navigator.serviceWorker.register('./service_worker.js').catch(() => {}));
}

if (location.protocol !== 'file:') open_page();
