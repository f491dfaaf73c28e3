// keys.test.js -- keys without a command, the keys the page keeps from the
// browser, and Ctrl+Pause.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const fixture = '?program=anim1&set=/fixtures/anim1/';

// Plain and extended keys that are no command of the show.
const ignored = [
  ['KeyQ'], ['Space'], ['Enter'], ['Digit5'], ['Backspace'], ['Home'], ['PageUp'], ['PageDown'], ['End'], ['F2'],
  ['Insert'], ['Delete'], ['Numpad5'], ['KeyE', ['Shift']], ['KeyA', ['Alt']], ['ArrowUp', ['Control']],
  ['ContextMenu'], ['ShiftLeft'],
];

test('keys without a command are taken and ignored: the show goes on in scheme 4 with its 20 ms', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}${fixture}`);
  await h.untilFrameIn(page, frames, 4);
  for (const [key, modifiers] of ignored) await h.press(page, key, modifiers);
  const before = await h.run(page);
  // Enough frames for every key to have been read, one per frame.
  await h.until(page, (n) => window.animPage.run.frames > n + 2 * 18, before.frames);
  const after = await h.run(page);
  assert.equal(after.status, null, 'still playing');
  const drawn = await h.untilFrameIn(page, frames, 4);
  assert.ok(drawn.frame >= 0, `scheme 4 still (closest differs in ${drawn.wrong} pixels)`);
  const waits = after.waits.slice(-10).map(Math.round);
  assert.deepEqual(waits, Array(10).fill(20), 'the pause is still 20 ms');
  assert.deepEqual(page.errors, []);
});

test('keys the page takes do not scroll it; without a program the browser has them', async () => {
  const scrolled = (page) => page.evaluate(() => window.scrollY);
  const page = await h.openPage(s.browser, s.server.url, { width: 900, height: 400 });
  await page.click('header');
  await h.press(page, 'PageDown');
  await h.until(page, () => window.scrollY > 0);
  assert.ok(await scrolled(page) > 0, 'with nothing playing, Page Down scrolls');

  await page.goto(`${s.server.url}${fixture}`);
  await page.evaluate(() => window.scrollTo(0, 0));
  await h.untilFrameIn(page, frames, 4);
  for (const key of ['Space', 'PageDown', 'ArrowDown', 'End', 'ArrowUp']) await h.press(page, key);
  await h.until(page, () => window.animPage.run.waits.length > 20);
  assert.equal(await scrolled(page), 0, 'no key scrolled the page');
});

test('F1 marks the keys beside the screen until a key, which does nothing else', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}${fixture}`);
  await h.untilFrameIn(page, frames, 4);
  const marked = () => page.evaluate(() => [window.animPage.run.keysShown, !!document.querySelector('.keys.shown')]);
  await h.press(page, 'F1');
  await h.until(page, () => window.animPage.run.keysShown === true);
  assert.deepEqual(await marked(), [true, true]);
  // Esc puts them away and does not end the show.
  await h.press(page, 'Escape');
  await h.until(page, () => window.animPage.run.keysShown === false);
  assert.deepEqual(await marked(), [false, false]);
  const before = await h.run(page);
  await h.until(page, (n) => window.animPage.run.frames > n + 2 * 18, before.frames);
  const after = await h.run(page);
  assert.equal(after.status, null, 'still playing');
  assert.equal(after.awaitingKey, false, 'no closing message');
  // F1 again, and F1 puts them away too.
  await h.press(page, 'F1');
  await h.until(page, () => window.animPage.run.keysShown === true);
  await h.press(page, 'F1');
  await h.until(page, () => window.animPage.run.keysShown === false);
  assert.deepEqual(page.errors, []);
});

test('Ctrl+Pause ends the program at once with status 255', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}${fixture}`);
  await h.untilFrameIn(page, frames, 4);
  await h.press(page, 'Pause', ['Control']);
  const status = await h.until(page, () => window.animPage.run.status !== null && window.animPage.run.status);
  assert.equal(status, 255);
  assert.equal(await page.title(), 'anim1: exit 255');
  assert.deepEqual(page.errors, []);
});
