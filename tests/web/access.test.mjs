// The page for every player: no axe-core violation in the main views, the board kept visible
// in forced colours, a dialog that starts on Enter, the board on a phone, and screenshots of
// how it looks (desktop, phone, 100 x 100, dark, forced colours) in build-wasm/test-artifacts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { use_browser, wait_for_state, stone_keys, artifacts } from './support.mjs';

const axe_source = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const shared = use_browser();

const open = shared.open;
// The player's open four on 15 x 15, set up in the address, the player to move.
const four = 'width=15&height=15&first=player&moves=3,3,3,10,4,3,5,12,5,3,8,12,6,3,10,1&setup=8';

async function axe_violations(page) {
  await page.evaluate(axe_source);
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
}

const views = [
  { name: 'a new game', query: 'width=15&height=15&first=engine', act: async () => {} },
  { name: 'a finished game', query: four, act: async (page) => {
    await page.click('#board [data-x="7"][data-y="3"]');
    await wait_for_state(page, ['over']);
  } },
  { name: 'the new game dialog', query: 'width=15&height=15', act: (page) => page.click('#new-game') },
  { name: 'the record dialog', query: 'width=15&height=15', act: (page) => page.click('#open-record') },
  { name: 'the review view', query: four, act: async (page) => {
    await page.click('#moves li:nth-child(3)');
    await page.waitForSelector('#review-bar:not([hidden])');
  } },
];
for (const view of views) {
  for (const scheme of ['light', 'dark']) {
    test(`axe finds nothing wrong in ${view.name} (${scheme})`, async () => {
      const page = await open(view.query, { colorScheme: scheme });
      await view.act(page);
      assert.deepEqual(await axe_violations(page), []);
      await page.close();
    });
  }
}

test('the finished game shows the result and Play again; NOVRA\'s move and the focused square are told', async () => {
  const page = await open(four);
  await page.focus('#board');
  const named = () => page.$eval('#board', (b) => document.getElementById(b.getAttribute('aria-activedescendant')).getAttribute('aria-label'));
  // The cursor starts on the last move of a game opened from its address.
  assert.equal(await named(), "10,1, white stone, NOVRA's, move 8, last move");
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowDown', 'ArrowDown']) await page.keyboard.press(key);
  assert.equal(await named(), '7,3, empty');
  await page.keyboard.press('Enter');
  await wait_for_state(page, ['over']);
  assert.match(await named(), /^7,3, black stone, yours, move 9, last move, in the five$/);
  assert.equal(await page.textContent('#result-text'), 'Five in a row: you win.');
  await page.check('#swap-sides');
  await page.click('#play-again');
  await wait_for_state(page, ['player-to-move']);
  assert.deepEqual(await stone_keys(page), ['engine:7,7']);
  assert.equal(await page.textContent('#announce'), 'NOVRA played 7,7.');
  assert.match(await page.textContent('#colour'), /You play white/);
  assert.match(page.url(), /first=engine/);
  await page.close();
});

test('forced colours keep the stones visible; the dark scheme is followed', async () => {
  for (const [media, file] of [[{ forcedColors: 'active' }, 'forced-colours.png'], [{ colorScheme: 'dark' }, 'dark.png']]) {
    const page = await shared.browser.newPage();
    await page.emulateMedia(media);
    await page.goto(`${shared.origin}/index.html?width=15&height=15&first=engine`);
    await wait_for_state(page, ['player-to-move']);
    await page.click('#board [data-x="6"][data-y="6"]');
    await wait_for_state(page, ['player-to-move']);
    const looks = await page.evaluate(() => {
      const stone = (x, y) => getComputedStyle(document.querySelector(`[data-x="${x}"][data-y="${y}"]`), '::after').backgroundColor;
      const board = getComputedStyle(document.querySelector('#board .squares')).backgroundColor;
      return { black: stone(7, 7), white: stone(6, 6), board, page: getComputedStyle(document.body).backgroundColor };
    });
    assert.notEqual(looks.black, looks.white, JSON.stringify(looks));
    assert.notEqual(looks.black, 'rgba(0, 0, 0, 0)');
    if (media.colorScheme) assert.notEqual(looks.page, 'rgb(244, 241, 234)', 'a dark page');
    await page.screenshot({ path: join(artifacts, file) });
    await page.close();
  }
});

