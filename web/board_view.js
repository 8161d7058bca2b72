// The board on the page: one element per square inside #board (rows of grid cells), the
// coordinates on its edges, and a square size that fits the room the board has. Drawing is
// incremental: a move changes the squares it touches and nothing else, so that a 100 x 100
// board costs no more per move than a small one.

// Squares in CSS px: never smaller than a finger on touch screens, nor unreadably small with a
// mouse; zooming out stops there.
const cell_limits = { touch_min: 28, mouse_min: 18, fit_max: 44, zoom_max: 96 };
const zoom_step = 1.25;

// #board scrolls: inside it the coordinates (kept in view along the top and the left edges)
// and the rows of squares.
export function make_view(board_el) {
  const part = (name, role) => {
    const el = document.createElement('div');
    el.className = name;
    if (role) el.setAttribute('role', role);
    else el.setAttribute('aria-hidden', 'true');
    return el;
  };
  const view = {
    board_el, corner_el: part('corner'), cols_el: part('cols'), rows_el: part('rows'),
    squares_el: part('squares', 'rowgroup'),
    width: 0, height: 0, squares: [],
    shown: [],         // the moves drawn, in order: { x, y, stone, colour, n }
    marked: [],        // squares with data-last or data-win
    heated: [],        // squares with data-heat, data-code or data-choice
    cursor: 0, zoom: 1, fitted_ratio: null, cell: 0,
  };
  board_el.replaceChildren(view.corner_el, view.cols_el, view.rows_el, view.squares_el);
  return view;
}

export const square_at = (view, x, y) => view.squares[y * view.width + x];

function label(text) {
  const el = document.createElement('span');
  el.textContent = text;
  return el;
}

// Builds the squares for a new size (kept as they are when the size is the same).
export function build(view, width, height) {
  if (view.width === width && view.height === height) return;
  view.width = width;
  view.height = height;
  view.shown = [];
  view.marked = [];
  view.heated = [];
  view.squares = new Array(width * height);
  const rows = document.createDocumentFragment();
  for (let y = 0; y < height; ++y) {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'row');
    for (let x = 0; x < width; ++x) {
      const square = document.createElement('div');
      square.className = 'square';
      square.setAttribute('role', 'gridcell');
      square.dataset.x = x;
      square.dataset.y = y;
      view.squares[y * width + x] = square;
      row.append(square);
    }
    rows.append(row);
  }
  view.squares_el.replaceChildren(rows);
  view.board_el.setAttribute('aria-rowcount', height);
  view.board_el.setAttribute('aria-colcount', width);
  view.cols_el.replaceChildren(...Array.from({ length: width }, (_, x) => label(x)));
  view.rows_el.replaceChildren(...Array.from({ length: height }, (_, y) => label(y)));
  view.zoom = 1;
  view.fitted_ratio = null;
  fit(view);
  view.cursor = Math.floor(height / 2) * width + Math.floor(width / 2);
  set_cursor(view, view.cursor % width, Math.floor(view.cursor / width));
}

const touch_screen = () => window.matchMedia?.('(pointer: coarse)').matches;

// The square size for the room the board has, times the player's zoom. Browser zoom changes
// the device pixel ratio: then the size stays what it was in CSS px, so the board grows.
export function fit(view, force = false) {
  if (!view.width) return;
  const ratio = window.devicePixelRatio;
  if (!force && view.fitted_ratio !== null && view.fitted_ratio !== ratio) {
    view.fitted_ratio = ratio;
    return;
  }
  view.fitted_ratio = ratio;
  const label_room = 24;
  const room_x = Math.max(0, view.board_el.parentElement.clientWidth - label_room - 8);
  const above = Math.min(keep_room(view), 160);
  const room_y = Math.max(0, window.innerHeight - above - label_room - 12);
  const min = touch_screen() ? cell_limits.touch_min : cell_limits.mouse_min;
  const fitted = Math.min(cell_limits.fit_max, room_x / view.width, room_y / view.height);
  set_cell(view, Math.max(min, Math.floor(fitted)) * view.zoom);
}

