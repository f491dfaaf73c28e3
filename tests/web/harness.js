// harness.js -- what the browser tests and the browser benchmark share: a
// static server on 127.0.0.1 for the page and the fixture sets, Debian's
// chromium driven by puppeteer-core, and the page's screen read back and
// judged against the screens the fixtures helper worked out.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const webDir = process.env.ANIM_WEB_DIR;
const fixturesDir = process.env.ANIM_WEB_FIXTURES;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

// Serves each folder under its mount point ('/fixtures/' before '/'); no
// caching, so that every load of the page is a first one.  transferred
// adds up the bytes of each answer by its path.
function serve(mounts) {
  const transferred = new Map();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let pathname;
    try {
      pathname = decodeURIComponent(url.pathname);
    } catch (e) {
      pathname = '';
    }
    const mount = mounts.find(([prefix]) => pathname.startsWith(prefix));
    let file = null;
    if (mount) {
      const inside = path.normalize(pathname.slice(mount[0].length)).replace(/^(\.\.[/\\])+/, '');
      file = path.join(mount[1], inside);
      if (!file.startsWith(mount[1])) file = null;
      else if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    }
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(body);
    transferred.set(pathname, (transferred.get(pathname) || 0) + body.length);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        transferred,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

function servePage() {
  return serve([['/fixtures/', fixturesDir], ['/', webDir]]);
}

// Debian's chromium, or the browser named in CHROMIUM, on PATH or by path.
function chromiumPath() {
  const wanted = process.env.CHROMIUM || 'chromium';
  if (wanted.includes('/')) return wanted;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, wanted);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`no ${wanted} on PATH (Debian's package chromium)`);
}

function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox will not start for root; only then is it given up.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A page of its own for each test, failing the test on any script error.
async function openPage(browser, url, viewport = { width: 1280, height: 1000 }) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Waits until fn, run in the page with arg, gives a true value, and returns it.
async function until(page, fn, arg, timeout = 15000) {
  const handle = await page.waitForFunction(fn, { timeout, polling: 20 }, arg);
  return handle.jsonValue();
}

const run = (page) => page.evaluate(() => window.animPage.run);

// The canvas's pixels as the page drew them.
async function canvasPicture(page) {
  const picture = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  });
  return { width: picture.width, height: picture.height, rgba: Buffer.from(picture.rgba, 'base64') };
}

// The canvas as the page shows it: a screenshot of it, decoded in the page.
async function shownPicture(page) {
  const element = await page.$('#canvas');
  const png = await element.screenshot({ encoding: 'base64' });
  const picture = await page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, rgba: btoa(text) };
  }, png);
  return { width: picture.width, height: picture.height, rgba: Buffer.from(picture.rgba, 'base64') };
}

// What the fixtures helper worked out.
const expected = {
  facts: () => JSON.parse(fs.readFileSync(path.join(fixturesDir, 'expected', 'facts.json'), 'utf8')),
  // Each frame's screen in palette indices.
  frames(name) {
    const all = fs.readFileSync(path.join(fixturesDir, 'expected', `${name}.frames`));
    const frames = [];
    for (let at = 0; at < all.length; at += 64000) frames.push(all.subarray(at, at + 64000));
    return frames;
  },
  scheme: (s) => fs.readFileSync(path.join(fixturesDir, 'expected', `scheme-${s}.rgb`)),
  font: () => fs.readFileSync(path.join(fixturesDir, 'expected', 'font.bin')),
};

// Compares a 320 x 200 screen of indices through colours with a picture;
// sample(x, y) gives the picture's pixel that shows screen pixel (x, y).
// Returns how many screen pixels differ.
function differences(indices, colours, picture, sample) {
  let wrong = 0;
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const at = sample(x, y) * 4;
      const c = indices[y * 320 + x] * 3;
      if (picture.rgba[at] !== colours[c] || picture.rgba[at + 1] !== colours[c + 1] ||
          picture.rgba[at + 2] !== colours[c + 2]) ++wrong;
    }
  }
  return wrong;
}

// Which frame the picture shows exactly in the colours of scheme, if any:
// { frame, wrong } with frame -1 and the fewest differing pixels of any
// frame when none matches.
function matchFrame(picture, frames, scheme, sample) {
  const colours = expected.scheme(scheme);
  const at = sample || ((x, y) => y * picture.width + x);
  let best = { frame: -1, wrong: Infinity };
  frames.forEach((indices, frame) => {
    const wrong = differences(indices, colours, picture, at);
    if (wrong < best.wrong) best = { frame: wrong === 0 ? frame : -1, wrong };
  });
  return best;
}

// Polls the canvas until it shows a frame in scheme, for keys that take a
// frame or two to act.
async function untilFrameIn(page, frames, scheme, timeout = 10000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    const picture = await canvasPicture(page);
    if (picture.width === 320) {
      last = matchFrame(picture, frames, scheme);
      if (last.frame >= 0) return last;
    }
    if (Date.now() > end) return last || { frame: -1, wrong: Infinity };
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
}

// The page's server and a browser for all the tests of one file: started
// before the first, ended after the last.
function session() {
  const { before, after } = require('node:test');
  const s = { server: null, browser: null };
  before(async () => {
    s.server = await servePage();
    s.browser = await launch();
  });
  after(async () => {
    await s.browser.close();
    await s.server.close();
  });
  return s;
}

// A key pressed as a person would, modifiers held around it.
async function press(page, key, modifiers = []) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
}

// A tap on an element, as a finger makes it: touch events at its middle.
async function tap(page, selector) {
  const element = await page.$(selector);
  await element.scrollIntoView();
  const box = await element.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Drops files ({ name, base64 }) on the page as a file manager does: a drop
// event whose DataTransfer holds them.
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

// A file of the fixtures as drop takes it.
const fixtureFile = (...parts) => ({
  name: path.basename(parts[parts.length - 1]), base64: fs.readFileSync(path.join(fixturesDir, ...parts)).toString('base64'),
});

module.exports = {
  serve, servePage, launch, session, openPage, until, run, canvasPicture, shownPicture, expected, matchFrame, untilFrameIn,
  press, tap, drop, fixtureFile, webDir, fixturesDir, chromiumPath,
};
