// embed.test.js -- the player that other pages embed: a page of its own,
// in a folder of its own, with two <anim-player> elements from
// anim-player.js: each plays its own set in a module instance of its own,
// takes the keys only while it has the focus, has the on-screen keys where
// asked and its sound off where muted, and ends on its own.
'use strict';
const path = require('node:path');
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');
const pads = require('./pad_script.js');

const s = {};
before(async () => {
  s.server = await h.serve([['/fixtures/', h.fixturesDir], ['/embed/', path.join(__dirname, 'embed')], ['/', h.webDir]]);
  s.browser = await h.launch();
});
after(async () => {
  await s.browser.close();
  await s.server.close();
});

const facts = h.expected.facts();

// A player's picture, as its canvas holds it.
async function pictureOf(page, id) {
  const picture = await page.evaluate((id) => {
    const canvas = document.getElementById(id).shadowRoot.querySelector('canvas.picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  }, id);
  return { width: picture.width, height: picture.height, rgba: Buffer.from(picture.rgba, 'base64') };
}

async function untilFrameOf(page, id, frames, scheme) {
  let last = { frame: -1, wrong: Infinity };
  for (let i = 0; i < 300; ++i) {
    const picture = await pictureOf(page, id);
    if (picture.width === 320) {
      last = h.matchFrame(picture, frames, scheme);
      if (last.frame >= 0) return last;
    }
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  return last;
}

const record = (page, id) => page.evaluate((id) => document.getElementById(id).record, id);
const status = (page, id) => page.evaluate((id) => document.getElementById(id).shadowRoot.querySelector('.status').textContent, id);
const screenOf = (page, id) => page.evaluateHandle((id) => document.getElementById(id).shadowRoot.querySelector('.screen'), id);

test('two players on a page play their own sets, each with its own module, keys and sound', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}embed/two.html`);
  const anim1 = h.expected.frames('anim1');
  const anim2 = h.expected.frames('samples-anim2');
  let drawn = await untilFrameOf(page, 'first', anim1, 4);
  assert.ok(drawn.frame >= 0, `the first plays its set (closest differs in ${drawn.wrong} pixels)`);
  drawn = await untilFrameOf(page, 'second', anim2, 4);
  assert.ok(drawn.frame >= 0, `the second plays the samples beside the script (closest differs in ${drawn.wrong} pixels)`);
  assert.ok(await page.evaluate(() => {
    const [a, b] = ['first', 'second'].map((id) => document.getElementById(id).run.module);
    return a !== b && a.HEAPU8.buffer !== b.HEAPU8.buffer;
  }), 'a module instance of its own for each');
  assert.equal(await status(page, 'first'), 'anim1 is playing the set in /fixtures/anim1/.');
  assert.equal(await status(page, 'second'), 'anim2 is playing sample pictures.');

  // The on-screen keys only where asked for.
  assert.deepEqual(await page.evaluate(() => ['first', 'second'].map((id) => {
    const pad = document.getElementById(id).shadowRoot.querySelector('.pad');
    return pad.hidden ? 0 : pad.querySelectorAll('button').length;
  })), [6, 0]);

  // Keys typed with the focus elsewhere on the page reach neither.
  await page.click('#elsewhere');
  await h.press(page, 'ArrowLeft');
  await h.press(page, 'Escape');
  drawn = await untilFrameOf(page, 'first', anim1, 4);
  assert.ok(drawn.frame >= 0, 'keys of the page are not the first player\'s');
  assert.equal((await record(page, 'second')).text, '', 'nor the second\'s');

  // The focused one takes them, the other goes on as it was.
  await (await screenOf(page, 'first')).click();
  await h.press(page, 'ArrowLeft');
  drawn = await untilFrameOf(page, 'first', anim1, 5);
  assert.ok(drawn.frame >= 0, `the first recolours (closest differs in ${drawn.wrong} pixels)`);
  drawn = await untilFrameOf(page, 'second', anim2, 4);
  assert.ok(drawn.frame >= 0, `the second keeps its colours (closest differs in ${drawn.wrong} pixels)`);

  await (await screenOf(page, 'second')).click();
  await h.press(page, 'Escape');
  await h.until(page, (message) => document.getElementById('second').record.text.includes(message), facts.programs.anim2.closing);
  assert.match(await status(page, 'second'), /^anim2 waits for a key: press one, or tap the screen\.$/);
  // Muted: the beep never reached its speaker.
  const second = await record(page, 'second');
  assert.ok(!second.sounds.some(([, hz]) => hz > 0), `the muted player is silent: ${JSON.stringify(second.sounds)}`);
  const first = await record(page, 'first');
  await h.until(page, (n) => document.getElementById('first').record.frames > n + 5, first.frames);
  assert.equal((await record(page, 'first')).text, '', 'the first plays on');

  // The first's End key, then a tap on its screen, end it; the second
  // still waits for its key.
  await page.evaluate(() => [...document.getElementById('first').shadowRoot.querySelectorAll('.pad button')]
    .find((b) => b.textContent === 'End').click());
  await h.until(page, (message) => document.getElementById('first').record.text.includes(message), facts.programs.anim1.closing);
  await (await screenOf(page, 'first')).click();
  assert.equal(await h.until(page, () => document.getElementById('first').record.status !== null && String(document.getElementById('first').record.status)), '0');
  assert.match(await status(page, 'first'), /^anim1 ended with exit status 0\./);
  assert.equal((await record(page, 'second')).status, null, 'the second has not ended');

  await (await screenOf(page, 'second')).click();
  assert.equal(await h.until(page, () => document.getElementById('second').record.status !== null && String(document.getElementById('second').record.status)), '0');
  assert.deepEqual(page.errors, []);
});

test('a player whose set is not there says so in its own box, and the page goes on', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}embed/two.html`);
  await page.evaluate(() => {
    const player = document.createElement('anim-player');
    player.id = 'third';
    player.setAttribute('program', 'anim1');
    player.setAttribute('set', '/fixtures/anim1-missing/');
    document.body.append(player);
  });
  await h.until(page, () => document.getElementById('third').record && document.getElementById('third').record.status !== null);
  const told = await page.evaluate(() => document.getElementById('third').shadowRoot.querySelector('.told').textContent);
  const fact = facts.faults['anim1-missing'];
  assert.ok(told.startsWith(`anim1: cannot load ${fact.file}: there is no such file. Add ${fact.file}`), told);
  assert.doesNotMatch(told, /pictool/);
  assert.equal((await record(page, 'third')).status, 2);
  const drawn = await untilFrameOf(page, 'first', h.expected.frames('anim1'), 4);
  assert.ok(drawn.frame >= 0, 'the others play on');
  assert.deepEqual(page.errors, []);
});

test('a gamepad plays the player that has the focus, and no other', async () => {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.evaluateOnNewDocument(pads.scriptedPad);
  await page.goto(`${s.server.url}embed/two.html`, { waitUntil: 'load' });
  const anim1 = h.expected.frames('anim1');
  const anim2 = h.expected.frames('samples-anim2');
  assert.ok((await untilFrameOf(page, 'first', anim1, 4)).frame >= 0, 'the first plays');
  assert.ok((await untilFrameOf(page, 'second', anim2, 4)).frame >= 0, 'the second plays');
  await pads.plugIn(page);
  await (await screenOf(page, 'first')).click();
  await pads.tapButton(page, pads.buttons.left).catch((e) => assert.fail(`${e.message}: ${page.errors}`));
  let drawn = await untilFrameOf(page, 'first', anim1, 5);
  assert.ok(drawn.frame >= 0, `the focused first recolours (closest differs in ${drawn.wrong} pixels)`);
  await (await screenOf(page, 'second')).click();
  await pads.tapButton(page, pads.buttons.B);
  await h.until(page, (message) => document.getElementById('second').record.text.includes(message), facts.programs.anim2.closing)
    .catch(() => assert.fail('B never ended the focused second'));
  drawn = await untilFrameOf(page, 'first', anim1, 5);
  assert.ok(drawn.frame >= 0, `the first plays on in its colours (closest differs in ${drawn.wrong} pixels)`);
  assert.equal((await record(page, 'first')).text, '', 'B ended only the focused second');
  assert.deepEqual(page.errors, []);
});

test('F1 in a player tells its keys on its status line until a key, which does nothing else', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}embed/two.html`);
  const anim1 = h.expected.frames('anim1');
  const drawn = await untilFrameOf(page, 'first', anim1, 4);
  assert.ok(drawn.frame >= 0, `the first plays its set (closest differs in ${drawn.wrong} pixels)`);
  await (await screenOf(page, 'first')).click();
  await h.press(page, 'F1');
  await h.until(page, () => document.getElementById('first').record.keysShown === true);
  assert.match(await status(page, 'first'), /^Keys: .*Esc end/);
  await h.press(page, 'Escape');
  await h.until(page, () => document.getElementById('first').record.keysShown === false);
  assert.equal(await status(page, 'first'), 'anim1 is playing the set in /fixtures/anim1/.');
  const first = await record(page, 'first');
  await h.until(page, (n) => document.getElementById('first').record.frames > n + 20, first.frames);
  const after = await record(page, 'first');
  assert.equal(after.text, '', 'Esc put the keys away and did not end the show');
  assert.equal(after.status, null);
  assert.deepEqual(page.errors, []);
});
