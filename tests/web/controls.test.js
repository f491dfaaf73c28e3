// controls.test.js -- the window's own keys on the page, and its buttons:
// the pause (the show stands still and its keys rest), sound off, the
// screenshot, which downloads the bytes the window saves for the same
// screen, and the set given back as a zip and as a GIF.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const frames = h.expected.frames('anim1');
const fixture = '?program=anim1&set=/fixtures/anim1/';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Presents over a while: none while paused.
async function presentsOver(page, ms) {
  const before = await page.evaluate(() => window.animPage.presents());
  await sleep(ms);
  return (await page.evaluate(() => window.animPage.presents())) - before;
}

test('Alt+P and the pause button hold the show, its keys rest meanwhile, and it goes on as it was', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}${fixture}`);
  await h.untilFrameIn(page, frames, 4);
  const ways = [
    { what: 'Alt+P', pause: () => h.press(page, 'KeyP', ['Alt']) },
    { what: 'Alt+Pause', pause: () => h.press(page, 'Pause', ['Alt']) },
    { what: 'the button', pause: () => page.click('#pause') },
  ];
  for (const { what, pause } of ways) {
    await pause();
    await h.until(page, () => window.animPage.run.paused);
    assert.equal(await page.title(), 'anim1 (paused)', what);
    assert.equal(await page.$eval('#pause', (e) => e.getAttribute('aria-pressed')), 'true', what);
    await sleep(100);
    assert.equal(await presentsOver(page, 400), 0, `${what}: no frame while paused`);
    // Keys typed meanwhile are not the show's.
    await h.press(page, 'ArrowLeft');
    await h.press(page, 'ArrowUp');
    await pause();
    await h.until(page, () => !window.animPage.run.paused);
    assert.equal(await page.title(), 'anim1', what);
    const before = await page.evaluate(() => window.animPage.presents());
    await h.until(page, (n) => window.animPage.presents() > n + 5, before)
      .catch(() => assert.fail(`${what}: the show does not go on`));
    const drawn = await h.untilFrameIn(page, frames, 4);
    assert.ok(drawn.frame >= 0, `${what}: still scheme 4 (closest differs in ${drawn.wrong} pixels)`);
    const waits = (await h.run(page)).waits.slice(-5).map(Math.round);
    assert.deepEqual(waits, Array(5).fill(20), `${what}: still 20 ms`);
  }
  // Ctrl+Break is answered at once, paused or not.
  await h.press(page, 'KeyP', ['Alt']);
  await h.until(page, () => window.animPage.run.paused);
  await h.press(page, 'Pause', ['Control']);
  assert.equal(await h.until(page, () => window.animPage.run.status), 255);
  assert.deepEqual(page.errors, []);
});

// The end's beep (1000 Hz), as the program sets it and as it reaches the
// speaker.
async function beep(page) {
  await h.press(page, 'Escape');
  await h.until(page, () => window.animPage.run.tones.length >= 2);
  const run = await h.run(page);
  assert.deepEqual(run.tones.map(([, divisor]) => divisor), [1193, 0], 'the program beeps');
  return run.sounds.filter(([, hz]) => hz !== 0).map(([, hz]) => Math.round(hz));
}

test('Alt+M, Ctrl+F8 and the sound button silence the speaker, and sound it again', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}${fixture}`);
  await h.untilFrameIn(page, frames, 4);
  assert.deepEqual(await beep(page), [1000], 'with the sound on, the beep reaches the speaker');
  await h.press(page, 'Space');
  await h.until(page, () => window.animPage.run.status === 0);

  for (const { what, toggle } of [
    { what: 'Alt+M', toggle: () => h.press(page, 'KeyM', ['Alt']) },
    { what: 'Ctrl+F8', toggle: () => h.press(page, 'F8', ['Control']) },
    { what: 'the button', toggle: () => page.click('#mute') },
  ]) {
    await page.click('#again');
    await h.until(page, () => window.animPage.run.status === null && window.animPage.run.frames > 0);
    await toggle();
    assert.equal(await page.$eval('#mute', (e) => e.getAttribute('aria-pressed')), 'true', what);
    assert.equal(await page.evaluate(() => window.animPage.sound().muted), true, what);
    assert.deepEqual(await beep(page), [], `${what}: sound off, the beep is silent`);
    await h.press(page, 'Space');
    await h.until(page, () => window.animPage.run.status === 0);
    // Sound off stays so for the next run, until it is turned on again.
    await page.click('#again');
    await h.until(page, () => window.animPage.run.status === null && window.animPage.run.frames > 0);
    assert.deepEqual(await beep(page), [], `${what}: still off`);
    await toggle();
    assert.equal(await page.evaluate(() => window.animPage.sound().muted), false, what);
    await h.press(page, 'Space');
    await h.until(page, () => window.animPage.run.status === 0);
  }
  assert.deepEqual(page.errors, []);
});

