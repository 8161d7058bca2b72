// The browser board in chromium: whole games clicked on the page, every reply of the module
// checked against the native engine given the very lines the page sent.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { use_browser, start_player, page_stones, wait_for_state, play_game, native_replies_agree,
         artifacts } from './support.mjs';

const shared = use_browser();

// A fresh page on a game from the address (page errors kept in `page.errors`).
const open_game = shared.open;

async function assert_native_replies(page) {
  const { exchanges, stderr, rest } = await native_replies_agree(page);
  for (const e of exchanges) assert.equal(e.page, e.native, `reply to ${JSON.stringify(e.sent)}`);
  assert.equal(stderr, '');
  assert.equal(rest, '', 'the native engine said more than the page heard');
  return exchanges;
}

async function assert_page_fine(page) {
  assert.deepEqual(page.errors, []);
  assert.equal(await page.$eval('#failure', (f) => f.hidden), true);
}

// The squares marked as the winning line: five or more of one side in a straight row.
async function assert_five_highlighted(page) {
  const line = await page.$$eval('#board [data-win]', (squares) => squares.map((s) => (
    { x: Number(s.dataset.x), y: Number(s.dataset.y), side: s.dataset.stone })));
  assert.ok(line.length >= 5, `winning line of ${line.length}`);
  assert.equal(new Set(line.map((s) => s.side)).size, 1);
  const xs = line.map((s) => s.x).sort((a, b) => a - b);
  const ys = line.map((s) => s.y).sort((a, b) => a - b);
  const steps = [xs[line.length - 1] - xs[0], ys[line.length - 1] - ys[0]];
  for (const step of steps) assert.ok(step === 0 || step === line.length - 1);
  return line[0].side;
}

const games = [
  { query: 'width=15&height=15&first=player', sent: 'START 15\n' },
  { query: 'width=15&height=15&first=engine', sent: 'START 15\n' },
  { query: 'width=20&height=20&first=player', sent: 'START 20\n' },
  { query: 'width=20&height=20&first=engine', sent: 'START 20\n' },
  { query: 'width=24&height=13&first=player', sent: 'RECTSTART 24,13\n' },
  { query: 'width=9&height=30&first=engine', sent: 'RECTSTART 9,30\n' },
  { query: 'width=5&height=5&first=player', sent: 'START 5\n' },
];

for (const [index, game] of games.entries()) {
  test(`a whole game clicked on ${game.query} gets the native replies`, async () => {
    const page = await open_game(game.query);
    const [width, height] = game.query.match(/\d+/g).map(Number);
    const player = start_player(width, height);
    await play_game(page, player);
    await player.close();

    assert.equal(await page.$eval('#board', (b) => b.dataset.state), 'over');
    const status = await page.textContent('#status');
    const exchanges = await assert_native_replies(page);
    assert.deepEqual(exchanges.slice(0, 2).map((e) => e.sent), ['ABOUT\n', game.sent]);
    assert.equal(exchanges[2].sent, game.query.endsWith('engine') ? 'BEGIN\n' : exchanges[2].sent);
    assert.ok(exchanges.slice(2).every((e) => /^(BEGIN|TURN \d+,\d+)\n$/.test(e.sent)));
    assert.match(await page.textContent('#about'), /^name="NOVRA", author="Velkor", version="1.12"/);

    // The board shows exactly the clicked moves and NOVRA's replies.
    const stones = await page_stones(page);
    const engine_moves = exchanges.slice(2).map((e) => e.native.trim()).filter(Boolean);
    assert.deepEqual(stones.filter((s) => s.side === 'engine').map((s) => `${s.x},${s.y}`).sort(),
                     [...engine_moves].sort());
    const listed = await page.$$eval('#moves li', (items) => items.map((i) => i.textContent));
    assert.equal(listed.length, stones.length);

    if (/draw/.test(status)) {
      assert.equal(stones.length, width * height);
    } else {
      const winner = await assert_five_highlighted(page);
      assert.equal(status, winner === 'player' ? 'Five in a row: you win.' : 'Five in a row: NOVRA wins.');
    }
    await assert_page_fine(page);
    if (index === 0) await page.screenshot({ path: join(artifacts, 'finished-game.png') });
    await page.close();
  });
}

// The undo test that checked the RESTART and BOARD list the page sent is replaced by the undo
// and redo table in games.test.mjs: undo now replays the game into a fresh session.

test('a bad address falls back to 15 x 15 with the player first', async () => {
  const page = await open_game('width=4&height=abc&first=nobody');
  assert.equal(await page.$$eval('#board [data-x]', (s) => s.length), 225);
  assert.equal(await page.$eval('#board', (b) => b.dataset.state), 'player-to-move');
  assert.match(await page.textContent('#notice'), /width=4 is not a side.*opened 15 × 15 with you first/);
  await page.close();
});

