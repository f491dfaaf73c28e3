// yours.test.js -- the user's own pictures: chosen with the file picker or
// dropped on the page, played by the program they fit, and by any other;
// a set that stops before its show leaves a black screen with what is
// wrong; files that are no pictures are named, and images beside a set
// told how to become one.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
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

const filesOf = (program) => names(program).map((name) => h.fixtureFile(program, name));

test('a dropped set plays, and any program plays the pictures dropped', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  // Two sets at once: the first program they fit wholly plays.
  await h.drop(page, [...filesOf('anim4'), ...filesOf('anim3')]);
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

test('a set that stops before its show clears the screen of the last one and says what is wrong', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  await h.drop(page, filesOf('anim4'));
  await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim4');
  const drawn = await h.untilFrameIn(page, h.expected.frames('anim4'), 4);
  assert.ok(drawn.frame >= 0, `anim4 plays first (closest differs in ${drawn.wrong} pixels)`);

  // anim1's set without one of its frames, as a folder would hold it.
  const fact = h.expected.facts().faults['anim1-missing'];
  const missing = names('anim1').filter((name) => name !== fact.file).map((name) => ({
    name, base64: fs.readFileSync(path.join(h.fixturesDir, 'anim1-missing', name)).toString('base64'),
  }));
  await h.drop(page, missing);
  await h.until(page, () => window.animPage.run.program === 'anim1' && window.animPage.run.status !== null);
  const run = await h.run(page);
  assert.equal(run.status, 2);
  assert.equal(run.diagnosis, `anim1: cannot load ${fact.file}: there is no such file; 'pictool check anim1 .' tells what is ` +
    'wrong with each picture');
  const size = fs.statSync(path.join(h.fixturesDir, 'anim1', fact.file)).size;
  assert.equal(await page.$eval('#diagnosis', (e) => e.textContent), `anim1: cannot load ${fact.file}: there is no such file. ` +
    `Add ${fact.file}, the picture of ${size} bytes that anim1 reads, to your pictures, and drop or choose them all again.`);
  const picture = await h.canvasPicture(page);
  let lit = 0;
  for (let at = 0; at < picture.rgba.length; at += 4) lit += picture.rgba[at] | picture.rgba[at + 1] | picture.rgba[at + 2] ? 1 : 0;
  assert.equal(lit, 0, 'nothing of anim4 is left on the screen');
  assert.deepEqual(page.errors, []);
});