// The PNG files that the window writes of anim1's fixture screens.
function captures(prefix) {
  const dir = path.join(h.fixturesDir, 'expected', 'captures');
  return fs.readdirSync(dir).filter((name) => name.startsWith(prefix)).map((name) => fs.readFileSync(path.join(dir, name)));
}

// A page whose downloads go into a folder of the test's.
async function downloadingPage(url) {
  const context = await s.browser.createBrowserContext();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-shots-'));
  await context.setDownloadBehavior({ policy: 'allow', downloadPath: dir });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url, { waitUntil: 'load' });
  return { page, dir, close: async () => { await context.close(); fs.rmSync(dir, { recursive: true, force: true }); } };
}

// A downloaded PNG once it is whole: the browser puts the file's name in
// place before it has written the bytes.
const pngEnd = Buffer.from([0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);
const wholePng = (file) => fs.existsSync(file) && fs.readFileSync(file).subarray(-8).equals(pngEnd);

async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 400 && !wholePng(file); ++i) await sleep(25);
  assert.ok(wholePng(file), `${name} downloaded whole`);
  return fs.readFileSync(file);
}

test('Ctrl+F5 and the screenshot button download the PNG bytes the window writes for the same screen', async () => {
  const { page, dir, close } = await downloadingPage(`${s.server.url}${fixture}`);
  try {
    await h.untilFrameIn(page, frames, 4);
    // Paused, the screen stays the frame the screenshots are of.
    await h.press(page, 'KeyP', ['Alt']);
    await h.until(page, () => window.animPage.run.paused);
    const startedAt = (await h.run(page)).startedAt;
    await h.press(page, 'F5', ['Control']);
    const first = await downloaded(dir, 'anim1_0001.png');
    assert.ok(captures('graphics-').some((png) => png.equals(first)), 'the window\'s file of one of the frames');
    assert.equal((await h.run(page)).startedAt, startedAt, 'the page was not reloaded');
    await page.click('#shot');
    assert.ok((await downloaded(dir, 'anim1_0002.png')).equals(first), 'the same screen, the same bytes');

    // The closing screen, drawn in the VGA font as the window draws it.
    await h.press(page, 'KeyP', ['Alt']);
    await h.press(page, 'Escape');
    const closing = h.expected.facts().programs.anim1.closing;
    await h.until(page, (message) => window.animPage.run.text.includes(message), closing);
    await h.press(page, 'F5', ['Control']);
    const text = await downloaded(dir, 'anim1_0003.png');
    assert.ok(captures('text-').some((png) => png.equals(text)), 'the window\'s file of the closing screen');
    assert.equal((await h.run(page)).status, null, 'the screenshot key is not the show\'s key');
    assert.deepEqual(page.errors, []);
  } finally {
    await close();
  }
});

// A download once the browser has written it whole: a zip once its end
// record is at its end and tells where its directory ends, a GIF once it
// has the bytes it should have (its trailer may come early by chance).
async function downloadedWhole(dir, name, whole) {
  const file = path.join(dir, name);
  const read = () => (fs.existsSync(file) ? fs.readFileSync(file) : null);
  for (let i = 0; i < 400 && !(read() && whole(read())); ++i) await sleep(25);
  const bytes = read();
  assert.ok(bytes && whole(bytes), `${name} downloaded whole`);
  fs.rmSync(file);
  return bytes;
}

