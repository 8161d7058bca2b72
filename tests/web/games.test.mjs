// Games that players trust: undo and redo give back exactly the positions played, the address
// and records carry a game to another page, review shows past positions, and the page works
// offline. Every reply is checked against the native engine given the page's lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { use_browser, start_player, wait_for_state, native_replies_agree, stone_keys } from './support.mjs';

const shared = use_browser();

const open = shared.open;
const state = (page) => page.$eval('#board', (b) => b.dataset.state);

async function assert_fine(page) {
  assert.deepEqual(page.errors, []);
  assert.equal(await page.$eval('#failure', (f) => f.hidden), true, await page.textContent('#failure'));
  const agree = await native_replies_agree(page);
  assert.ok(agree.ok, JSON.stringify(agree.differing));
  const sent = agree.exchanges.map((e) => e.sent).join('');
  assert.doesNotMatch(sent, /RESTART/, 'positions are never taken back by RESTART');
}

// A set-up position on 15 x 15, the player first, the player to move: `player` and `engine`
// stones alternating in the address.
function setup_query(player, engine) {
  const moves = player.flatMap((p, i) => [...p, ...engine[i]]);
  return `width=15&height=15&first=player&moves=${moves.join(',')}&setup=${moves.length / 2}`;
}

const undo_cases = [
  { name: 'after the first move', query: 'width=15&height=15&first=player', moves: 1, undos: 1 },
  { name: 'mid-game', query: 'width=15&height=15&first=player', moves: 6, undos: 1 },
  { name: "after NOVRA's opening stone", query: 'width=15&height=15&first=engine', moves: 1, undos: 1 },
  { name: 'many in a row', query: 'width=20&height=20&first=engine', moves: 9, undos: 6 },
  { name: "after the player's five", undos: 1, clicks: [[7, 3]],
    query: setup_query([[3, 3], [4, 3], [5, 3], [6, 3]], [[3, 10], [5, 12], [8, 12], [10, 1]]) },
  { name: "after NOVRA's five", undos: 1, clicks: [[12, 1]],
    query: setup_query([[0, 0], [14, 0], [0, 14], [14, 14]], [[3, 10], [4, 10], [5, 10], [6, 10]]) },
];

for (const c of undo_cases) {
  test(`undo ${c.name} gives back the position before, and redo the same game`, async () => {
    const page = await open(c.query);
    const [width, height] = c.query.match(/\d+/g).map(Number);
    const player = start_player(width, height);
    const before_move = [];
    const clicks = c.clicks ?? [];
    for (let i = 0; i < (c.moves ?? clicks.length); ++i) {
      before_move.push(await stone_keys(page));
      const stones = (await stone_keys(page)).map((k) => {
        const [side, xy] = k.split(':');
        const [x, y] = xy.split(',').map(Number);
        return { side, x, y };
      });
      const { x, y } = clicks[i] ? { x: clicks[i][0], y: clicks[i][1] } : await player.choose(stones);
      await page.click(`#board [data-x="${x}"][data-y="${y}"]`);
      await wait_for_state(page, ['player-to-move', 'over']);
    }
    await player.close();
    const final = await stone_keys(page);
    const final_state = await state(page);
    if (c.clicks) assert.equal(final_state, 'over', 'the five ended the game');
    const address_before = page.url();
    for (let u = 1; u <= c.undos; ++u) {
      await page.click('#undo');
      await wait_for_state(page, ['player-to-move']);
      assert.deepEqual(await stone_keys(page), before_move[before_move.length - u], `after undo ${u}`);
      assert.equal(await page.$$eval('#board [data-win]', (s) => s.length), 0);
    }
    assert.notEqual(page.url(), address_before, 'the address follows undo');
    for (let r = 1; r <= c.undos; ++r) {
      await page.click('#redo');
      await wait_for_state(page, ['player-to-move', 'over']);
    }
    assert.deepEqual(await stone_keys(page), final, 'redo gives back the same game');
    assert.equal(await state(page), final_state);
    assert.equal(page.url(), address_before);
    assert.equal(await page.$eval('#redo', (b) => b.disabled), true);
    await assert_fine(page);
    await page.close();
  });
}

