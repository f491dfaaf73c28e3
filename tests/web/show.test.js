// show.test.js -- the show on the canvas: a fixture frame exactly as the
// program draws it, on the page in 4:3 and sharp, through the colour
// scheme and pause keys.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const play = () => h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1/`);

test('the canvas shows a fixture frame exactly, and the page shows it 4:3 with every pixel sharp', async () => {
  const page = await play();
  const drawn = await h.untilFrameIn(page, frames, 4);
  assert.ok(drawn.frame >= 0, `a frame of scheme 4 on the canvas (closest differs in ${drawn.wrong} pixels)`);

  const shown = await h.shownPicture(page);
  assert.ok(Math.abs(shown.width * 3 - shown.height * 4) <= 4, `4:3: ${shown.width} x ${shown.height}`);
  // Each screen pixel at the middle of the block it is drawn as: sharp
  // scaling leaves that one exactly the pixel's colour.
  const sample = (x, y) =>
    Math.floor((y + 0.5) * shown.height / 200) * shown.width + Math.floor((x + 0.5) * shown.width / 320);
  const seen = h.matchFrame(shown, frames, 4, sample);
  assert.ok(seen.frame >= 0, `the screenshot shows a frame (closest differs in ${seen.wrong} pixels)`);
  assert.deepEqual(page.errors, []);
});

test('the full-screen button and Alt+Enter put the screen, still 4:3, on the whole display and back', async () => {
  const page = await play();
  await h.untilFrameIn(page, frames, 4);
  const shown = () => page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { full: document.fullscreenElement && document.fullscreenElement.id, width: box.width, height: box.height,
      screenWidth: window.innerWidth, screenHeight: window.innerHeight };
  });
  await page.click('#full');
  await h.until(page, () => document.fullscreenElement !== null);
  const full = await shown();
  assert.equal(full.full, 'screen');
  assert.ok(Math.abs(full.width * 3 - full.height * 4) <= 4, `4:3 in full screen: ${full.width} x ${full.height}`);
  assert.ok(full.width === full.screenWidth || full.height === full.screenHeight,
    `as large as the display allows: ${full.width} x ${full.height} of ${full.screenWidth} x ${full.screenHeight}`);
  await h.press(page, 'Enter', ['Alt']);
  await h.until(page, () => document.fullscreenElement === null);
  assert.equal((await h.run(page)).status, null, 'still playing');
  assert.deepEqual(page.errors, []);
});

// Each step's keys, and the scheme and pause after them.  The show starts
// with scheme 4 and anim1's 20 ms.
const steps = [
  { keys: [['ArrowLeft']], scheme: 5, pause: 20 },
  { keys: [['ArrowUp'], ['ArrowUp']], scheme: 5, pause: 30 },
  { keys: [['KeyS', ['Control']]], scheme: 6, pause: 30 },
  { keys: [['KeyX', ['Control']]], scheme: 6, pause: 25 },
  { keys: [['ArrowRight'], ['ArrowRight'], ['ArrowRight']], scheme: 3, pause: 25 },
  { keys: [['KeyD', ['Control']], ['KeyE', ['Control']]], scheme: 2, pause: 30 },
  { keys: [['ArrowLeft'], ['ArrowLeft'], ['ArrowLeft'], ['ArrowLeft'], ['ArrowLeft'], ['ArrowLeft']], scheme: 7, pause: 30 },
  // Six steps down reach no pause; the seventh changes nothing.
  { keys: Array(7).fill(['ArrowDown']), scheme: 7, pause: 0 },
  { keys: [['ArrowUp']], scheme: 7, pause: 5 },
];

test('scheme and pause keys recolour the frames and change the pause the program asks for', async () => {
  const page = await play();
  await h.untilFrameIn(page, frames, 4);
  for (const step of steps) {
    const what = `${JSON.stringify(step.keys)} to scheme ${step.scheme}, ${step.pause} ms`;
    for (const [key, modifiers] of step.keys) await h.press(page, key, modifiers);
    const drawn = await h.untilFrameIn(page, frames, step.scheme);
    assert.ok(drawn.frame >= 0, `${what}: a frame in the new scheme (closest differs in ${drawn.wrong} pixels)`);
    if (step.pause > 0) {
      const last = await h.until(page, (pause) => {
        const waits = window.animPage.run.waits;
        return waits.length > 0 && Math.round(waits[waits.length - 1]) === pause && waits.length;
      }, step.pause);
      assert.ok(last > 0, what);
    } else {
      // No pause: once the keys are read, one a frame, frames follow each
      // other without a single wait.
      const pressed = await h.run(page);
      await h.until(page, (n) => window.animPage.run.frames > n, pressed.frames + step.keys.length + 1);
      const before = await h.run(page);
      await h.until(page, (n) => window.animPage.run.frames > n + 40, before.frames);
      const later = await h.run(page);
      const waits = later.waits.slice(before.waits.length);
      assert.deepEqual(waits, [], `${what}: no wait between frames`);
    }
  }
  assert.equal((await h.run(page)).status, null, 'still playing');
  assert.deepEqual(page.errors, []);
});
