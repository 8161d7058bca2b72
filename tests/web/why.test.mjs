// The "Why?" panel in chromium: after each of NOVRA's moves it says in one sentence why NOVRA
// played there, and its heat map shows the candidates' codes with the squares NOVRA chose
// from, all as the native `pbrain-novra explain --json` says for the lines the page sent;
// asking sends NOVRA nothing, so the page's log still replays byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { use_browser, replay_on_native, explain_on_native, start_player, page_stones,
         wait_for_state, artifacts } from './support.mjs';

const shared = use_browser();

// The panel once it tells NOVRA's latest move: the sentence, the move and the stage.
async function panel_after(page, move) {
  await page.waitForFunction((wanted) => document.getElementById('why').dataset.move === wanted,
                             move, { timeout: 60000 });
  return page.evaluate(() => ({
    sentence: document.getElementById('why-sentence').textContent,
    move: document.getElementById('why').dataset.move,
    stage: document.getElementById('why').dataset.stage,
  }));
}

const last_engine_move = async (page) => {
  const moves = await page.$$eval('#moves li', (items) => items.map((i) => ({
    text: i.textContent, side: i.className })));
  return moves.filter((m) => m.side === 'engine').pop()?.text;
};

// What the board's heat map shows: the codes on the squares and the squares outlined.
const heat_map = (page) => page.evaluate(() => ({
  codes: Object.fromEntries([...document.querySelectorAll('#board [data-code]')].map((s) =>
    [`${s.dataset.x},${s.dataset.y}`, Number(s.dataset.code)])),
  levels: [...document.querySelectorAll('#board [data-heat]')].map((s) => Number(s.dataset.heat)),
  choices: [...document.querySelectorAll('#board [data-choice]')].map((s) =>
    `${s.dataset.x},${s.dataset.y}`).sort(),
}));

async function assert_heat_map(page, why, kind) {
  await page.selectOption('#why-code', kind);
  const shown = await heat_map(page);
  const expected = Object.fromEntries(why.candidates.filter((c) => c[kind] >= 0)
    .map((c) => [c.square, c[kind]]));
  assert.deepEqual(shown.codes, expected, `${kind} codes`);
  assert.deepEqual(shown.choices, [...why.choices].sort(), 'the squares NOVRA chose from');
  assert.ok(shown.levels.every((level) => level >= 1 && level <= 5));
  if (shown.levels.length > 0) assert.ok(shown.levels.includes(5), 'the highest code is hottest');
}

test('after every move of NOVRA the panel and the heat map say what the native engine explains',
     async () => {
  const page = await shared.open('width=15&height=15&first=engine');
  const player = start_player(15, 15);
  const seen_stages = new Set();
  for (let turn = 0; turn < 8; ++turn) {
    const state = await page.$eval('#board', (b) => b.dataset.state);
    const panel = await panel_after(page, await last_engine_move(page));
    const log = await page.evaluate(() => window.novraLog);
    const native = explain_on_native(log);
    const why = native[native.length - 1];
    assert.equal(panel.move, why.move);
    assert.equal(panel.sentence, why.sentence);
    assert.equal(panel.stage, why.stage);
    seen_stages.add(why.stage);
    await page.check('#why-map');
    await assert_heat_map(page, why, 'attack');
    await assert_heat_map(page, why, 'block');
    // The screenshot: the first move a block decided, else the latest ranked move.
    if (why.stage === 'ranked' && !page.block_shot) {
      const block = why.selection.block_decided;
      await page.selectOption('#why-code', block ? 'block' : 'attack');
      await page.locator('.play').screenshot({ path: join(artifacts, 'why-panel.png') });
      page.block_shot = block;
    }
    await page.uncheck('#why-map');
    assert.deepEqual((await heat_map(page)).codes, {}, 'the toggle takes the map away');
    if (state === 'over') break;
    const { x, y } = await player.choose(await page_stones(page));
    await page.click(`#board [data-x="${x}"][data-y="${y}"]`);
    await wait_for_state(page, ['player-to-move', 'over']);
  }
  await player.close();
  assert.ok(seen_stages.has('opening') && seen_stages.has('ranked'), [...seen_stages].join());

  // Only protocol lines went to NOVRA, and they replay natively byte for byte.
  const log = await page.evaluate(() => window.novraLog);
  assert.ok(log.every((entry) => /^(ABOUT|START \d+|BEGIN|TURN \d+,\d+)\n$/.test(entry.sent)),
            JSON.stringify(log.map((entry) => entry.sent)));
  const { exchanges, stderr, rest } = await replay_on_native(log);
  for (const e of exchanges) assert.equal(e.page, e.native, `reply to ${JSON.stringify(e.sent)}`);
  assert.equal(stderr, '');
  assert.equal(rest, '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the heat map shows on the position of NOVRA\'s move only, and undo asks again', async () => {
  const page = await shared.open('width=15&height=15&first=player');
  assert.equal(await page.textContent('#why-sentence'), 'NOVRA has not moved yet.');
  await page.click('#board [data-x="7"][data-y="7"]');
  await wait_for_state(page, ['player-to-move']);
  const first = await panel_after(page, await last_engine_move(page));
  await page.check('#why-map');
  assert.ok(Object.keys((await heat_map(page)).codes).length > 0);
  // Reviewing an earlier position hides the map; the sentence stays that of NOVRA's last move.
  await page.click('#review-back');
  assert.deepEqual((await heat_map(page)).codes, {});
  assert.equal(await page.textContent('#why-sentence'), first.sentence);
  await page.click('#review-end');
  assert.ok(Object.keys((await heat_map(page)).codes).length > 0);
  // A second move, then undo: the replayed session explains the first reply again.
  await page.click('#board [data-x="6"][data-y="6"]');
  await wait_for_state(page, ['player-to-move']);
  await page.click('#undo');
  await wait_for_state(page, ['player-to-move']);
  const again = await panel_after(page, first.move);
  assert.equal(again.sentence, first.sentence);
  const log = await page.evaluate(() => window.novraLog);
  const native = explain_on_native(log);
  assert.equal(native[native.length - 1].sentence, again.sentence);
  assert.deepEqual(page.errors, []);
  await page.close();
});