// A board taller than the window below the lines above it would be scrolled into view, those
// lines and all, as soon as it takes the focus: it scrolls inside the room they leave instead.
// Kept in step as they come and go (a notice, the result, the review bar). Returns the board's
// top on the page.
export function keep_room(view) {
  const top = view.board_el.getBoundingClientRect().top + window.scrollY;
  view.board_el.style.setProperty('--room-above', `${Math.round(top)}px`);
  return top;
}

function set_cell(view, cell) {
  const min = touch_screen() ? cell_limits.touch_min : cell_limits.mouse_min;
  view.cell = Math.round(Math.min(cell_limits.zoom_max, Math.max(min, cell)));
  view.board_el.style.setProperty('--cell', `${view.cell}px`);
}

// The player's zoom: +1 in, -1 out, 0 back to the fitted size. Keeps the square under the
// cursor in view.
export function zoom(view, direction) {
  const before = view.cell;
  view.zoom = direction === 0 ? 1 : view.zoom * (direction > 0 ? zoom_step : 1 / zoom_step);
  fit(view, true);
  if (view.cell === before && direction !== 0) view.zoom /= direction > 0 ? zoom_step : 1 / zoom_step;
  reveal(view, view.squares[view.cursor]);
}

// The part of the board's scroll area a player sees: inside its scroll padding (clear of the
// coordinates stuck along the top and left) and inside the window.
function seen_part(board_el) {
  const box = board_el.getBoundingClientRect();
  const style = getComputedStyle(board_el);
  const pad = (side) => parseFloat(style[`scrollPadding${side}`]) || 0;
  const left = box.left + board_el.clientLeft, top = box.top + board_el.clientTop;
  return {
    left: Math.max(left + pad('Left'), 0),
    top: Math.max(top + pad('Top'), 0),
    right: Math.min(left + board_el.clientWidth - pad('Right'), innerWidth),
    bottom: Math.min(top + board_el.clientHeight - pad('Bottom'), innerHeight),
  };
}

// How far a span must move to lie inside [low, high]: to its middle, or by the least.
function shift(start, end, low, high, centre) {
  if (start >= low && end <= high) return 0;
  if (centre) return (start + end) / 2 - (low + high) / 2;
  return start < low ? start - low : end - high;
}

// Scrolls the board, and only the board, until the square lies in the part the player sees:
// by the least for the cursor, to the middle for NOVRA's move. The page itself moves only when
// the board cannot show the square by scrolling (it lies off the window, or scrolled away).
function show_square(view, square, centre) {
  if (!square) return;
  keep_room(view);  // a bar may have come above the board in this task, before the observer saw it
  const seen = seen_part(view.board_el);
  const r = square.getBoundingClientRect();
  if (seen.right - seen.left >= r.width && seen.bottom - seen.top >= r.height) {
    view.board_el.scrollBy({ left: shift(r.left, r.right, seen.left, seen.right, centre),
                             top: shift(r.top, r.bottom, seen.top, seen.bottom, centre),
                             behavior: 'instant' });
  }
  const now = square.getBoundingClientRect();
  const shown = now.left >= seen.left - 1 && now.right <= seen.right + 1 &&
                now.top >= seen.top - 1 && now.bottom <= seen.bottom + 1;
  const where = centre ? 'center' : 'nearest';
  if (!shown) square.scrollIntoView({ block: where, inline: where });
}

export const reveal = (view, square) => show_square(view, square, false);
export const centre_on = (view, square) => show_square(view, square, true);

