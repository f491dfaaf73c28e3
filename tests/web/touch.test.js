// touch.test.js -- a show played to its end by touch alone, on a phone, and
// the status line beside it: what the show is doing at each step (playing,
// paused, the closing message waiting for a key or a tap, ended).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

const status = (page) => page.$eval('#status', (e) => e.textContent);
const statusIs = (page, pattern) => h.until(page, (source) => {
  const text = document.getElementById('status').textContent;
  return new RegExp(source).test(text) && text;
}, pattern.source).catch(async () => assert.fail(`the status line says "${await status(page)}", not ${pattern}`));

test('on a phone a tap on the screen ends the closing wait, and the status line follows the show', async () => {
  const closing = h.expected.facts().programs.anim3.closing;
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim3`, phone);
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
  await statusIs(page, /^anim3 is playing sample pictures\.$/);

  // A tap on the screen while the show plays is no key.
  const before = (await h.run(page)).frames;
  await h.tap(page, '#screen');
  await h.until(page, (n) => window.animPage.run.frames > n + 5, before);
  const playing = await h.run(page);
  assert.equal(playing.status, null, 'a tap while playing ends nothing');
  assert.equal(playing.text, '', 'nor brings the text screen');

  await h.tap(page, '#pause');
  await statusIs(page, /^anim3 is paused/);
  await h.tap(page, '#pause');
  await statusIs(page, /^anim3 is playing sample pictures\.$/);

  await h.tap(page, '[data-key^="Escape "]');
  await h.until(page, (message) => window.animPage.run.text.includes(message), closing);
  const waiting = await statusIs(page, /^anim3 waits for a key/);
  assert.match(waiting, /tap the screen/, 'the status line says a tap will do');
  assert.equal((await h.run(page)).awaitingKey, true);

  // Paused at the closing wait and on again: still waiting for a key.
  await h.tap(page, '#pause');
  await statusIs(page, /^anim3 is paused/);
  await h.tap(page, '#pause');
  await statusIs(page, /^anim3 waits for a key/);

  await h.tap(page, '#screen');
  assert.equal(await h.until(page, () => window.animPage.run.status !== null && String(window.animPage.run.status)), '0',
    'the tap ends the program');
  await statusIs(page, /^anim3 ended with exit status 0\.$/);
  assert.equal(await page.title(), 'anim3: exit 0');
  assert.deepEqual(page.errors, []);
});

test('with a keyboard the closing wait says so too, and a key ends it', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1/`);
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
  await h.press(page, 'Escape');
  await statusIs(page, /^anim1 waits for a key/);
  await h.press(page, 'KeyQ');
  await statusIs(page, /^anim1 ended with exit status 0\.$/);
  assert.deepEqual(page.errors, []);
});
