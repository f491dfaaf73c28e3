// closing.test.js -- Esc: the beep, the closing message on row 24 of the
// text screen in the VGA font, and a key that ends the program; then the
// same program played again.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const closing = h.expected.facts().programs.anim1.closing;

// How many pixels of the text screen differ from the closing screen: black,
// the message in light grey on row 24 from column 1, each of the 80 x 25
// cells 16 lines high, the font's 8 dots and any further dot of a cell
// blank.  The cursor's cell (column 1, row 25) blinks and is left out.
function closingDifferences(picture) {
  const font = h.expected.font();
  const cellWidth = picture.width / 80;
  let wrong = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const row = Math.floor(y / 16);
      const column = Math.floor(x / cellWidth);
      const dot = x % cellWidth;
      if (row === 24 && column === 0) continue;
      let lit = false;
      if (row === 23 && column < closing.length && dot < 8)
        lit = (font[closing.charCodeAt(column) * 16 + (y % 16)] & (0x80 >> dot)) !== 0;
      const v = lit ? 0xaa : 0;
      const at = (y * picture.width + x) * 4;
      if (picture.rgba[at] !== v || picture.rgba[at + 1] !== v || picture.rgba[at + 2] !== v) ++wrong;
    }
  }
  return wrong;
}

async function closeTheShow(page) {
  await h.untilFrameIn(page, frames, 4);
  await h.press(page, 'Escape');
  await h.until(page, (message) => window.animPage.run.text.includes(message), closing);
  const picture = await h.canvasPicture(page);
  assert.ok(picture.height === 400 && (picture.width === 640 || picture.width === 720),
    `the text screen of 8- or 9-dot cells: ${picture.width} x ${picture.height}`);
  assert.equal(closingDifferences(picture), 0, 'the closing screen, pixel for pixel');
  const run = await h.run(page);
  assert.equal(run.text.split('\n')[23].trimEnd(), closing, 'row 24');
  assert.deepEqual(run.text.split('\n').filter((line) => line.trim() !== '').length, 1, 'the only text');
  assert.equal(await page.$eval('#text', (e) => e.textContent.trim()), closing, 'the page tells the text too');
  assert.equal(run.status, null, 'waiting for a key');
  return run;
}

test('Esc beeps, shows the closing message on row 24, and a key ends with exit 0', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1/`);
  const run = await closeTheShow(page);
  // 1000 Hz is the timer divisor 1193; half a second before it stops.
  assert.deepEqual(run.tones.map(([, divisor]) => divisor), [1193, 0]);
  assert.ok(run.tones[1][0] - run.tones[0][0] >= 499, `the beep lasts ${run.tones[1][0] - run.tones[0][0]} ms`);
  const textAt = run.shows.find(([, mode]) => mode === 3)[0];
  assert.ok(textAt >= run.tones[1][0], 'the text screen comes after the beep');

  await h.press(page, 'KeyA');
  const status = await h.until(page, () => window.animPage.run.status !== null && String(window.animPage.run.status));
  assert.equal(status, '0');
  assert.equal(await page.title(), 'anim1: exit 0');
  assert.equal((await h.run(page)).output, '', 'nothing on standard output');
  assert.match(await page.$eval('#status', (e) => e.textContent), /exit status 0/);
  assert.deepEqual(page.errors, []);
});

test('a program that has ended plays again', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1/`);
  await closeTheShow(page);
  await h.press(page, 'Space');
  await h.until(page, () => window.animPage.run.status === 0);
  const first = await page.evaluate(() => window.animPage.run);

  await page.click('#again');
  await h.until(page, (old) => window.animPage.run.startedAt !== old && window.animPage.run.frames > 0, first.startedAt);
  assert.equal(await page.title(), 'anim1');
  await closeTheShow(page);
  await h.press(page, 'Enter');
  await h.until(page, () => window.animPage.run.status === 0);
  assert.equal(await page.title(), 'anim1: exit 0');
  assert.deepEqual(page.errors, []);
});