async function play_some(page, width, height, count) {
  const player = start_player(width, height);
  for (let i = 0; i < count && await state(page) === 'player-to-move'; ++i) {
    const stones = await page.$$eval('#board [data-stone]', (squares) => squares.map((s) => (
      { x: Number(s.dataset.x), y: Number(s.dataset.y), side: s.dataset.stone })));
    const { x, y } = await player.choose(stones);
    await page.click(`#board [data-x="${x}"][data-y="${y}"]`);
    await wait_for_state(page, ['player-to-move', 'over']);
  }
  await player.close();
}

test('a reload, mid-game and after the end, and the address in another page, give the same game', async () => {
  const page = await open('width=17&height=13&first=engine');
  await play_some(page, 17, 13, 6);
  const mid = await stone_keys(page);
  await page.reload();
  await wait_for_state(page, ['player-to-move']);
  assert.deepEqual(await stone_keys(page), mid);
  assert.equal(await page.$eval('#notice', (n) => n.hidden), true, 'a game of its own gets no notice');
  await play_some(page, 17, 13, 200);
  assert.equal(await state(page), 'over');
  const end = await stone_keys(page);
  const status = await page.textContent('#status');
  await page.reload();
  await wait_for_state(page, ['over']);
  assert.deepEqual(await stone_keys(page), end);
  assert.equal(await page.textContent('#status'), status);
  const other = await shared.browser.newPage();
  await other.goto(page.url());
  await wait_for_state(other, ['over']);
  assert.deepEqual(await stone_keys(other), end);
  await other.close();
  await assert_fine(page);
  await page.close();
});

test("an address whose moves are not NOVRA's is set up as a position, and said so", async () => {
  const page = await open('width=15&height=15&first=player&moves=0,0,14,14,1,1,13,13');
  await wait_for_state(page, ['player-to-move']);
  assert.match(await page.textContent('#notice'), /NOVRA would not have made these moves/);
  assert.match(page.url(), /setup=4/);
  await page.click('#board [data-x="2"][data-y="2"]');
  await wait_for_state(page, ['player-to-move', 'over']);
  assert.equal((await stone_keys(page)).length, 6);
  await assert_fine(page);
  await page.close();
});

async function open_record(page, text) {
  await page.click('#open-record');
  await page.fill('#record-text', text);
  await page.click('#record-open');
}

test('a saved record, of either kind, opens as the same game; a bad one changes nothing', async () => {
  const page = await open('width=15&height=15&first=player');
  await play_some(page, 15, 15, 5);
  const played = await stone_keys(page);
  const saved = {};
  for (const [button, kind] of [['#save-record', 'novra'], ['#save-psq', 'psq']]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    saved[kind] = await readFile(await download.path(), 'utf8');
  }
  assert.match(saved.novra, /^NOVRA game\nsize 15x15\nfirst player\n/);
  assert.match(saved.psq, /^Piskvorky 15x15\r\n(\d+,\d+,0\r\n)+$/);

  const other = await open('width=9&height=9');
  for (const kind of ['novra', 'psq']) {
    await open_record(other, saved[kind]);
    await wait_for_state(other, ['player-to-move']);
    assert.deepEqual(await stone_keys(other), played, kind);
    assert.equal(await other.$eval('#notice', (n) => n.hidden), true, `${kind}: NOVRA's own moves replay`);
  }
  const address = other.url();
  for (const bad of ['NOVRA game\nsize 15x15\n7,7\n', 'Piskvorky 15x15\n1,1,0\n1,1,0\n', 'chess']) {
    await open_record(other, bad);
    assert.equal(await other.$eval('#record-dialog', (d) => d.open), true);
    assert.ok((await other.textContent('#record-error')).length > 10);
    await other.click('#record-cancel');
    assert.deepEqual(await stone_keys(other), played, 'a bad record changes nothing');
    assert.equal(other.url(), address);
  }
  await assert_fine(other);
  await other.close();
  await page.close();
});

