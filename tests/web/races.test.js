// races.test.js -- the last choice wins, and nothing waits for ever: a
// program whose pictures arrive after another was chosen never plays; a
// huge picture of the visitor's is read only as far as the program reads
// it; a page or a set that cannot be fetched or read says so.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const names = (program) => h.expected.facts().programs[program].files;

// A page whose requests go through answer(request) before it loads.
async function interceptedPage(answer, url = s.server.url) {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 1280, height: 900 });
  await page.setRequestInterception(true);
  page.on('request', (request) => answer(request));
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

const told = (page) => h.until(page, () => !document.getElementById('told').hidden && document.getElementById('told').textContent);

test('a program whose pictures come slowly is dropped when another is chosen meanwhile', async () => {
  const held = [];
  const page = await interceptedPage((request) => {
    if (request.url().includes('/samples/anim1/')) held.push(request);
    else request.continue();
  });
  await page.click('.card[data-program="anim1"]');
  for (let i = 0; i < 100 && held.length === 0; ++i) await sleep(10);
  assert.ok(held.length > 0, 'anim1 asks for its pictures');
  await page.click('.card[data-program="anim2"]');
  await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim2' && window.animPage.run.frames > 0);
  // anim1's pictures arrive only now.
  for (const request of held) await request.continue().catch(() => {});
  await sleep(600);
  const run = await h.run(page);
  assert.equal(run.program, 'anim2', 'the last choice plays');
  assert.equal(run.status, null);
  const drawn = await h.untilFrameIn(page, h.expected.frames('samples-anim2'), 4);
  assert.ok(drawn.frame >= 0, `anim2 on the screen (closest differs in ${drawn.wrong} pixels)`);
  assert.match(await page.$eval('#status', (e) => e.textContent), /anim2 is playing/);
  assert.deepEqual(page.errors, []);
});

test('a huge sparse picture of yours is read only as far as the program reads it, and plays', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-huge-'));
  try {
    const files = names('anim1').map((name) => path.join(dir, name));
    for (const name of names('anim1')) fs.copyFileSync(path.join(h.fixturesDir, 'anim1', name), path.join(dir, name));
    // The backdrop first, then 5 GB of nothing on disk.
    const backdrop = path.join(dir, 'rballst.img');
    fs.truncateSync(backdrop, 5 * 1024 ** 3);
    const page = await h.openPage(s.browser, s.server.url);
    await (await page.$('#pick-files')).uploadFile(...files);
    await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim1');
    const drawn = await h.untilFrameIn(page, h.expected.frames('anim1'), 4);
    assert.ok(drawn.frame >= 0, `anim1 plays it (closest differs in ${drawn.wrong} pixels)`);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a picture of yours that can no longer be read is named, and nothing waits', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-gone-'));
  try {
    const files = names('anim3').map((name) => path.join(dir, name));
    for (const name of names('anim3')) fs.copyFileSync(path.join(h.fixturesDir, 'anim3', name), path.join(dir, name));
    const page = await h.openPage(s.browser, s.server.url);
    await (await page.$('#pick-files')).uploadFile(...files);
    await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
    // Changed on disk after it was chosen: the browser refuses to read it.
    fs.writeFileSync(path.join(dir, 'BCYLS.img'), 'changed');
    await page.click('.card[data-program="anim3"]');
    assert.match(await told(page), /anim3: cannot read BCYLS\.img from your disk/);
    assert.match(await page.$eval('#status', (e) => e.textContent), /cannot read BCYLS\.img/);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a page whose program or pictures cannot be fetched says so', async () => {
  const cases = [
    { what: 'no anim.wasm', answer: (r) => (r.url().endsWith('/anim.wasm') ? r.respond({ status: 404, body: '' }) : r.continue()),
      says: /cannot fetch its program: the server has no anim\.wasm/ },
    { what: 'the server gone', answer: (r) => (r.url().includes('/samples/') ? r.abort('connectionrefused') : r.continue()),
      says: /cannot fetch [A-Za-z]+0?\.img: the server does not answer/ },
    { what: 'a server error', answer: (r) => (r.url().includes('/samples/') ? r.respond({ status: 500, body: '' }) : r.continue()),
      says: /cannot fetch .*\.img: the server answers 500/ },
  ];
  for (const { what, answer, says } of cases) {
    const page = await interceptedPage(answer);
    await page.click('.card[data-program="anim1"]');
    assert.match(await told(page), says, what);
    assert.equal(await page.evaluate(() => window.animPage.run), null, `${what}: nothing ran`);
    assert.equal(await page.title(), 'anim1: not started', what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});
