// pads.test.js -- a gamepad on the page: a scripted navigator.getGamepads
// with one pad in the standard mapping, plugged in during the show, whose
// d-pad and stick recolour, whose held direction repeats, whose Start
// pauses and whose B and A end the show and the closing wait.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const fixture = '?program=anim1&set=/fixtures/anim1/';

// The pad, and the count of the page's looks at it.  Not connected until
// the test plugs it in.
function scriptedPad() {
  const pad = {
    index: 0, id: 'scripted pad', mapping: 'standard', connected: false, timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  window.scriptedPad = pad;
  window.padLooks = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => {
      ++window.padLooks;
      return [pad.connected ? pad : null, null, null, null];
    },
  });
}

// The page looks at its pads at each of the browser's frames: a change is
// held until it has looked once, as a real pad holds it for as long as a
// finger does.
async function change(page, fn, arg) {
  const looks = await page.evaluate((source, arg) => {
    new Function('pad', 'arg', source)(window.scriptedPad, arg);
    return window.padLooks;
  }, `(${fn})(pad, arg)`, arg);
  await h.until(page, (n) => window.padLooks > n, looks);
}
const hold = (page, button) => change(page, (pad, b) => { pad.buttons[b].pressed = true; pad.buttons[b].value = 1; }, button);
const letGo = (page, button) => change(page, (pad, b) => { pad.buttons[b].pressed = false; pad.buttons[b].value = 0; }, button);
const tapButton = async (page, button) => {
  await hold(page, button);
  await letGo(page, button);
};
const stick = (page, x, y) => change(page, (pad, [ax, ay]) => { pad.axes[0] = ax; pad.axes[1] = ay; }, [x, y]);

// The standard mapping's buttons.
const A = 0, B = 1, start = 9, left = 14, right = 15;

test('a pad plugged in during the show plays it as the keys do, and ends it', async () => {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(scriptedPad);
  await page.setViewport({ width: 1280, height: 1000 });
  await page.goto(`${s.server.url}${fixture}`, { waitUntil: 'load' });
  await h.untilFrameIn(page, frames, 4);

  await page.evaluate(() => {
    window.scriptedPad.connected = true;
    window.dispatchEvent(new Event('gamepadconnected'));
  });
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
  await page.evaluate(() => {
    window.scriptedPad.connected = true;
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const pauseIs = (ms) => h.until(page, (ms) => Math.round(window.animPage.run.waits.at(-1)) === ms, ms)
    .catch(() => assert.fail(`the pause never came to ${ms} ms`));
  await tapButton(page, 12);
  await pauseIs(25);
  await tapButton(page, 13);
  await tapButton(page, 13);
  await pauseIs(15);
  assert.deepEqual(page.errors, []);
});