// Contrast of the board's marks, from the computed styles (axe checks text only): each stone,
// the last-move mark, the winning line and the cursor against what it sits on, at least 3:1.
const contrast_of = (a, b) => {
  const luminance = ([r, g, b]) => [r, g, b].map((c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};

// The colours the page draws the board's marks with, as [r, g, b].
const board_colours = (page) => page.evaluate(() => {
  const rgb = (text) => (text.match(/rgba?\([^)]*\)/g) ?? []).map((c) => c.match(/[\d.]+/g).slice(0, 3).map(Number));
  const square = (x, y) => document.querySelector(`#board [data-x="${x}"][data-y="${y}"]`);
  const stone = (x, y) => getComputedStyle(square(x, y), '::after');
  const forced = matchMedia('(forced-colors: active)').matches;
  const black = document.querySelector('#board [data-colour="black"]:not([data-last])');
  const white = document.querySelector('#board [data-colour="white"]:not([data-last])');
  const last = document.querySelector('#board [data-last]');
  const last_after = getComputedStyle(last, '::after');
  const win = document.querySelector('#board [data-win]:not(.cursor)');
  const cursor = document.querySelector('#board .cursor');
  return {
    wood: rgb(getComputedStyle(document.querySelector('#board .squares')).backgroundColor)[0],
    black: rgb(stone(black.dataset.x, black.dataset.y).backgroundColor)[0],
    white_fill: rgb(stone(white.dataset.x, white.dataset.y).backgroundColor)[0],
    white_rim: rgb(stone(white.dataset.x, white.dataset.y).borderTopColor)[0],
    last_colour: last.dataset.colour,
    // The mark is the gradient's first colour on the stone's own (its last), or in forced
    // colours an outline around the stone.
    last_mark: forced ? rgb(last_after.outlineColor)[0] : rgb(last_after.backgroundImage)[0],
    last_under: forced ? null : rgb(last_after.backgroundImage).at(-1),
    win: win ? rgb(getComputedStyle(win).boxShadow)[0] : null,
    cursor: rgb(getComputedStyle(cursor).boxShadow)[0],
    forced,
  };
});

for (const media of [{ colorScheme: 'light' }, { colorScheme: 'dark' }, { forcedColors: 'active' }]) {
  test(`stones, the last-move mark, the winning line and the cursor keep 3:1 (${JSON.stringify(media)})`, async () => {
    const page = await open(four);
    await page.emulateMedia(media);
    const measured = [];
    const check = (what, a, b) => {
      const ratio = contrast_of(a, b);
      measured.push(`${what} ${ratio.toFixed(2)}`);
      assert.ok(ratio >= 3, `${what}: ${ratio.toFixed(2)}:1 (${a} on ${b})`);
    };
    // NOVRA's white stone is the last move; after the player's five, a black one is.
    for (const act of [async () => {}, async () => {
      await page.click('#board [data-x="7"][data-y="3"]');
      await wait_for_state(page, ['over']);
      await page.mouse.move(0, 0);
    }]) {
      await act();
      const c = await board_colours(page);
      check('black stone on the board', c.black, c.wood);
      check('white stone\'s rim on the board', c.white_rim, c.wood);
      check('white stone\'s rim around its fill', c.white_rim, c.white_fill);
      if (c.forced) check(`last-move outline (${c.last_colour}) on the board`, c.last_mark, c.wood);
      else check(`last-move mark on its ${c.last_colour} stone`, c.last_mark, c.last_under);
      if (c.win) check('winning line on the board', c.win, c.wood);
      check('cursor on the board', c.cursor, c.wood);
    }
    console.log(`contrast ${JSON.stringify(media)}: ${measured.join(', ')}`);
    await page.close();
  });
}

// Browser zoom on an open page (a larger device pixel ratio, a smaller viewport in CSS px):
// the squares keep their size in CSS px, so on screen they grow.
test('browser zoom makes the board bigger on screen', async () => {
  const page = await open('width=15&height=15&first=engine', { viewport: { width: 1280, height: 800 } });
  const on_screen = () => page.$eval('#board [data-x="7"][data-y="7"]',
                                     (s) => s.getBoundingClientRect().width * devicePixelRatio);
  const before = await on_screen();
  const cdp = await page.context().newCDPSession(page);
  for (const zoom of [1.5, 2]) {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   { width: Math.round(1280 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom, mobile: false });
    await page.waitForFunction((z) => devicePixelRatio === z, zoom);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
    const after = await on_screen();
    assert.ok(after >= before * zoom * 0.95, `at ${zoom * 100}% a square is ${after} px on screen, at 100% ${before} px`);
  }
  await page.close();
});

// The focus outline of the board and the cursor's ring are never cut off: the board's outline
// lies inside the page, and the cursor, moved to the far corners of a board that scrolls, stays
// inside the board's visible part and clear of the coordinates along its edges.
test('the focus outline and the cursor are never clipped', async () => {
  const page = await open('width=100&height=100&first=player', { viewport: { width: 1000, height: 700 } });
  await page.focus('#new-game');
  while (!(await page.evaluate(() => document.activeElement?.id === 'board'))) await page.keyboard.press('Shift+Tab');
  const outline = await page.$eval('#board', (b) => {
    const style = getComputedStyle(b);
    const grow = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
    const r = b.getBoundingClientRect();
    return { style: style.outlineStyle, left: r.left - grow, top: r.top + scrollY - grow, right: r.right + grow,
             bottom: r.bottom + grow, width: document.documentElement.clientWidth };
  });
  assert.notEqual(outline.style, 'none', 'the focused board shows an outline');
  assert.ok(outline.left >= 0 && outline.top >= 0 && outline.right <= outline.width, JSON.stringify(outline));
  const cursor_box = () => page.$eval('#board', (b) => {
    const square = b.querySelector('.cursor').getBoundingClientRect();
    const inner = b.getBoundingClientRect();
    const cols = b.querySelector('.cols').getBoundingClientRect();
    const rows = b.querySelector('.rows').getBoundingClientRect();
    return { ok: square.top >= cols.bottom - 0.5 && square.left >= rows.right - 0.5 &&
                 square.bottom <= inner.top + b.clientTop + b.clientHeight + 0.5 &&
                 square.right <= inner.left + b.clientLeft + b.clientWidth + 0.5,
             square: square.toJSON(), cols: cols.bottom, rows: rows.right };
  });
  for (const [key, steps] of [['ArrowRight', 60], ['ArrowDown', 60], ['ArrowLeft', 110], ['ArrowUp', 110]]) {
    for (let i = 0; i < steps; ++i) await page.keyboard.press(key);
    const box = await cursor_box();
    assert.ok(box.ok, `after ${key}: ${JSON.stringify(box)}`);
  }
  await page.close();
});

test('Enter in the new game dialog starts the game', async () => {
  const page = await open('width=15&height=15');
  await page.click('#new-game');
  await page.check('input[name=size][value="20"]');
  await page.keyboard.press('Enter');
  await wait_for_state(page, ['player-to-move']);
  assert.equal(await page.$eval('#new-game-dialog', (d) => d.open), false);
  assert.equal(await page.$$eval('#board [data-x]', (s) => s.length), 400);
  await page.close();
});

// On a board bigger than the screen NOVRA's reply is scrolled into view: its opening stone in the
// centre of 100 x 100 on a desktop, then a reply to a move at the far corner on a phone. Only the
// board scrolls: on the desktop the page stays where it was, with the status line in view.
test('NOVRA\'s move off screen on a big board is scrolled into view', async () => {
  const cases = [
    { query: 'width=100&height=100&first=engine', viewport: { width: 1280, height: 800 } },
    { query: 'width=100&height=100&first=player', viewport: { width: 375, height: 667 }, isMobile: true,
      hasTouch: true, tap: [99, 99] },
  ];
  for (const { query, tap, ...options } of cases) {
    const page = await open(query, options);
    if (tap) {
      await page.$eval(`#board [data-x="${tap[0]}"][data-y="${tap[1]}"]`, (s) => s.scrollIntoView());
      await page.tap(`#board [data-x="${tap[0]}"][data-y="${tap[1]}"]`);
      await wait_for_state(page, ['player-to-move']);
    }
    await page.waitForFunction(() => {
      const last = document.querySelector('#board [data-last]');
      const box = document.querySelector('#board').getBoundingClientRect();
      const r = last?.getBoundingClientRect();
      return r && r.left >= box.left && r.right <= box.right && r.top >= box.top &&
             r.bottom <= Math.min(box.bottom, innerHeight);
    }, null, { timeout: 5000 });
    if (!tap) {
      const { page_y, status_top } = await page.evaluate(() => ({
        page_y: scrollY, status_top: document.querySelector('#status').getBoundingClientRect().top }));
      assert.equal(page_y, 0, 'the page scrolled along with the board');
      assert.ok(status_top >= 0, `the status line is above the window, at ${status_top}`);
      // The board fits below the status line, so taking the focus by Tab moves nothing either.
      for (let i = 0; i < 12 && await page.evaluate(() => document.activeElement?.id !== 'board'); ++i)
        await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'board');
      assert.equal(await page.evaluate(() => scrollY), 0, 'the board took the focus by scrolling the page');
    }
    await page.close();
  }
});

