// yours.test.js -- the user's own pictures: chosen with the file picker or
// dropped on the page, played by the program they fit, and by any other.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const names = (program) => h.expected.facts().programs[program].files;

test('pictures from the file picker play with the program whose files they are', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  const input = await page.$('#pick-files');
  await input.uploadFile(...names('anim2').map((name) => path.join(h.fixturesDir, 'anim2', name)));
  await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim2');
  const drawn = await h.untilFrameIn(page, h.expected.frames('anim2'), 4);
  assert.ok(drawn.frame >= 0, `a frame of anim2 (closest differs in ${drawn.wrong} pixels)`);
  assert.match(await page.$eval('#yours-label', (e) => e.textContent), /19 files/);
  assert.deepEqual(page.errors, []);
});

// Drops files on the page as a file manager does: a drop event whose
// DataTransfer holds them.
async function drop(page, files) {
  await page.evaluate(async (files) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of files) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    const target = document.querySelector('footer');
    for (const type of ['dragenter', 'dragover', 'drop'])
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
  }, files);
}

const filesOf = (program) => names(program).map((name) => ({
  name, base64: fs.readFileSync(path.join(h.fixturesDir, program, name)).toString('base64'),
}));

test('a dropped set plays, and any program plays the pictures dropped', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  // Two sets at once: the first program they fit wholly plays.
  await drop(page, [...filesOf('anim4'), ...filesOf('anim3')]);
  await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim3');
  let drawn = await h.untilFrameIn(page, h.expected.frames('anim3'), 4);
  assert.ok(drawn.frame >= 0, `a frame of anim3 (closest differs in ${drawn.wrong} pixels)`);

  await page.click('.card[data-program="anim4"]');
  await h.until(page, () => window.animPage.run.program === 'anim4' && window.animPage.run.frames > 0);
  drawn = await h.untilFrameIn(page, h.expected.frames('anim4'), 4);
  assert.ok(drawn.frame >= 0, `a frame of anim4 (closest differs in ${drawn.wrong} pixels)`);
  assert.equal((await h.run(page)).source, 'your pictures');

  // anim1 finds none of its files among them.
  await page.click('.card[data-program="anim1"]');
  await h.until(page, () => window.animPage.run.program === 'anim1' && window.animPage.run.status !== null);
  const run = await h.run(page);
  assert.equal(run.status, 2);
  assert.match(run.output, /^Runtime error 002 at /);
  assert.deepEqual(page.errors, []);
});
