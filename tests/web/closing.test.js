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

// The window's sharp scaling of a picture to view pixels: each pixel
// repeated to the next whole multiple, then filtered linearly, each view
// pixel sampled at its middle.  Per axis: [picture pixel a, b, weight of b].
function sharpAxis(view, picture) {
  const k = Math.ceil(view / picture);
  const length = picture * k;
  return Array.from({ length: view }, (_, i) => {
    const c = Math.min(length - 1, Math.max(0, ((i + 0.5) * length) / view - 0.5));
    const a = Math.floor(c);
    return [Math.floor(a / k), Math.floor(Math.min(a + 1, length - 1) / k), c - a];
  });
}

function sharpScaled(picture, width, height) {
  const xs = sharpAxis(width, picture.width);
  const ys = sharpAxis(height, picture.height);
  const out = new Float64Array(width * height);
  const at = (x, y) => picture.rgba[(y * picture.width + x) * 4];
  for (let y = 0; y < height; ++y) {
    const [ya, yb, yw] = ys[y];
    for (let x = 0; x < width; ++x) {
      const [xa, xb, xw] = xs[x];
      const top = at(xa, ya) * (1 - xw) + at(xb, ya) * xw;
      const bottom = at(xa, yb) * (1 - xw) + at(xb, yb) * xw;
      out[y * width + x] = top * (1 - yw) + bottom * yw;
    }
  }
  return out;
}

test('the closing message is drawn as the window draws it: enlarged by whole pixels, then smoothed to fit', async () => {
  // A screen that no whole multiple of the text screen fits.
  for (const viewport of [{ width: 1280, height: 900 }, { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true }]) {
    const size = `${viewport.width} x ${viewport.height}`;
    const page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1/`, viewport);
    await closeTheShow(page);
    // The cursor blinks; a picture of the screen between two blinks.
    const drawn = await page.evaluate(() => {
      const sharp = document.getElementById('sharp');
      const canvas = document.getElementById('canvas');
      const data = sharp.getContext('2d').getImageData(0, 0, sharp.width, sharp.height).data;
      const grey = new Uint8Array(data.length / 4);
      for (let i = 0; i < grey.length; ++i) grey[i] = data[i * 4];
      const source = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const text = (bytes) => {
        let t = '';
        for (let i = 0; i < bytes.length; i += 0x8000) t += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(t);
      };
      const box = sharp.getBoundingClientRect();
      const screen = canvas.getBoundingClientRect();
      return { width: sharp.width, height: sharp.height, grey: text(grey), hidden: sharp.hidden,
        source: text(source), sourceWidth: canvas.width,
        sourceHeight: canvas.height, box: [box.left, box.top, box.width, box.height],
        screen: [screen.left, screen.top, screen.width, screen.height], scale: window.devicePixelRatio };
    });
    assert.equal(drawn.hidden, false, `${size}: the smoothed text screen is shown`);
    assert.deepEqual(drawn.box, drawn.screen, `${size}: over the screen's place`);
    assert.ok(Math.abs(drawn.width - drawn.box[2] * drawn.scale) <= 1 && Math.abs(drawn.height - drawn.box[3] * drawn.scale) <= 1,
      `${size}: ${drawn.width} x ${drawn.height} pixels for a box of ${drawn.box[2]} x ${drawn.box[3]} at ${drawn.scale}`);
    assert.ok(drawn.width % drawn.sourceWidth !== 0 || drawn.height % drawn.sourceHeight !== 0, `${size}: a whole multiple`);
    const picture = { width: drawn.sourceWidth, height: drawn.sourceHeight, rgba: Buffer.from(drawn.source, 'base64') };
    const want = sharpScaled(picture, drawn.width, drawn.height);
    const got = Buffer.from(drawn.grey, 'base64');
    // The cursor's cell blinks between the two reads: its rows are left out.
    const cursorTop = Math.floor((24 * 16 * drawn.height) / picture.height) - 2;
    let worst = 0;
    let soft = 0;
    for (let y = 0; y < Math.min(cursorTop, drawn.height); ++y) {
      for (let x = 0; x < drawn.width; ++x) {
        const v = got[y * drawn.width + x];
        worst = Math.max(worst, Math.abs(v - want[y * drawn.width + x]));
        if (v > 8 && v < 0xa2) ++soft;
      }
    }
    // The browser's filter weighs in sixteenths: a few levels either way of
    // the exact blend, where a pixel for pixel enlargement is off by half a
    // stroke's brightness at every edge it moves.
    assert.ok(worst <= 24, `${size}: the text screen differs from its sharp scaling by up to ${worst.toFixed(1)} of 255`);
    assert.ok(soft > 0, `${size}: smoothed edges`);
    assert.deepEqual(page.errors, [], size);
    await page.close();
  }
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
