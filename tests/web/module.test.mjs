// The engine module on its own, in the page's worker: any text, cut anywhere, gets the replies
// the native engine gives to the same bytes on standard input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { use_browser, native_engine } from './support.mjs';

let page;
use_browser(async (shared) => {
  page = await shared.browser.newPage();
  await page.goto(`${shared.origin}/index.html`);
});

// Sends the chunks, in order, to a fresh worker; returns all its replies joined, one character
// per byte of the replies.
const module_replies = (chunks) => page.evaluate(async (parts) => {
  const worker = new Worker('./engine_worker.js', { type: 'module' });
  await new Promise((ready) => { worker.onmessage = ready; });
  let replies = '';
  for (const [id, text] of parts.entries()) {
    worker.postMessage({ id, text });
    const bytes = await new Promise((done) => { worker.onmessage = (e) => done(e.data.bytes); });
    replies += String.fromCharCode(...bytes);
  }
  worker.terminate();
  return replies;
}, chunks);

// The text goes in as UTF-8, as the page's worker hands it to the module; the replies come out
// one character per byte.
const native_replies = (input) =>
  execFileSync(native_engine, [], { input: Buffer.from(input, 'utf8') }).toString('latin1');

const long_word = 'W'.repeat(160);
const sessions = {
  'a manager game with odd spacing': ['START 15\r\n', 'BEGIN\n', 'TURN  6, 6\n', 'TURN\t8,8\n', 'ABOUT\n'],
  'lines cut anywhere across calls': ['STA', 'RT 20\nTU', 'RN 1', '0,10', '\n\nBEG', 'IN\nINFO x\n'],
  'unknown words, case, empty lines': ['start 15\n', '\n', '   \n', 'START20\n', 'DONE\n', '1,2,2\n'],
  'sizes refused and rectangles': ['START 4\n', 'RECSTART 20 15\n', 'RECTSTART 20,15\n', 'BEGIN\n', 'TURN 19,14\n', 'TURN 14,19\n'],
  'bad squares': ['START 10\n', 'TURN -1,5\n', 'TURN 5,5\n', 'TURN 5,5\n', 'TURN 99999999999,3\n'],
  'a position list with junk inside': ['START 15\n', 'BOARD\n7,7,1\n8,8,2\n', 'END\n9,9,4\n5,5\nxyz\n', 'DONE\n', 'TURN 1,1\n'],
  'a SWAP2BOARD block across calls': ['START 15\n', 'SWAP2BOARD\n7,7\n', 'END\nTURN 1,1\n8,8,2\nDONE', ' 3,4\nBEGIN\nswap2board\n'],
  'lines longer than the engine reads': [`${long_word}\n`, `TURN 3,3${' '.repeat(150)}junk\n`, `START ${'1'.repeat(150)}\n`],
  'a NUL inside a line': ['START 15\0 junk\n', 'TURN 7\u00007,7\n', 'ABOUT\n'],
  'nothing after END': ['START 15\n', 'END\n', 'BEGIN\n', 'ABOUT\n'],
  'a long line split over calls': [long_word.slice(0, 100), long_word.slice(100), ' tail\n', 'ABOUT\n'],
  'a line cut inside a UTF-8 character': [`${'A'.repeat(148)}\u00e9\n`, 'ABOUT\n'],
};

for (const [name, chunks] of Object.entries(sessions)) {
  test(`module and native engine agree: ${name}`, async () => {
    assert.equal(await module_replies(chunks), native_replies(chunks.join('')));
  });
}

test('a reply cut inside a UTF-8 character keeps the lone first byte', async () => {
  const replies = await module_replies([`${'A'.repeat(148)}\u00e9\n`]);
  assert.equal(replies, `UNKNOWN command ${'A'.repeat(148)}\xc3\n`);
});

test('an unterminated line waits for its newline', async () => {
  assert.equal(await module_replies(['START 15\nBEGIN']), 'OK\n');
  assert.equal(await module_replies(['START 15\nBEGIN', '\n']), 'OK\n7,7\n');
});
