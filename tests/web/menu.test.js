// menu.test.js -- the menu: each program with its screenshot, played on the
// project's own sample set; the page's icon and the empty screen's preview.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

test('each card shows its screenshot and plays its program on the sample set', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  for (const program of ['anim1', 'anim2', 'anim3', 'anim4']) {
    const card = `.card[data-program="${program}"]`;
    const shot = await page.$eval(`${card} img`, (img) => ({ loaded: img.complete, width: img.naturalWidth }));
    assert.ok(shot.loaded && shot.width > 0, `${program}: its screenshot is there`);

    await page.click(card);
    await h.until(page, (p) => window.animPage.run && window.animPage.run.program === p && window.animPage.run.frames > 0,
      program);
    const shown = await h.untilFrameIn(page, h.expected.frames(`samples-${program}`), 4);
    assert.ok(shown.frame >= 0, `${program}: a frame of its samples in scheme 4 (closest differs in ${shown.wrong} pixels)`);
    assert.equal(await page.title(), program);
  }
  assert.deepEqual(page.errors, []);
});

test('the page has the programs\' icon, and the empty screen a preview of the program pointed at', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  const icon = await page.evaluate(async () => {
    const image = new Image();
    image.src = document.querySelector('link[rel="icon"]').href;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  });
  assert.deepEqual(icon, [32, 32]);
  const preview = () => page.$eval('#preview', (e) => ({ src: e.src, shown: e.complete && e.naturalWidth > 0 &&
    getComputedStyle(e).display !== 'none' }));
  assert.match((await preview()).src, /screenshots\/anim1\.png$/);
  assert.ok((await preview()).shown, 'a preview before anything plays');
  await page.hover('.card[data-program="anim3"]');
  assert.match((await preview()).src, /screenshots\/anim3\.png$/);
  await page.click('.card[data-program="anim3"]');
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
  assert.equal((await preview()).shown, false, 'the show in its place');
  assert.deepEqual(page.errors, []);
});
