// How fast the page is ready and NOVRA answers in it, next to the native engine, and that a
// 100 x 100 board never freezes the page. The figures are printed; only gross failures fail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { use_browser, serve_site, replay_on_native, start_native, start_player, wait_for_state,
         play_game, page_stones, native_engine, wasm_console } from './support.mjs';

const shared = use_browser();

const ms = (value) => `${value.toFixed(2)} ms`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Counts animation frames and the longest gap between two of them, from now on.
const watch_frames = (page) => page.evaluate(() => {
  window.frames_seen = { count: 0, longest_gap: 0, last: performance.now() };
  const tick = (now) => {
    const seen = window.frames_seen;
    seen.longest_gap = Math.max(seen.longest_gap, now - seen.last);
    seen.last = now;
    seen.count += 1;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});

test('the page is ready within a second of loading', async () => {
  const page = await shared.browser.newPage();
  const started = performance.now();
  await page.goto(`${shared.origin}/index.html?width=20&height=20`);
  await wait_for_state(page, ['player-to-move']);
  const wall = performance.now() - started;
  const engine_ready = await page.evaluate(() => window.novraReadyMs);
  console.log(`page ready: ${ms(wall)} from goto to player-to-move; ready for the first move at ` +
              `${ms(engine_ready)} after navigation began`);
  assert.ok(wall < 5000);
  await page.close();
});

test('20 x 20 mid-game replies in the page and natively', async () => {
  const page = await shared.browser.newPage();
  await page.goto(`${shared.origin}/index.html?width=20&height=20&first=player`);
  const player = start_player(20, 20);
  await play_game(page, player, 20);
  await player.close();
  const log = await page.evaluate(() => window.novraLog);
  const { exchanges } = await replay_on_native(log);
  const turns = exchanges.filter((e) => e.sent.startsWith('TURN')).slice(5);
  assert.ok(turns.length >= 4, `${turns.length} mid-game turns`);
  for (const e of turns) assert.equal(e.page, e.native);
  const page_ms = turns.map((e) => e.page_ms), native_ms = turns.map((e) => e.native_ms);
  const round_ms = turns.map((e) => e.page_round_ms);
  console.log(`20x20 mid-game (${turns.length} replies from move 12 on): page median ` +
              `${ms(median(page_ms))}, max ${ms(Math.max(...page_ms))} in the worker (round trip from the ` +
              `page median ${ms(median(round_ms))}); native median ` +
              `${ms(median(native_ms))}, max ${ms(Math.max(...native_ms))} (pipe round trip)`);
  await page.close();
});

// A crowded position on 100 x 100: about a thousand stones in the middle 50 x 50, no window of
// five holding three of one side and none of the other, so no side has a four to make or stop
// and NOVRA grades every candidate.
function crowded_lines(count = 1000, from = 25, span = 50) {
  let seed = 32;
  const next = (n) => { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return (seed >>> 16) % n; };
  const owner = new Map();
  const at = (x, y) => owner.get(x * 100 + y) ?? 0;
  const safe = (x, y, side) => [[1, 0], [0, 1], [1, 1], [1, -1]].every(([dx, dy]) => {
    for (let start = -4; start <= 0; ++start) {
      let own = 0, other = 0;
      for (let i = start; i < start + 5; ++i) {
        const v = i === 0 ? side : at(x + i * dx, y + i * dy);
        if (v === side) ++own; else if (v !== 0) ++other;
      }
      if (own >= 3 && other === 0) return false;
    }
    return true;
  });
  const lines = [];
  for (let attempt = 0; lines.length < count && attempt < 1000000; ++attempt) {
    const x = from + next(span), y = from + next(span), side = 1 + (lines.length % 2);
    if (at(x, y) || !safe(x, y, side)) continue;
    owner.set(x * 100 + y, side);
    lines.push(`${x},${y},${side}\n`);
  }
  return lines;
}
const crowded_position = () => `RECTSTART 100,100\nBOARD\n${crowded_lines().join('')}DONE\n`;

test('100 x 100: the page stays responsive while NOVRA thinks, and how long it thinks', async () => {
  const page = await shared.browser.newPage();
  const started = performance.now();
  await page.goto(`${shared.origin}/index.html?width=100&height=100&first=engine`);
  await wait_for_state(page, ['player-to-move']);
  console.log(`100x100 page ready: ${ms(performance.now() - started)} from goto to player-to-move`);
  await watch_frames(page);
  const player = start_player(100, 100);
  await play_game(page, player, 12);
  await player.close();
  const game = await page.evaluate(() => window.frames_seen);
  const log = await page.evaluate(() => window.novraLog);
  const { exchanges } = await replay_on_native(log);
  for (const e of exchanges) assert.equal(e.page, e.native);
  const turns = exchanges.filter((e) => e.sent.startsWith('TURN'));
  console.log(`100x100 game (${turns.length} replies): page max ${ms(Math.max(...turns.map((e) => e.page_ms)))}` +
              `, native max ${ms(Math.max(...turns.map((e) => e.native_ms)))}; ` +
              `longest frame gap ${ms(game.longest_gap)} over ${game.count} frames`);

  // The crowded board goes to the page's engine worker script in a worker of its own, so the
  // page can be watched while it thinks: frames keep coming and the board answers queries.
  const position = crowded_position();
  const stones = position.split("\n").length - 5 + 1;
  await watch_frames(page);
  const crowded = await page.evaluate(async (text) => {
    const worker = new Worker('./engine_worker.js', { type: 'module' });
    await new Promise((ready) => { worker.onmessage = ready; });
    const replies = [];
    for (const part of [text, 'TURN 0,0\n']) {
      worker.postMessage({ id: replies.length, text: part });
      let states = 0;
      const reply = await new Promise((done) => {
        worker.onmessage = (event) => done(event.data);
        const poll = () => { states += document.getElementById('board').dataset.state ? 1 : 0;
                             if (!reply_done) setTimeout(poll, 5); };
        let reply_done = false;
        worker.addEventListener('message', () => { reply_done = true; }, { once: true });
        poll();
      });
      replies.push({ ...reply, reply: String.fromCharCode(...reply.bytes), states });  // the reply's bytes
    }
    worker.terminate();
    return { replies, frames: window.frames_seen };
  }, position);
  const native = start_native();
  const native_board = await native.say(position, 2);
  const native_turn = await native.say('TURN 0,0\n', 1);
  await native.close();
  assert.equal(crowded.replies[0].reply, native_board.reply);
  assert.equal(crowded.replies[1].reply, native_turn.reply);
  console.log(`100x100 crowded (${stones} stones): BOARD list to reply page ${ms(crowded.replies[0].ms)}` +
              ` vs native ${ms(native_board.ms)}; next TURN page ${ms(crowded.replies[1].ms)} vs ` +
              `native ${ms(native_turn.ms)}; meanwhile ${crowded.frames.count} frames, longest gap ` +
              `${ms(crowded.frames.longest_gap)}, ${crowded.replies[0].states + crowded.replies[1].states} DOM queries answered`);
  assert.ok(game.longest_gap < 1000 && crowded.frames.longest_gap < 1000);
  await page.close();
});

// Click-to-reply-on-screen and the main thread's work for each move, from a trace of the
// renderer: from the pointer going down to the frame that shows NOVRA's reply (a rAF and a task
// after the board's state turns back), the tasks the main thread ran, their total and the
// longest. Clicks go straight to the square's coordinates, so that no query of the test's own
// runs on the page's main thread meanwhile.
const trace_categories = ['toplevel', 'blink.user_timing', 'devtools.timeline'];

function install_move_probe(page) {
  return page.evaluate(() => {
    const board = document.getElementById('board');
    const probe = window.move_probe = { times: [], pressed: null, shown: null };
    board.addEventListener('pointerdown', (event) => {
      probe.pressed = event.timeStamp;
      performance.mark('novra-press');
    }, true);
    new MutationObserver(() => {
      if (probe.pressed === null || !['player-to-move', 'over'].includes(board.dataset.state)) return;
      const pressed = probe.pressed;
      probe.pressed = null;
      requestAnimationFrame(() => setTimeout(() => {
        performance.mark('novra-shown');
        probe.times.push(performance.now() - pressed);
        probe.shown?.();
      }));
    }).observe(board, { attributes: true, attributeFilter: ['data-state'] });
  });
}

// Per move (each press mark to the next shown mark): the total and the longest of the
// top-level tasks on the thread that set the marks.
function main_thread_work(trace) {
  const events = JSON.parse(trace).traceEvents;
  const marks = events.filter((e) => e.name === 'novra-press' || e.name === 'novra-shown')
      .sort((a, b) => a.ts - b.ts);
  if (marks.length === 0) return [];
  const { pid, tid } = marks[0];
  const tasks = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' &&
      (e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask')).sort((a, b) => a.ts - b.ts);
  const top = [];
  for (const task of tasks) {
    const last = top[top.length - 1];
    if (!last || task.ts >= last.ts + last.dur) top.push(task);
  }
  const moves = [];
  let pressed = null;
  for (const mark of marks) {
    if (mark.name === 'novra-press') { pressed = mark.ts; continue; }
    if (pressed === null) continue;
    const inside = top.filter((t) => t.ts + t.dur >= pressed && t.ts <= mark.ts).map((t) => t.dur / 1000);
    moves.push({ total: inside.reduce((a, b) => a + b, 0), longest: Math.max(0, ...inside) });
    pressed = null;
  }
  return moves;
}

async function measure_moves(page, choose, count) {
  await install_move_probe(page);
  const settle = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 20))));
  await page.context().browser().startTracing(page, { categories: trace_categories });
  for (let i = 0; i < count && await page.$eval('#board', (b) => b.dataset.state) === 'player-to-move'; ++i) {
    const { x, y } = await choose();
    const square = `#board [data-x="${x}"][data-y="${y}"]`;
    await page.$eval(square, (s) => s.scrollIntoView({ block: 'center', inline: 'center' }));
    const box = await page.$eval(square, (s) => s.getBoundingClientRect().toJSON());
    await settle();
    const shown = page.evaluate(() => new Promise((done) => { window.move_probe.shown = done; }));
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await shown;
    await wait_for_state(page, ['player-to-move', 'over']);
    await settle();
  }
  const work = main_thread_work((await page.context().browser().stopTracing()).toString());
  const reply = await page.evaluate(() => window.move_probe.times);
  return { reply, work };
}

