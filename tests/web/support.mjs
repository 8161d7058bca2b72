// What the browser tests share: a static server for build-wasm/site on 127.0.0.1, the system
// chromium, the native engine driven through pipes as a manager drives it, and a player that
// picks its moves by asking a second native engine what it would play in the player's place.
import { before, after } from 'node:test';
import { createServer } from 'node:http';
import { mkdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { spawn, execFileSync } from 'node:child_process';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const site = process.env.NOVRA_SITE || join(repo, 'build-wasm/site');
// The console engine built for node and workers, with the site's options.
export const wasm_console = process.env.NOVRA_WASM_CONSOLE || join(repo, 'build-wasm/node');
export const native_engine = process.env.NOVRA_NATIVE || join(repo, 'build/pbrain-novra');
export const artifacts = process.env.NOVRA_ARTIFACTS || join(repo, 'build-wasm/test-artifacts');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
                '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
                '.webmanifest': 'application/manifest+json' };

// `root` is the folder served; `headers` go with every response, and `files` maps a path to a
// text served in its place.
export function serve_site({ root = site, headers = {}, files = {} } = {}) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    try {
      const body = files[path] ?? await readFile(join(root, path === '/' ? 'index.html' : path));
      response.writeHead(200, { ...headers,
                                'content-type': types[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () =>
    done({ server, origin: `http://127.0.0.1:${server.address().port}` })));
}

export function launch_chromium() {
  const executable_path = process.env.CHROMIUM ||
      execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  return chromium.launch({ executablePath: executable_path, headless: true });
}

// One served site and one chromium for a whole test file: registers the hooks that start and
// stop them, and returns what the tests reach them by, filled in once the first hook has run.
// Hooks at the top of a file do not wait for one another, so a file's own set-up goes in
// `ready`, which runs inside the same hook once the browser is up.
export function use_browser(ready = async () => {}) {
  const shared = { browser: null, origin: null,
                   open: (query, options) => open_page(shared.browser, shared.origin, query, options) };
  let server = null;
  before(async () => {
    const served = await serve_site();
    server = served.server;
    shared.origin = served.origin;
    shared.browser = await launch_chromium();
    mkdirSync(artifacts, { recursive: true });
    await ready(shared);
  });
  after(async () => { await shared.browser?.close(); server?.close(); });
  return shared;
}

// The native engine on pipes. `say(text, lines)` writes the text and resolves with the next
// `lines` reply lines and the time they took; a reply that does not come fails after 30 s.
export function start_native() {
  const child = spawn(native_engine, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  let buffered = '';
  let stderr = '';
  let wanted = null;
  const check = () => {
    if (!wanted) return;
    const lines = buffered.split('\n');
    if (lines.length - 1 < wanted.count) return;
    const reply = lines.slice(0, wanted.count).map((l) => `${l}\n`).join('');
    buffered = lines.slice(wanted.count).join('\n');
    const { done, started, timer } = wanted;
    wanted = null;
    clearTimeout(timer);
    done({ reply, ms: performance.now() - started });
  };
  child.stdout.setEncoding('latin1');
  child.stdout.on('data', (chunk) => { buffered += chunk; check(); });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return {
    say(text, count) {
      return new Promise((done, fail) => {
        const timer = setTimeout(() => fail(new Error(
            `native engine: no ${count}-line reply to ${JSON.stringify(text)}; got ${JSON.stringify(buffered)}`)), 30000);
        wanted = { count, done, started: performance.now(), timer };
        child.stdin.write(text, 'latin1');
        if (count === 0) check();
      });
    },
    async close() {
      child.stdin.end('END\n');
      await new Promise((done) => child.on('close', done));
      return { stderr, rest: buffered };
    },
  };
}

const line_count = (text) => (text.match(/\n/g) || []).length;

// Replays what the page sent on the native engine, a fresh process for each of the page's
// engine sessions (the log's `game`, whose entries follow one another); returns each exchange
// with both replies, in log order.
export async function replay_on_native(log) {
  const exchanges = [];
  let stderr = '', rest = '';
  for (const game of [...new Set(log.map((entry) => entry.game))]) {
    const native = start_native();
    for (const entry of log.filter((e) => e.game === game)) {
      const answer = await native.say(entry.sent, line_count(entry.reply));
      exchanges.push({ sent: entry.sent, game, page: entry.reply, page_ms: entry.ms,
                       page_round_ms: entry.round_ms, native: answer.reply,
                       native_ms: answer.ms });
    }
    const closed = await native.close();
    stderr += closed.stderr;
    rest += closed.rest;
  }
  return { exchanges, stderr, rest };
}

// The player's side: a native engine asked, by a BOARD list with the owners swapped, what it
// would play for the player. Deterministic, and good enough to make whole games.
export function start_player(width, height) {
  const native = start_native();
  const ready = native.say(width === height ? `START ${width}\n` : `RECTSTART ${width},${height}\n`, 1);
  return {
    async choose(stones) {  // stones: [{ x, y, side }]
      await ready;
      const list = stones.map((s) => `${s.x},${s.y},${s.side === 'player' ? 1 : 2}\n`).join('');
      const { reply } = await native.say(`BOARD\n${list}DONE\n`, 1);
      const [x, y] = reply.trim().split(',').map(Number);
      return { x, y };
    },
    close: () => native.close(),
  };
}

// The page's stones as the DOM shows them.
export function page_stones(page) {
  return page.$$eval('#board [data-stone]', (squares) => squares.map((s) => (
    { x: Number(s.dataset.x), y: Number(s.dataset.y), side: s.dataset.stone })));
}

export const wait_for_state = (page, states) => page.waitForFunction(
    (wanted) => wanted.includes(document.getElementById('board').dataset.state), states,
    { timeout: 60000 });

// Clicks the player's moves, chosen by `player`, until the game is over or `max_moves` player
// moves were made. Returns the moves in order.
export async function play_game(page, player, max_moves = Infinity) {
  for (let played = 0; played < max_moves; ++played) {
    await wait_for_state(page, ['player-to-move', 'over']);
    if (await page.$eval('#board', (b) => b.dataset.state) === 'over') return;
    const { x, y } = await player.choose(await page_stones(page));
    await page.click(`#board [data-x="${x}"][data-y="${y}"]`);
    await wait_for_state(page, ['player-to-move', 'over']);
  }
}

// A fresh page (in a context of its own) on index.html?query, once the game is ready for a
// move; page errors are kept in `page.errors`.
export async function open_page(browser, origin, query, options = {}) {
  const page = await browser.newPage(options);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  await page.goto(`${origin}/index.html?${query}`);
  await wait_for_state(page, ['player-to-move', 'over']);
  return page;
}

// Every reply the page got equals the native engine's to the same lines, session by session.
export async function native_replies_agree(page) {
  const log = await page.evaluate(() => window.novraLog);
  const { exchanges, stderr, rest } = await replay_on_native(log);
  const differing = exchanges.filter((e) => e.page !== e.native);
  return { ok: differing.length === 0 && stderr === '' && rest === '', differing, exchanges, stderr, rest };
}

export const stone_keys = async (page) =>
  (await page_stones(page)).map((s) => `${s.side}:${s.x},${s.y}`).sort();

// The native engine's explanations of the moves of one of the page's engine sessions (the
// log's `game`, the last by default), from `pbrain-novra explain --json` given the very lines
// the page sent: one parsed object per move, in order.
export function explain_on_native(log, game = log[log.length - 1].game) {
  const sent = log.filter((entry) => entry.game === game).map((entry) => entry.sent).join('');
  const out = execFileSync(native_engine, ['explain', '--json'],
                           { input: Buffer.from(sent, 'latin1'), encoding: 'utf8' });
  return out.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}