test('dropped files that are no pictures are named, images beside a set told how to become one, and the pictures kept', async () => {
  const page = await h.openPage(s.browser, s.server.url);
  // An image that is no screen of the programs: pictool's words.
  const gif = { name: 'mine.gif', base64: Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1').toString('base64') };
  await h.drop(page, [gif]);
  await h.until(page, () => !document.getElementById('told').hidden);
  assert.equal(await page.$eval('#told', (e) => e.textContent),
    'No set can be made of mine.gif: mine.gif has 0 frames, anim1 has 9.');
  assert.equal(await page.$eval('#yours-label', (e) => e.textContent), 'yours (none yet)', 'the GIF is not taken');
  assert.equal(await page.evaluate(() => window.animPage.run), null, 'nothing ran');

  // With a set, the set plays and the rest is named.
  await h.drop(page, [...filesOf('anim2'), { name: 'notes.txt', base64: 'aGk=' }, { name: 'f1.png', base64: 'aGk=' },
    { name: 'f2.png', base64: 'aGk=' }]);
  await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim2' && window.animPage.run.frames > 0);
  assert.match(await page.$eval('#yours-label', (e) => e.textContent), /19 files/);
  const refused = await page.$eval('#refused', (e) => e.textContent);
  assert.match(refused, /f1\.png, f2\.png: images, not the programs' \.img pictures, and left out\. To make a set of them, drop them without the pictures/);
  assert.match(refused, /notes\.txt: not a picture of the programs/);
  assert.deepEqual(page.errors, []);
});

// Each source made in a folder of its own: a GIF whose colours are a third
// of them off the palette, and PNG frames numbered so that name order
// would put frame10.png before frame5.png.
// An RGBA PNG of width x height, pixel(x, y) its four bytes.
function rgbaPng(width, height, pixel) {
  const zlib = require('node:zlib');
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) rows.set(pixel(x, y), y * (width * 4 + 1) + 1 + x * 4);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

const importSources = [
  ['an animated GIF', (folder) => {
    fs.copyFileSync(path.join(h.fixturesDir, 'import', 'anim1.gif'), path.join(folder, 'anim1.gif'));
    return 'anim1.gif';
  }],
  ['a folder of PNG frames', (folder) => {
    fs.mkdirSync(path.join(folder, 'frames'));
    const frames = h.expected.facts().programs.anim1.frames;
    for (let f = 0; f < frames; ++f) {
      execFileSync(process.env.ANIM_PICTOOL, ['export', '--frame', String(f), 'anim1', path.join(h.fixturesDir, 'anim1'),
        path.join(folder, 'frames', `frame${5 * f}.png`)]);
    }
    return 'frames';
  }],
  // Partly transparent everywhere: the page's canvas would give these
  // pixels premultiplied, a shade off what the file holds, and over a
  // backdrop of their own, scaled through the filter, the shade shows.
  ['a folder of partly transparent PNG frames over their backdrop', (folder) => {
    fs.mkdirSync(path.join(folder, 'soft'));
    fs.writeFileSync(path.join(folder, 'soft', 'backdrop.png'), rgbaPng(300, 190, (x, y) =>
      [(x * 3) & 255, (y * 5) & 255, (x + y) & 255, 255]));
    for (let f = 0; f < 9; ++f) {
      fs.writeFileSync(path.join(folder, 'soft', `soft${f + 1}.png`), rgbaPng(300, 190, (x, y) =>
        [(x * 37 + f * 11) & 255, (y * 53) & 255, (x * y + 91) & 255, (x * 7 + y * 13 + f * 29) % 64]));
    }
    return 'soft';
  }],
];

for (const [what, make] of importSources) {
  test(`${what} dropped on the page becomes the set pictool import makes of it, byte for byte, and plays`, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-import-'));
    try {
      const source = make(folder);
      const printed = execFileSync(process.env.ANIM_PICTOOL, ['import', 'anim1', source, 'yours'],
        { cwd: folder, encoding: 'utf8' });
      const sourcePath = path.join(folder, source);
      const dropped = fs.statSync(sourcePath).isDirectory()
        ? fs.readdirSync(sourcePath).map((name) => path.join(sourcePath, name)) : [sourcePath];
      const page = await h.openPage(s.browser, s.server.url);
      await h.drop(page, dropped.map((file) => ({ name: path.basename(file), base64: fs.readFileSync(file).toString('base64') })));
      await h.until(page, () => window.animPage.run && window.animPage.run.program === 'anim1' && window.animPage.run.frames > 0);
      const made = await page.evaluate(() => {
        const { program, report, files } = window.animPage.imported;
        const base64 = {};
        for (const [name, bytes] of files) base64[name] = btoa(String.fromCharCode(...bytes));
        return { program, report, base64 };
      });
      assert.equal(made.program, 'anim1');
      const written = fs.readdirSync(path.join(folder, 'yours')).sort();
      assert.deepEqual(Object.keys(made.base64).sort(), written);
      for (const name of written) {
        assert.ok(Buffer.from(made.base64[name], 'base64').equals(fs.readFileSync(path.join(folder, 'yours', name))),
          `${name} as pictool writes it`);
      }
      // The report as pictool prints it, but for how to see the set, which
      // the page plays at once.
      assert.equal(made.report, printed.replace(/  to see it: .*\n$/, ''));
      assert.equal(await page.$eval('#imported', (e) => e.textContent), made.report);
      assert.equal((await h.run(page)).source, 'your pictures');
      assert.deepEqual(page.errors, []);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

test('the import is fetched only when images first come, and once', async () => {
  const page = await s.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  const asked = [];
  page.on('request', (request) => asked.push(new URL(request.url()).pathname));
  await page.goto(s.server.url, { waitUntil: 'networkidle0' });
  const imports = () => asked.filter((name) => /^\/import/.test(name));
  assert.deepEqual(imports(), [], 'the first load fetches nothing of the import');
  assert.ok(asked.includes('/anim.wasm'), `the first load fetches the program: ${asked}`);

  // Pictures that are no images do not need it either.
  await h.drop(page, filesOf('anim2'));
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
  assert.deepEqual(imports(), [], '.img pictures fetch nothing of the import');

  const gif = h.fixtureFile('import', 'anim1.gif');
  for (let i = 0; i < 2; ++i) {
    await page.evaluate(() => { window.animPage.imported = null; });
    await h.drop(page, [gif]);
    await h.until(page, () => window.animPage.imported && window.animPage.run.program === 'anim1' && window.animPage.run.frames > 0);
  }
  assert.deepEqual(imports().sort(), ['/import-module.js', '/import.js', '/import.wasm'], 'the import, fetched once for two');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// GIFs of other shapes and lengths, and ones refused: the page makes the
// set pictool makes, byte for byte with the same report, or refuses with
// pictool's words, 100,000 frames among them.
// The page takes the program whose number of frames a source has, else the
// last one chosen (on a page of its own, none: anim1).
const kinds = [['small.gif', 'anim1'], ['wide.gif', 'anim4'], ['big.gif', 'anim1'], ['beyond.gif', 'anim1'],
  ['many.gif', 'anim1']];
test('GIFs of any shape and length become in the page the set pictool makes, or are refused in its words', async () => {
  for (const [name, program] of kinds) {
    const page = await h.openPage(s.browser, s.server.url);
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-import-'));
    try {
      fs.copyFileSync(path.join(h.fixturesDir, 'import', 'kinds', name), path.join(folder, name));
      let printed = null;
      let refusal = null;
      try {
        printed = execFileSync(process.env.ANIM_PICTOOL, ['import', program, name, 'yours'],
          { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      } catch (e) {
        assert.equal(e.status, 1, `${name}: ${e.stderr}`);
        refusal = e.stderr.replace(/^pictool: /, '').replace(/\n$/, '');
      }
      await h.drop(page, [{ name, base64: fs.readFileSync(path.join(folder, name)).toString('base64') }]);
      if (refusal !== null) {
        await h.until(page, () => !document.getElementById('told').hidden);
        assert.equal(await page.$eval('#told', (e) => e.textContent), `No set can be made of ${name}: ${refusal}.`, name);
        continue;
      }
      await h.until(page, () => window.animPage.imported && window.animPage.run && window.animPage.run.frames > 0);
      const made = await page.evaluate(() => {
        const { program, report, files } = window.animPage.imported;
        const base64 = {};
        for (const [file, bytes] of files) base64[file] = btoa(String.fromCharCode(...bytes));
        return { program, report, base64 };
      });
      assert.equal(made.program, program, name);
      for (const file of fs.readdirSync(path.join(folder, 'yours'))) {
        assert.ok(Buffer.from(made.base64[file], 'base64').equals(fs.readFileSync(path.join(folder, 'yours', file))),
          `${name}: ${file} as pictool writes it`);
      }
      assert.equal(made.report, printed.replace(/  to see it: .*\n$/, ''), name);
      assert.deepEqual(page.errors, [], name);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
      await page.close();
    }
  }
});

// A folder of PNG frames with one missing from its numbers: the page says
// what pictool says.
test('a folder of PNG frames with a frame missing is refused in the words pictool has for it', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-import-'));
  try {
    fs.mkdirSync(path.join(folder, 'gap'));
    for (const f of [0, 1, 2, 3, 4, 6, 7, 8]) {
      execFileSync(process.env.ANIM_PICTOOL, ['export', '--frame', String(f), 'anim1', path.join(h.fixturesDir, 'anim1'),
        path.join(folder, 'gap', `f${f}.png`)]);
    }
    let said = '';
    try {
      execFileSync(process.env.ANIM_PICTOOL, ['import', 'anim1', 'gap/', 'yours'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      said = e.stderr.toString().replace(/^pictool: /, '').replace(/\n$/, '');
    }
    assert.equal(said, 'gap/ has 8 frames (f0.png to f8.png): f5.png is missing');
    const page = await h.openPage(s.browser, s.server.url);
    const dir = path.join(folder, 'gap');
    await page.evaluate(async (files) => {
      // As a dropped folder: its entries one by one.
      const entries = files.map(({ name, base64 }) => {
        const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name);
        return { isFile: true, isDirectory: false, name, file: (resolve) => resolve(file) };
      });
      const folderEntry = {
        isFile: false, isDirectory: true, name: 'gap',
        createReader: () => { let given = false; return { readEntries: (resolve) => { resolve(given ? [] : entries); given = true; } }; },
      };
      const transfer = { items: [{ kind: 'file', webkitGetAsEntry: () => folderEntry }], files: [] };
      const drop = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(drop, 'dataTransfer', { value: transfer });
      document.querySelector('footer').dispatchEvent(drop);
    }, fs.readdirSync(dir).map((name) => ({ name, base64: fs.readFileSync(path.join(dir, name)).toString('base64') })));
    await h.until(page, () => !document.getElementById('told').hidden);
    assert.equal(await page.$eval('#told', (e) => e.textContent), `No set can be made of your images: ${said}.`);
    assert.deepEqual(page.errors, []);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