// A bar that comes above a big board once it is fitted pushes it down: the room it scrolls in
// follows, so that Tab still takes the board without scrolling the page. The review bar comes
// with a step back; a notice comes after the moves of an address are found not to be NOVRA's;
// the result comes with a game that is over.
test('a bar shown above a big board leaves the board inside the window', async () => {
  const tab_to_board = async (page) => {
    for (let i = 0; i < 16 && await page.evaluate(() => document.activeElement?.id !== 'board'); ++i)
      await page.keyboard.press('Tab');
    return page.evaluate(() => ({ active: document.activeElement?.id, page_y: scrollY,
                                  bottom: document.querySelector('#board').getBoundingClientRect().bottom }));
  };
  // Each case: its address, what brings its bar, and what the page must not have scrolled to
  // show before Tab (none for the review, which the player brings by a button).
  const cases = [
    { query: 'width=100&height=100&first=engine',
      bring: async (page) => {
        await wait_for_state(page, ['player-to-move']);
        await page.click('#review-back');
        await page.waitForFunction(() => !document.querySelector('#review-bar').hidden);
        await page.focus('#review-end');
      } },
    // Three stones NOVRA, first to move, would not have opened with: NOVRA's stone is brought
    // into view by the board alone, below the notice.
    { query: 'width=100&height=100&first=engine&moves=0,0,99,99,0,99', shown: 'NOVRA\'s stone',
      bring: async (page) => {
        await page.waitForFunction(() => /would not have made/.test(document.querySelector('#notice').textContent));
        await wait_for_state(page, ['player-to-move']);
      } },
    // A position with the player's five along the bottom edge: the result and a notice come.
    { query: 'width=100&height=100&first=player&moves=0,99,50,50,1,99,60,60,2,99,70,70,3,99,80,80,4,99',
      shown: 'the five', bring: (page) => wait_for_state(page, ['over']) },
  ];
  for (const { query, shown, bring } of cases) {
    const page = await open(query, { viewport: { width: 1280, height: 800 } });
    await bring(page);
    if (shown) assert.equal(await page.evaluate(() => scrollY), 0, `the page scrolled to show ${shown}`);
    const after = await tab_to_board(page);
    assert.deepEqual([after.active, after.page_y], ['board', 0], JSON.stringify(after));
    assert.ok(after.bottom <= 800, `the board ends at ${after.bottom}`);
    await page.close();
  }
});