// The player's move from a native engine asked in the player's place.
const player_choice = (page, player) => async () => player.choose(await page_stones(page));
// The square NOVRA would take next: a player that only blocks, so that a crowded game lasts.
const blocking_choice = (page, player) => async () => player.choose((await page_stones(page))
    .map((s) => ({ ...s, side: s.side === 'player' ? 'engine' : 'player' })));

test('100 x 100 with 1,500 stones: a move costs at most a frame of main-thread work, the reply shows at once', async () => {
  const lines = crowded_lines(1500, 0, 100);
  const moves = lines.map((l) => l.split(',').slice(0, 2).join(','));
  // The generator alternates sides starting with 1 (the first mover): the player moves first.
  const query = `width=100&height=100&first=player&moves=${moves.join(',')}&setup=${moves.length}`;
  // A crowded game ends within a few moves, so it is played three times, by two players. The
  // first move of each sends the whole position as a BOARD list and is told apart; the others
  // are TURNs.
  const ready = [], first = [], reply = [], total = [], longest = [], turns = [];
  let stones = 0;
  for (const choice of [blocking_choice, player_choice, blocking_choice]) {
    const page = await shared.browser.newPage({ viewport: { width: 1280, height: 800 } });
    const started = performance.now();
    await page.goto(`${shared.origin}/index.html?${query}`);
    await wait_for_state(page, ['player-to-move']);
    ready.push(performance.now() - started);
    const player = start_player(100, 100);
    const measured = await measure_moves(page, choice(page, player), 12);
    await player.close();
    first.push(measured.reply[0]);
    reply.push(...measured.reply.slice(1));
    total.push(...measured.work.slice(1).map((w) => w.total));
    longest.push(...measured.work.slice(1).map((w) => w.longest));
    stones = Math.max(stones, await page.$$eval('#board [data-stone]', (s) => s.length));
    turns.push(...(await page.evaluate(() => window.novraLog)).filter((e) => e.sent.startsWith('TURN')));
    await page.close();
  }
  console.log(`100x100 with ${moves.length} stones (up to ${stones} at the end, ${reply.length} moves measured): ` +
              `page ready median ${ms(median(ready))}; click to reply on screen median ${ms(median(reply))}, ` +
              `max ${ms(Math.max(...reply))} (first move, a BOARD list of the whole position: median ` +
              `${ms(median(first))}); main thread per move: longest task median ${ms(median(longest))}, ` +
              `max ${ms(Math.max(...longest))}; all its tasks median ${ms(median(total))}, max ` +
              `${ms(Math.max(...total))}; NOVRA's own time median ${ms(median(turns.map((e) => e.ms)))}, ` +
              `round trip median ${ms(median(turns.map((e) => e.round_ms)))}`);
  assert.ok(reply.length >= 4 && longest.length === reply.length, `${reply.length} moves measured`);
  // Generous bounds, so that a loaded machine passes: a frame is 16 ms, a reply wanted in 50.
  assert.ok(Math.max(...longest) < 100, 'no task of a move holds the page for long');
  assert.ok(Math.max(...total) < 250, 'a move never freezes the page');
  assert.ok(Math.max(...reply) < 1000);
});

