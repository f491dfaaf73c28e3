// layout.test.js -- the page at the sizes of people's screens: on a laptop
// the screen and the programs are both in the first view, and a program
// chosen anywhere on the page brings its screen into view; on a phone the
// on-screen keys do what the keyboard does, by touch.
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
    view: { width: window.innerWidth, height: window.innerHeight },
  };
});

const inView = (box, view) => box.left >= 0 && box.top >= 0 && box.right <= view.width + 0.5 && box.bottom <= view.height + 0.5;
const show = (box) => `${Math.round(box.left)},${Math.round(box.top)} to ${Math.round(box.right)},${Math.round(box.bottom)}`;

const laptops = [[1366, 768], [1280, 720], [1024, 768], [1280, 900]];

test('on a laptop the screen and every program are in the first view, and a choice brings the whole screen into view', async () => {
  const samples = h.expected.frames('samples-anim2');
  for (const [width, height] of laptops) {
    const size = `${width} x ${height}`;
    const page = await h.openPage(s.browser, s.server.url, { width, height });
    let b = await boxes(page);
    assert.ok(inView(b.screen, b.view), `${size}: the screen at ${show(b.screen)}`);
    assert.ok(b.screen.height >= height / 2, `${size}: a screen of ${Math.round(b.screen.height)} lines`);
    b.cards.forEach((card, i) => assert.ok(inView(card, b.view), `${size}: card ${i + 1} at ${show(card)}`));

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

// A tap on an element, as a finger makes it: touch events at its middle.
async function tap(page, selector) {
  const element = await page.$(selector);
  await element.scrollIntoView();
  const box = await element.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

test('on a phone the keys are on the screen, large enough for a finger, and do what the keyboard does', async () => {
  const frames = h.expected.frames('samples-anim1');
  const page = await h.openPage(s.browser, s.server.url, phone);
  let b = await boxes(page);
  assert.ok(b.screen.left >= 0 && b.screen.right <= b.view.width, `the screen across the phone: ${show(b.screen)}`);
  assert.equal(b.keys.length, 6);
  for (const key of b.keys) assert.ok(key.height >= 44 && key.right <= b.view.width, `a key at ${show(key)}`);

  // The programs are further down; the one chosen plays in view.
  await tap(page, '.card[data-program="anim1"]');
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
    for (const key of step.keys) await tap(page, `[data-key^="${key} "]`);
    const drawn = await h.untilFrameIn(page, frames, step.scheme);
    assert.ok(drawn.frame >= 0, `${step.keys}: scheme ${step.scheme} (closest differs in ${drawn.wrong} pixels)`);
    await waitIs(step.pause);
  }
  // End: the beep, heard, and the closing message; End again is the key
  // it waits for.
  await tap(page, '[data-key^="Escape "]');
  await h.until(page, (message) => window.animPage.run.text.includes(message), h.expected.facts().programs.anim1.closing);
  const run = await h.run(page);
  assert.deepEqual(run.tones.map(([, divisor]) => divisor), [1193, 0]);
  assert.ok(run.sounds.some(([, hz]) => hz > 999 && hz < 1001), 'the beep reached the speaker');
  await tap(page, '[data-key^="Escape "]');
  assert.equal(await h.until(page, () => window.animPage.run.status !== null && String(window.animPage.run.status)), '0');

  // Break ends the next run at once; the pause button holds one.
  await tap(page, '#again');
  await h.until(page, () => window.animPage.run.status === null && window.animPage.run.frames > 0);
  await tap(page, '#pause');
  await h.until(page, () => window.animPage.run.paused);
  await tap(page, '#pause');
  await h.until(page, () => !window.animPage.run.paused);
  await tap(page, '[data-key^="Pause "]');
  assert.equal(await h.until(page, () => window.animPage.run.status), 255);
  assert.deepEqual(page.errors, []);
});