test('a phone-sized 100 x 100 board: finger-sized squares, and a tap plays the square tapped', async () => {
  const page = await open('width=100&height=100&first=player',
                          { viewport: { width: 375, height: 667 }, isMobile: true, hasTouch: true });
  const size = await page.$eval('#board [data-x="50"][data-y="50"]', (s) => s.getBoundingClientRect().width);
  assert.ok(size >= 28, `squares of ${size} px`);
  const board = await page.$eval('#board', (b) => b.getBoundingClientRect().toJSON());
  assert.ok(board.left >= 0 && board.right <= 375, `board from ${board.left} to ${board.right}`);
  await page.tap('#board [data-x="93"][data-y="88"]');
  await wait_for_state(page, ['player-to-move']);
  const stones = await stone_keys(page);
  assert.ok(stones.includes('player:93,88'), stones.join(' '));
  await page.click('#find-last');
  await page.screenshot({ path: join(artifacts, 'phone-100x100.png') });
  await page.close();
});

test('screenshots: desktop, phone and 100 x 100', async () => {
  const shots = [
    { file: 'desktop.png', query: 'width=15&height=15&first=engine&moves=7,7,8,8,8,7,9,7', viewport: { width: 1280, height: 800 } },
    { file: 'phone-15x15.png', query: 'width=15&height=15&first=engine&moves=7,7,8,8,8,7,9,7', viewport: { width: 375, height: 667 }, mobile: true },
    { file: '100x100.png', query: 'width=100&height=100&first=engine', viewport: { width: 1280, height: 800 } },
  ];
  for (const shot of shots) {
    const page = await open(shot.query, { viewport: shot.viewport, isMobile: shot.mobile, hasTouch: shot.mobile });
    await page.screenshot({ path: join(artifacts, shot.file) });
    await page.close();
  }
});