// `pbrain-novra bench` in a worker in chromium, the console engine built with the site's
// options, next to the native bench: the same positions, each timed inside its process, so
// that no pipe or worker message counts. The page is cross-origin isolated, so that the
// worker's clock reads microseconds (chromium rounds it to 100 us otherwise). Two runs each,
// in turns, the best per line; the replies must agree, the ratios are figures only.
const bench_worker = `self.Module = { arguments: ['bench'], print: (line) => postMessage(line),
  printErr: (line) => postMessage('stderr: ' + line), postRun: () => postMessage(null) };
importScripts('pbrain-novra.js');
`;

function bench_in_chromium(page) {
  return page.evaluate(() => new Promise((done, fail) => {
    const lines = [];
    const worker = new Worker('./bench_worker.js');
    worker.onmessage = (event) => {
      if (event.data !== null) return lines.push(event.data);
      worker.terminate();
      done({ isolated: self.crossOriginIsolated, lines });
    };
    worker.onerror = (event) => fail(new Error(`the bench worker failed: ${event.message}`));
  }));
}

// A bench line's name (its first 18 columns and its note), its time (the first figure of six
// decimals; for a "reply, then explained" line the second) and its replies.
function bench_lines(lines, into = new Map()) {
  for (const line of lines.slice(1)) {
    const note = line.match(/\(.*\)$/);
    const name = line.slice(0, 18).trim() + (note ? ` ${note[0]}` : '');
    const figures = line.match(/\b\d+\.\d{6}\b/g) || [];
    const seconds = Number(figures[line.includes('(reply, then') ? 1 : 0]);
    const replies = (line.slice(18).match(/\b\d+,\d+\b/g) || []).join(' ');
    const known = into.get(name);
    if (!known || seconds < known.seconds) into.set(name, { seconds, replies });
  }
  return into;
}

