// pads.test.js -- a gamepad on the page: a scripted navigator.getGamepads
// with one pad in the standard mapping, plugged in during the show, whose
// d-pad and stick recolour, whose held direction repeats, whose Start
// pauses and whose B and A end the show and the closing wait.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');
const { scriptedPad, tapButton, hold, letGo, stick, plugIn } = require('./pad_script.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const fixture = '?program=anim1&set=/fixtures/anim1/';

const { A, B, start, up, down, left, right } = require('./pad_script.js').buttons;

test('a pad plugged in during the show plays it as the keys do, and ends it', async () => {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(scriptedPad);
  await page.setViewport({ width: 1280, height: 1000 });
  await page.goto(`${s.server.url}${fixture}`, { waitUntil: 'load' });
  await h.untilFrameIn(page, frames, 4);

  await plugIn(page);
  await tapButton(page, left);
  let drawn = await h.untilFrameIn(page, frames, 5);
  assert.ok(drawn.frame >= 0, `the d-pad's left gives scheme 5 (closest differs in ${drawn.wrong} pixels)`);
  await stick(page, -1, 0.2);
  await stick(page, 0, 0);
  drawn = await h.untilFrameIn(page, frames, 6);
  assert.ok(drawn.frame >= 0, `the stick pushed left gives scheme 6 (closest differs in ${drawn.wrong} pixels)`);
  await stick(page, 0.3, -0.3);
  await stick(page, 0, 0);
  // Held, right repeats down to scheme 1.
  await hold(page, right);
  drawn = await h.untilFrameIn(page, frames, 1);
  assert.ok(drawn.frame >= 0, `right held repeats down to scheme 1 (closest differs in ${drawn.wrong} pixels)`);
  await letGo(page, right);

  await tapButton(page, start);
  assert.equal(await h.until(page, () => window.animPage.run.paused), true, 'Start pauses');
  await tapButton(page, start);
  await h.until(page, () => !window.animPage.run.paused);
  await tapButton(page, left);
  drawn = await h.untilFrameIn(page, frames, 2);
  assert.ok(drawn.frame >= 0, `after the pause the pad plays on (closest differs in ${drawn.wrong} pixels)`);
  const waits = (await h.run(page)).waits.slice(-5).map(Math.round);
  assert.deepEqual(waits, Array(5).fill(20), 'the stick inside its dead zone changed nothing of the pause');

  await tapButton(page, B);
  await h.until(page, () => window.animPage.run.awaitingKey);
  assert.equal((await h.run(page)).status, null, 'the closing message waits for a key');
  await tapButton(page, A);
  assert.equal(await h.until(page, () => window.animPage.run.status !== null && String(window.animPage.run.status)), '0');
  assert.deepEqual(page.errors, []);
});

test('the d-pad up and down change the pause as the arrows do', async () => {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(scriptedPad);
  await page.goto(`${s.server.url}${fixture}`, { waitUntil: 'load' });
  await h.untilFrameIn(page, frames, 4);
  await plugIn(page);
  const pauseIs = (ms) => h.until(page, (ms) => Math.round(window.animPage.run.waits.at(-1)) === ms, ms)
    .catch(() => assert.fail(`the pause never came to ${ms} ms`));
  await tapButton(page, up);
  await pauseIs(25);
  await tapButton(page, down);
  await tapButton(page, down);
  await pauseIs(15);
  assert.deepEqual(page.errors, []);
});
