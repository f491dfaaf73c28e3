// offline.test.js -- the single page opened from a file, as a visitor who
// downloaded it opens it: it plays the samples inside it exactly and makes
// a set of a GIF, and fetches nothing; the served page opened from a file
// says what to open.
'use strict';
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const offline = pathToFileURL(path.join(h.webDir, 'anim-offline.html')).href;

// A page that records every address it asks for.
async function recordedPage(url) {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.asked = [];
  page.on('request', (request) => page.asked.push(request.url()));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

test('the single page plays its samples from a file, each program exactly, asking for nothing but itself', async () => {
  const page = await recordedPage(`${offline}?program=anim1`);
  let drawn = await h.untilFrameIn(page, h.expected.frames('samples-anim1'), 4);
  assert.ok(drawn.frame >= 0, `anim1 from ?program (closest differs in ${drawn.wrong} pixels)`);
  for (const program of ['anim4', 'anim2', 'anim3']) {
    await page.click(`.card[data-program="${program}"]`);
    await h.until(page, (p) => window.animPage.run.program === p && window.animPage.run.frames > 0, program);
    drawn = await h.untilFrameIn(page, h.expected.frames(`samples-${program}`), 4);
    assert.ok(drawn.frame >= 0, `${program} from its card (closest differs in ${drawn.wrong} pixels)`);
  }
  const fetched = page.asked.filter((url) => !url.startsWith('data:') && !url.startsWith('blob:'));
  assert.deepEqual(fetched, [`${offline}?program=anim1`], 'nothing but the page itself');
  assert.deepEqual(page.errors, []);
});

test('the single page makes a set of a GIF from the file too, asking for nothing', async () => {
  const page = await recordedPage(offline);
  await h.drop(page, [h.fixtureFile('import', 'anim1.gif')]);
  await h.until(page, () => window.animPage.imported && window.animPage.run && window.animPage.run.frames > 0);
  assert.equal((await h.run(page)).source, 'your pictures');
  const fetched = page.asked.filter((url) => !url.startsWith('data:') && !url.startsWith('blob:'));
  assert.deepEqual(fetched, [offline], 'nothing but the page itself');
  assert.deepEqual(page.errors, []);
});

test('the served page opened from a file says at once that it cannot fetch its files, and what to open', async () => {
  const page = await recordedPage(pathToFileURL(path.join(h.webDir, 'index.html')).href);
  assert.match(await page.$eval('#status', (e) => e.textContent), /opened from a file.*anim-offline\.html/);
  await page.click('.card[data-program="anim1"]');
  const told = await h.until(page, () => !document.getElementById('told').hidden && document.getElementById('told').textContent);
  assert.match(told, /cannot fetch .*anim-offline\.html/);
  assert.equal(await page.evaluate(() => window.animPage.run), null, 'nothing ran');
  assert.deepEqual(page.errors, []);
});