test('the new game dialog starts a rectangular game with NOVRA first; keys play', async () => {
  const page = await open_game('width=15&height=15&first=player');
  await page.click('#new-game');
  await page.check('input[name=size][value=custom]');
  await page.fill('input[name=width]', '101');
  await page.click('#start-game');
  assert.equal(await page.$eval('#new-game-dialog', (d) => d.open), true, 'a side of 101 is refused');
  await page.fill('input[name=width]', '12');
  await page.fill('input[name=height]', '7');
  await page.check('input[name=first][value=engine]');
  await page.click('#start-game');
  await wait_for_state(page, ['player-to-move']);
  assert.equal(await page.$$eval('#board [data-x]', (s) => s.length), 84);
  assert.deepEqual(await page_stones(page), [{ x: 6, y: 3, side: 'engine' }]);
  await page.focus('#board');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await wait_for_state(page, ['player-to-move', 'over']);
  const stones = await page_stones(page);
  assert.ok(stones.some((s) => s.x === 5 && s.y === 3 && s.side === 'player'));
  assert.equal(stones.length, 3);
  await page.check('#show-numbers');
  assert.equal(await page.$eval('[data-x="5"][data-y="3"]', (s) => s.dataset.n), '2');
  const sent = (await page.evaluate(() => window.novraLog)).map((e) => e.sent);
  assert.deepEqual(sent.slice(-3), ['RECTSTART 12,7\n', 'BEGIN\n', 'TURN 5,3\n']);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#copy-moves');
  const listed = await page.$$eval('#moves li', (items) => items.map((i) => i.textContent));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), listed.join('\n'));
  assert.deepEqual(listed.slice(0, 2), ['6,3', '5,3']);
  await assert_native_replies(page);
  await page.close();
});

test('a failing module is shown on the page', async () => {
  const page = await shared.browser.newPage();
  await page.route('**/novra_engine.wasm', (route) => route.fulfill({ status: 404, body: '' }));
  await page.goto(`${shared.origin}/index.html`);
  await page.waitForSelector('#failure:not([hidden])', { timeout: 30000 });
  assert.equal(await page.$eval('#board', (b) => b.dataset.state), 'over');
  assert.match(await page.textContent('#status'), /NOVRA stopped working/);
  await page.close();
});

test('a worker that dies is shown on the page', async () => {
  const page = await shared.browser.newPage();
  await page.route('**/engine_worker.js', (route) => route.fulfill(
      { status: 200, contentType: 'text/javascript', body: 'throw new Error("worker down");' }));
  await page.goto(`${shared.origin}/index.html`);
  await page.waitForSelector('#failure:not([hidden])', { timeout: 30000 });
  assert.match(await page.textContent('#failure'), /worker/);
  await page.close();
});

test('on a phone-sized screen the board fits and a tap plays', async () => {
  const page = await shared.browser.newPage(
      { viewport: { width: 375, height: 667 }, isMobile: true, hasTouch: true });
  await page.goto(`${shared.origin}/index.html?width=20&height=20`);
  await wait_for_state(page, ['player-to-move']);
  const board = await page.$eval('#board', (b) => b.getBoundingClientRect().toJSON());
  assert.ok(board.left >= 0 && board.right <= 375, `board from ${board.left} to ${board.right}`);
  await page.tap('#board [data-x="10"][data-y="10"]');
  await wait_for_state(page, ['player-to-move']);
  assert.equal((await page_stones(page)).length, 2);
  await page.screenshot({ path: join(artifacts, 'phone.png') });
  await page.close();
});

// Workers that load but never answer: the page's clock is run forward past its limits.
const silent_workers = [
  { what: 'never loads', body: '', message: /did not load within 20 s/, wait: '00:25' },
  { what: 'stops answering', wait: '02:05', message: /did not answer within 120 s/,
    body: `self.postMessage({ kind: 'ready' });
           self.onmessage = (e) => { if (e.data.text === 'ABOUT\\n')
             self.postMessage({ kind: 'reply', id: e.data.id, ms: 0,
                                bytes: new TextEncoder().encode('name="x"\\n') }); };` },
];
for (const worker of silent_workers) {
  test(`a worker that ${worker.what} is shown on the page, not waited for forever`, async () => {
    const page = await shared.browser.newPage();
    await page.clock.install();
    await page.route('**/engine_worker.js', (route) => route.fulfill(
        { status: 200, contentType: 'text/javascript', body: worker.body }));
    await page.goto(`${shared.origin}/index.html`);
    await page.waitForTimeout(300);
    assert.equal(await page.$eval('#failure', (f) => f.hidden), true);
    await page.clock.fastForward(worker.wait);
    await page.waitForSelector('#failure:not([hidden])', { timeout: 10000 });
    assert.match(await page.textContent('#failure'), worker.message);
    assert.equal(await page.$eval('#board', (b) => b.dataset.state), 'over');
    await page.close();
  });
}