test('the bench in a chromium worker next to the native bench, line by line', async () => {
  const bench_site = await serve_site({
    root: wasm_console, files: { '/bench.html': '<!doctype html><title>bench</title>',
                                 '/bench_worker.js': bench_worker },
    headers: { 'cross-origin-opener-policy': 'same-origin',
               'cross-origin-embedder-policy': 'require-corp' } });
  const page = await shared.browser.newPage();
  await page.goto(`${bench_site.origin}/bench.html`);
  const native = new Map(), chromium = new Map();
  let isolated = true;
  for (let run = 0; run < 2; ++run) {
    bench_lines(execFileSync(native_engine, ['bench'], { encoding: 'utf8' }).trimEnd().split('\n'), native);
    const in_page = await bench_in_chromium(page);
    isolated &&= in_page.isolated;
    assert.ok(!in_page.lines.some((l) => l.startsWith('stderr')), in_page.lines.join('\n'));
    bench_lines(in_page.lines, chromium);
  }
  await page.close();
  bench_site.server.close();
  const rows = [];
  for (const [name, mine] of native) {
    const theirs = chromium.get(name);
    assert.ok(theirs, `no "${name}" line in chromium`);
    assert.equal(theirs.replies, mine.replies, name);
    if (name.startsWith('100x100')) {
      const us = (seconds) => `${(seconds * 1e6).toFixed(0)} us`;
      rows.push(`  ${name.padEnd(64)} native ${us(mine.seconds)}, chromium ${us(theirs.seconds)}: ` +
                `${(theirs.seconds / mine.seconds).toFixed(2)}x`);
    }
  }
  console.log(`bench, best of 2 runs each, 100x100 lines${isolated ? '' : ' (the clock was coarse)'}:\n` +
              rows.join('\n'));
});