const wholeZip = (bytes) => bytes.length >= 22 && bytes.readUInt32LE(bytes.length - 22) === 0x06054b50 &&
  bytes.readUInt32LE(bytes.length - 6) + bytes.readUInt32LE(bytes.length - 10) + 22 === bytes.length;

// The entries of a zip as Python's zipfile reads them, which checks every
// CRC: [name, compression method, bytes].
function unzipped(zip) {
  const { execFileSync } = require('node:child_process');
  const listed = execFileSync('python3', ['-c', `import sys, zipfile, io
z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))
assert z.testzip() is None
for i in z.infolist(): print(i.filename, i.compress_type, z.read(i).hex())`], { input: zip, encoding: 'utf8' });
  return listed.trim().split('\n').map((line) => line.split(' ')).map(([name, method, hex]) => [name, Number(method),
    Buffer.from(hex || '', 'hex')]);
}

// What pictool export writes of the set in folder.
function exported(program, folder) {
  const { execFileSync } = require('node:child_process');
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'anim-export-')), 'show.gif');
  execFileSync(process.env.ANIM_PICTOOL, ['export', program, folder, out]);
  const bytes = fs.readFileSync(out);
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  return bytes;
}

// A set's two ways back: "Download this set" a zip of its files as the
// program names them, in load order, byte for byte; "Save as GIF" the
// bytes pictool export writes.  For sample sets (one whose backdrop holds
// fewer rows than its place, one without a backdrop) and a set imported
// from a GIF in the page.
test('the set playing comes back as a zip of its files and as the GIF pictool export writes', async () => {
  const { page, dir, close } = await downloadingPage(`${s.server.url}?program=anim2&set=/fixtures/anim2/`);
  try {
    const sources = [
      { program: 'anim2', open: async () => {} },
      { program: 'anim4', open: () => page.goto(`${s.server.url}?program=anim4&set=/fixtures/anim4/`) },
      {
        program: 'anim1',
        open: async () => {
          await page.goto(s.server.url, { waitUntil: 'load' });
          await h.drop(page, [h.fixtureFile('import', 'anim1.gif')]);
          await h.until(page, () => window.animPage.imported && window.animPage.run &&
            window.animPage.run.source === 'your pictures');
        },
      },
    ];
    for (const { program, open } of sources) {
      await open();
      await h.until(page, (p) => window.animPage.run && window.animPage.run.program === p &&
        window.animPage.run.frames > 0, program);
      const names = h.expected.facts().programs[program].files;
      await page.click('.give[value="zip"]');
      const entries = unzipped(await downloadedWhole(dir, `${program}.zip`, wholeZip));
      assert.deepEqual(entries.map(([name]) => name), names, `${program}: the files in load order`);
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-given-'));
      try {
        const imported = await page.evaluate(() => window.animPage.imported && window.animPage.run.source === 'your pictures');
        for (const [name, method, bytes] of entries) {
          assert.equal(method, 0, `${program}: ${name} stored`);
          const want = imported ? Buffer.from(await page.evaluate((n) => btoa(String.fromCharCode(
            ...window.animPage.imported.files.get(n))), name), 'base64')
            : fs.readFileSync(path.join(h.fixturesDir, program, name));
          assert.ok(bytes.equals(want), `${program}: ${name} byte for byte`);
          fs.writeFileSync(path.join(folder, name), bytes);
        }
        const gif = exported(program, folder);
        await page.click('.give[value="gif"]');
        const saved = await downloadedWhole(dir, `${program}.gif`, (bytes) => bytes.length >= gif.length);
        assert.ok(saved.equals(gif), `${program}: the GIF is pictool export's (${saved.length} and ${gif.length} bytes)`);
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await close();
  }
});
