// layout.test.js -- the page at the sizes of people's screens: on a laptop
// the screen, the programs and the keys are all in the first view, and a
// program chosen anywhere on the page brings its screen into view; on a
// phone the on-screen keys do what the keyboard does, by touch; at every
// size an import's report wraps, and the arrows of the key table read.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

// The boxes of the screen, the cards and the on-screen keys, in the view's
// coordinates.
const boxes = (page) => page.evaluate(() => {
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, height: r.height };
  };
  return {
    screen: box(document.getElementById('screen')),
    cards: [...document.querySelectorAll('.card')].map(box),
    keys: [...document.querySelectorAll('.pad button')].map(box),
    table: box(document.querySelector('.keys')),
    view: { width: window.innerWidth, height: window.innerHeight },
  };
});

const inView = (box, view) => box.left >= 0 && box.top >= 0 && box.right <= view.width + 0.5 && box.bottom <= view.height + 0.5;
const show = (box) => `${Math.round(box.left)},${Math.round(box.top)} to ${Math.round(box.right)},${Math.round(box.bottom)}`;

const laptops = [[1366, 768], [1280, 720], [1024, 768], [1280, 900]];

test('on a laptop the screen, every program and the keys are in the first view, and a choice brings the whole screen into view', async () => {
  const samples = h.expected.frames('samples-anim2');
  for (const [width, height] of laptops) {
    const size = `${width} x ${height}`;
    const page = await h.openPage(s.browser, s.server.url, { width, height });
    let b = await boxes(page);
    assert.ok(inView(b.screen, b.view), `${size}: the screen at ${show(b.screen)}`);
    assert.ok(b.screen.height >= height / 2, `${size}: a screen of ${Math.round(b.screen.height)} lines`);
    b.cards.forEach((card, i) => assert.ok(inView(card, b.view), `${size}: card ${i + 1} at ${show(card)}`));
    assert.ok(inView(b.table, b.view), `${size}: the keys at ${show(b.table)}`);

    // Scrolled down as far as the page goes, the choice of a program brings
    // the screen back.
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.evaluate(() => document.querySelector('.card[data-program="anim2"]').click());
    await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
    b = await boxes(page);
    assert.ok(inView(b.screen, b.view), `${size}: playing, the screen at ${show(b.screen)}`);
    const drawn = await h.untilFrameIn(page, samples, 4);
    assert.ok(drawn.frame >= 0, `${size}: anim2 plays (closest differs in ${drawn.wrong} pixels)`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };


test('on a phone the keys are on the screen, large enough for a finger, and do what the keyboard does', async () => {
  const frames = h.expected.frames('samples-anim1');
  const page = await h.openPage(s.browser, s.server.url, phone);
  let b = await boxes(page);
  assert.ok(b.screen.left >= 0 && b.screen.right <= b.view.width, `the screen across the phone: ${show(b.screen)}`);
  assert.equal(b.keys.length, 6);
  for (const key of b.keys) assert.ok(key.height >= 44 && key.right <= b.view.width, `a key at ${show(key)}`);

  // The programs are further down; the one chosen plays in view.
  await h.tap(page, '.card[data-program="anim1"]');
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
  b = await boxes(page);
  assert.ok(inView(b.screen, b.view), `playing, the screen at ${show(b.screen)}`);
  assert.ok(b.keys.every((key) => inView(key, b.view)), 'and its keys below it');
  assert.notEqual(await page.evaluate(() => window.animPage.sound().audio), 'none', 'the first touch starts the sound');

  const waitIs = (pause) => h.until(page, (p) => {
    const waits = window.animPage.run.waits;
    return waits.length > 0 && Math.round(waits[waits.length - 1]) === p;
  }, pause);
  const steps = [
    { keys: ['ArrowUp', 'ArrowUp'], scheme: 4, pause: 30 },
    { keys: ['ArrowLeft'], scheme: 5, pause: 30 },
    { keys: ['ArrowRight', 'ArrowRight'], scheme: 3, pause: 30 },
    { keys: ['ArrowDown'], scheme: 3, pause: 25 },
  ];
  for (const step of steps) {
    for (const key of step.keys) await h.tap(page, `[data-key^="${key} "]`);
    const drawn = await h.untilFrameIn(page, frames, step.scheme);
    assert.ok(drawn.frame >= 0, `${step.keys}: scheme ${step.scheme} (closest differs in ${drawn.wrong} pixels)`);
    await waitIs(step.pause);
  }
  // End: the beep, heard, and the closing message; End again is the key
  // it waits for.
  await h.tap(page, '[data-key^="Escape "]');
  await h.until(page, (message) => window.animPage.run.text.includes(message), h.expected.facts().programs.anim1.closing);
  const run = await h.run(page);
  assert.deepEqual(run.tones.map(([, divisor]) => divisor), [1193, 0]);
  assert.ok(run.sounds.some(([, hz]) => hz > 999 && hz < 1001), 'the beep reached the speaker');
  await h.tap(page, '[data-key^="Escape "]');
  assert.equal(await h.until(page, () => window.animPage.run.status !== null && String(window.animPage.run.status)), '0');

  // Break ends the next run at once; the pause button holds one.
  await h.tap(page, '#again');
  await h.until(page, () => window.animPage.run.status === null && window.animPage.run.frames > 0);
  await h.tap(page, '#pause');
  await h.until(page, () => window.animPage.run.paused);
  await h.tap(page, '#pause');
  await h.until(page, () => !window.animPage.run.paused);
  await h.tap(page, '[data-key^="Pause "]');
  assert.equal(await h.until(page, () => window.animPage.run.status), 255);
  assert.deepEqual(page.errors, []);
});

async function dropGif(page) {
  await h.drop(page, [h.fixtureFile('import', 'anim1.gif')]);
  await h.until(page, () => window.animPage.imported && !document.getElementById('imported').hidden);
}

test('at every size the import\'s report wraps: the page never scrolls sideways', async () => {
  for (const viewport of [...laptops.map(([width, height]) => ({ width, height })), phone]) {
    const size = `${viewport.width} x ${viewport.height}`;
    const page = await h.openPage(s.browser, s.server.url, viewport);
    await dropGif(page);
    const widths = await page.evaluate(() => {
      const report = document.getElementById('imported');
      return { page: document.documentElement.scrollWidth, view: window.innerWidth, report: report.scrollWidth,
        box: report.clientWidth, lines: report.textContent.split('\n').length, height: report.clientHeight };
    });
    assert.ok(widths.page <= widths.view, `${size}: the page is ${widths.page} px wide in a view of ${widths.view}`);
    assert.ok(widths.report <= widths.box, `${size}: the report is ${widths.report} px wide in its box of ${widths.box}`);
    assert.deepEqual(page.errors, [], size);
    await page.close();
  }
});

// The lit extent of a glyph as the page draws it: the box of the pixels
// brighter than the key's border and background.
async function inkOf(page, element) {
  const png = await element.screenshot({ encoding: 'base64' });
  return page.evaluate(async (png) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let left = Infinity; let right = -1; let top = Infinity; let bottom = -1;
    for (let y = 0; y < bitmap.height; ++y) {
      for (let x = 0; x < bitmap.width; ++x) {
        const at = (y * bitmap.width + x) * 4;
        if (data[at] + data[at + 1] + data[at + 2] < 3 * 140) continue;
        left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
    return right < 0 ? { width: 0, height: 0 } : { width: right - left + 1, height: bottom - top + 1 };
  }, png);
}

test('the arrows of the key table are drawn as large as letters, not as dots', async () => {
  const page = await h.openPage(s.browser, s.server.url, { width: 1280, height: 900 });
  const letter = await inkOf(page, await page.evaluateHandle(() => [...document.querySelectorAll('.keys kbd')]
    .find((e) => e.textContent === 'E')));
  const arrows = await page.$$('.keys td:first-child > kbd:first-child');
  const glyphs = [];
  for (const element of arrows.slice(0, 4)) {
    glyphs.push({ glyph: await element.evaluate((e) => e.textContent), ...(await inkOf(page, element)) });
  }
  assert.deepEqual(glyphs.map((g) => g.glyph), ['↑', '↓', '←', '→']);
  for (const { glyph, width, height } of glyphs) {
    // Along its length an arrow spans at least a capital's height.
    const length = glyph === '↑' || glyph === '↓' ? height : width;
    assert.ok(length >= letter.height, `${glyph} is ${width} x ${height} px, a letter of the keys ${letter.width} x ${letter.height}`);
    assert.ok(Math.min(width, height) >= 5, `${glyph} is ${width} x ${height} px`);
  }
  assert.deepEqual(page.errors, []);
});