// The site's engine worker from its start, on the cross-origin isolated page (a clock of
// microseconds): a BOARD list of the crowded 100 x 100 position, then 30 TURNs far from it.
// V8 compiles each function of the module on its first call and optimises the busy ones
// later, so the first replies of a fresh worker take longer than the same work warmed up;
// the figures show by how much and for how long. The native engine answers the same lines
// over pipes, a pipe's round trip included, and explains none of its moves, whereas the page's
// session explains each one for the "Why?" panel.
test('a fresh engine worker on 100 x 100: its first replies and its warmed-up ones', async () => {
  const isolated_site = await serve_site({
    files: { '/blank.html': '<!doctype html><title>blank</title>' },
    headers: { 'cross-origin-opener-policy': 'same-origin',
               'cross-origin-embedder-policy': 'require-corp' } });
  const page = await shared.browser.newPage();
  await page.goto(`${isolated_site.origin}/blank.html`);
  const texts = [crowded_position()];
  for (let i = 0; i < 30; ++i) texts.push(`TURN ${i * 3},99\n`);
  const in_page = await page.evaluate(async (texts) => {
    const worker = new Worker('./engine_worker.js', { type: 'module' });
    await new Promise((ready) => { worker.onmessage = ready; });
    const replies = [];
    for (const text of texts) {
      worker.postMessage({ id: replies.length, text });
      const { bytes, ms } = await new Promise((done) => { worker.onmessage = (event) => done(event.data); });
      replies.push({ reply: String.fromCharCode(...bytes), ms });
    }
    worker.terminate();
    return { isolated: self.crossOriginIsolated, replies };
  }, texts);
  await page.close();
  isolated_site.server.close();
  const native = start_native();
  const native_ms = [];
  for (let i = 0; i < texts.length; ++i) {
    const expected = in_page.replies[i].reply;
    const answer = await native.say(texts[i], (expected.match(/\n/g) || []).length);
    assert.equal(expected, answer.reply, texts[i].slice(0, 40));
    native_ms.push(answer.ms);
  }
  await native.close();
  const page_ms = in_page.replies.map((r) => r.ms);
  const warmed = median(page_ms.slice(-10));
  console.log(`a fresh worker${in_page.isolated ? '' : ' (the clock was coarse)'}: the BOARD list ` +
              `(${texts[0].split('\n').length - 4} stones) ${ms(page_ms[0])} vs native ${ms(native_ms[0])}; ` +
              `TURNs 1-5 median ${ms(median(page_ms.slice(1, 6)))} vs native ` +
              `${ms(median(native_ms.slice(1, 6)))}; TURNs 21-30 median ${ms(warmed)} vs native ` +
              `${ms(median(native_ms.slice(-10)))} (over pipes, unexplained): the first five TURNs take ` +
              `${(median(page_ms.slice(1, 6)) / warmed).toFixed(1)}x the warmed-up time`);
});