test('review steps through the game by keys and the move list; playing on is a choice', async () => {
  const page = await open('width=15&height=15&first=player');
  await play_some(page, 15, 15, 4);
  const all = await stone_keys(page);
  await page.focus('#undo');
  await page.keyboard.press('Home');
  assert.equal((await stone_keys(page)).length, 0);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal((await stone_keys(page)).length, 2);
  await page.click('#moves li:nth-child(5)');
  assert.equal((await stone_keys(page)).length, 5);
  assert.equal(await page.$eval('#board', (b) => b.hasAttribute('data-review')), true);
  await page.click('#board [data-x="0"][data-y="14"]');
  assert.equal((await stone_keys(page)).length, 5, 'a click while reviewing does not play');
  await page.keyboard.press('End');  // on the board too: its arrows move its cursor, End does not
  assert.deepEqual(await stone_keys(page), all);
  await page.focus('#review-back');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  await page.click('#play-from-here');
  await wait_for_state(page, ['player-to-move']);
  assert.equal((await stone_keys(page)).length, 6);
  assert.equal(await page.$eval('#redo', (b) => b.disabled), false, 'the rest can be redone');
  await assert_fine(page);
  await page.close();
});

// A long game's list shows its last moves, numbered as they are, the rest a click away; a
// review of an early move shows them all.
test('a long game lists every move; the early ones are shown on request or in review', async () => {
  const moves = Array.from({ length: 250 }, (_, i) => `${(i * 7) % 100},${Math.floor(i / 4)}`);
  const page = await open(`width=100&height=100&first=player&moves=${moves.join(',')}&setup=250`);
  await page.click('#board [data-x="99"][data-y="99"]');
  await wait_for_state(page, ['player-to-move']);
  const list = () => page.$eval('#moves', (ol) => {
    const items = [...ol.children];
    const first = items.findIndex((li) => !li.hidden);
    return { count: items.length, hidden: items.filter((li) => li.hidden).length, first,
             number: items[first].value, texts: items.map((li) => li.textContent),
             more: document.getElementById('moves-all').hidden ? null : document.getElementById('moves-all').textContent };
  });
  const long = await list();
  assert.equal(long.count, 252);
  assert.deepEqual(long.texts.slice(0, 3), moves.slice(0, 3));
  assert.equal(long.texts[250], '99,99');
  assert.deepEqual([long.hidden, long.first, long.number, long.more], [100, 100, 101, 'Show the 100 earlier moves']);
  await page.click('#moves-all');
  assert.deepEqual([(await list()).hidden, (await list()).more], [0, null]);

  await page.reload();
  await wait_for_state(page, ['player-to-move']);
  assert.equal((await list()).hidden, 100);
  await page.focus('#undo');
  await page.keyboard.press('Home');
  assert.equal((await list()).hidden, 0, 'reviewing an early move shows it');
  await page.keyboard.press('End');
  await page.click('#undo');
  await wait_for_state(page, ['player-to-move']);
  assert.equal((await list()).count, 250);
  await assert_fine(page);
  await page.close();
});

test('offline: with the network gone after the first load, a reload plays a game', async () => {
  const context = await shared.browser.newContext();
  const page = await context.newPage();
  await page.goto(`${shared.origin}/index.html?width=15&height=15`);
  await wait_for_state(page, ['player-to-move']);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done));
  });
  await context.setOffline(true);
  await page.reload();
  await wait_for_state(page, ['player-to-move']);
  await page.click('#board [data-x="7"][data-y="7"]');
  await wait_for_state(page, ['player-to-move']);
  assert.equal((await stone_keys(page)).length, 2);
  assert.equal(await page.$eval('#failure', (f) => f.hidden), true);
  await context.close();
});