// What a square says to a screen reader: its coordinates and what is on it.
function square_name(_view, square) {
  const stone = square.dataset.stone;
  const where = `${square.dataset.x},${square.dataset.y}`;
  if (!stone) return `${where}, empty`;
  const whose = stone === 'player' ? 'yours' : "NOVRA's";
  const marks = [square.dataset.last !== undefined ? 'last move' : null,
                 square.dataset.win !== undefined ? 'in the five' : null].filter(Boolean);
  return `${where}, ${square.dataset.colour} stone, ${whose}, move ${square.dataset.n}` +
         (marks.length ? `, ${marks.join(', ')}` : '');
}

// The keyboard's square: the board's active descendant, named for screen readers.
export function set_cursor(view, x, y) {
  const old = view.squares[view.cursor];
  if (old) {
    old.classList.remove('cursor');
    old.removeAttribute('id');
    old.removeAttribute('aria-label');
  }
  view.cursor = y * view.width + x;
  const square = view.squares[view.cursor];
  square.classList.add('cursor');
  square.id = 'cursor-square';
  square.setAttribute('aria-label', square_name(view, square));
  view.board_el.setAttribute('aria-activedescendant', square.id);
}

export const cursor_xy = (view) =>
  ({ x: view.cursor % view.width, y: Math.floor(view.cursor / view.width) });

// Shows the first `count` moves of `moves` (with `colour_of(side)`), the last one marked and
// `win` (squares of a five, or null) marked. Games change at their end, so only the moves after
// the part already shown are compared and drawn: a move touches its own square and the marks.
export function draw(view, moves, count, colour_of, win) {
  const shown = view.shown;
  let same = 0;
  while (same < shown.length && same < count && shown[same].x === moves[same].x &&
         shown[same].y === moves[same].y && shown[same].stone === moves[same].side &&
         shown[same].colour === colour_of(moves[same].side)) ++same;
  for (let i = shown.length - 1; i >= same; --i) {
    const square = square_at(view, shown[i].x, shown[i].y);
    for (const name of ['stone', 'colour', 'n']) delete square.dataset[name];
  }
  shown.length = same;
  for (let i = same; i < count; ++i) {
    const m = moves[i];
    const look = { stone: m.side, colour: colour_of(m.side), n: i + 1 };
    Object.assign(square_at(view, m.x, m.y).dataset, look);
    shown.push({ x: m.x, y: m.y, ...look });
  }
  for (const square of view.marked) {
    delete square.dataset.last;
    delete square.dataset.win;
  }
  view.marked = [];
  const last = count > 0 ? moves[count - 1] : null;
  if (last) {
    const square = square_at(view, last.x, last.y);
    square.dataset.last = '';
    view.marked.push(square);
  }
  for (const [x, y] of win ?? []) {
    const square = square_at(view, x, y);
    square.dataset.win = '';
    view.marked.push(square);
  }
  const cursor = view.squares[view.cursor];
  if (cursor) cursor.setAttribute('aria-label', square_name(view, cursor));
}

// The heat map of NOVRA's candidates: `cells` is a list of { x, y, code, level } (level 1 to 5,
// the hottest 5) and `choices` the squares NOVRA chose from, outlined; null clears it. Only the
// squares it marks are touched.
export function draw_heat(view, cells, choices) {
  for (const square of view.heated) {
    delete square.dataset.heat;
    delete square.dataset.code;
    delete square.dataset.choice;
  }
  view.heated = [];
  for (const cell of cells ?? []) {
    const square = square_at(view, cell.x, cell.y);
    square.dataset.heat = cell.level;
    square.dataset.code = cell.code;
    view.heated.push(square);
  }
  for (const { x, y } of choices ?? []) {
    const square = square_at(view, x, y);
    square.dataset.choice = '';
    view.heated.push(square);
  }
}

// A short shake on a square that cannot be played now.
export function refuse(view, x, y) {
  const square = square_at(view, x, y);
  square.classList.remove('refused');
  void square.offsetWidth;  // restarts the animation
  square.classList.add('refused');
  setTimeout(() => square.classList.remove('refused'), 600);
}
