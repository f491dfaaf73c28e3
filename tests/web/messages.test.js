// messages.test.js -- what the page says to a visitor, in the page's own
// words: what to do in the page, never a command to run; a file that is not
// wanted is named below the programs without taking the status of a show
// that goes on; an empty folder gets a message.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

// Words that belong on a command line, not on the page.
const commandWords = /pictool|\.\/play|--dir|--web|cmake|\bnpm\b|\bsh\b -c|'[^']*' tells/;

// Every message the page shows now: the status line, the screen's notice,
// the report under the screen, the refusal below the programs.
const messages = (page) => page.evaluate(() => ['status', 'told', 'diagnosis', 'refused']
  .map((id) => document.getElementById(id))
  .filter((e) => !e.hidden && !(e.closest('[hidden]')))
  .map((e) => `${e.id}: ${e.textContent}`));

async function noCommands(page, what) {
  for (const message of await messages(page)) assert.doesNotMatch(message, commandWords, `${what}: ${message}`);
}

// An empty folder from the folder picker.
const chooseEmptyFolder = (page) => page.evaluate(() => {
  const input = document.getElementById('pick-folder');
  input.files = new DataTransfer().files;
  input.dispatchEvent(new Event('change'));
});

const text = { name: 'notes.txt', base64: Buffer.from('hello').toString('base64') };
const tinyGif = { name: 'mine.gif', base64: Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1').toString('base64') };
const unwanted = [
  { what: 'a text file', act: (page) => h.drop(page, [text]), says: /^notes\.txt: not a picture of the programs, and left out\. The page takes .*\.img pictures.*animated GIF.*PNG frames\.$/ },
  { what: 'an image that makes no set', act: (page) => h.drop(page, [tinyGif]), says: /^No set can be made of mine\.gif: mine\.gif has 0 frames, anim\d has \d+\.$/ },
  { what: 'an empty folder', act: chooseEmptyFolder, says: /^The folder chosen is empty: there is nothing in it to play\. The page takes / },
];

test('what is not wanted is told where nothing plays, and named below the programs without taking a show\'s status', async () => {
  for (const { what, act, says } of unwanted) {
    // Nothing playing: the screen and the status line say it.
    let page = await h.openPage(s.browser, s.server.url);
    await act(page);
    const told = await h.until(page, () => !document.getElementById('told').hidden && document.getElementById('told').textContent);
    assert.match(told, says, `${what}, nothing playing: on the screen`);
    assert.equal(await page.$eval('#status', (e) => e.textContent), told, `${what}: the status line`);
    assert.equal(await page.$eval('#refused', (e) => e.textContent), told, `${what}: below the programs`);
    await noCommands(page, what);
    await page.close();

    // A show playing: it goes on, and so does its status.
    page = await h.openPage(s.browser, `${s.server.url}?program=anim2`);
    await h.until(page, () => window.animPage.run && window.animPage.run.frames > 0);
    const status = await page.$eval('#status', (e) => e.textContent);
    await act(page);
    const refused = await h.until(page, () => !document.getElementById('refused').hidden && document.getElementById('refused').textContent);
    assert.match(refused, says, `${what}, while playing: below the programs`);
    const frames = (await h.run(page)).frames;
    await h.until(page, (n) => window.animPage.run.frames > n + 5, frames);
    assert.equal(await page.$eval('#status', (e) => e.textContent), status, `${what}: the show's status stays`);
    assert.ok(await page.$eval('#told', (e) => e.hidden), `${what}: nothing over the show`);
    assert.equal((await h.run(page)).status, null, `${what}: the show goes on`);
    await noCommands(page, what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});

test('a set that stops, from a folder or your own files, says which file to add and how, with no command', async () => {
  const fact = h.expected.facts().faults['anim1-missing'];
  const size = fs.statSync(path.join(h.fixturesDir, 'anim1', fact.file)).size;
  // From a folder of the server.
  let page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=/fixtures/anim1-missing/`);
  await h.until(page, () => window.animPage.run && window.animPage.run.status !== null);
  assert.equal(await page.$eval('#diagnosis', (e) => e.textContent), `anim1: cannot load ${fact.file}: there is no such file. ` +
    `Add ${fact.file}, the picture of ${size} bytes that anim1 reads, to the folder /fixtures/anim1-missing/ on this server, ` +
    'and play again.');
  assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(`^anim1 ended with exit status 2: cannot load ${fact.file}: there is no such file\\.$`));
  await noCommands(page, 'a missing file in a folder');
  await page.close();

  // A short picture of your own.
  const short = h.expected.facts().faults['anim1-short'];
  const files = h.expected.facts().programs.anim1.files.map((name) => h.fixtureFile('anim1-short', name));
  page = await h.openPage(s.browser, s.server.url);
  await h.drop(page, files);
  await h.until(page, () => window.animPage.run && window.animPage.run.status !== null);
  const shown = await page.$eval('#diagnosis', (e) => e.textContent);
  assert.ok(shown.startsWith(`${short.diagnosis.replace(/;.*/, '')}. Put all of ${short.file}, the picture of `), shown);
  assert.match(shown, / in your pictures, and drop or choose them all again\.$/);
  await noCommands(page, 'a short file of your own');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the served page opened from a file says what to open, with no command', async () => {
  const page = await h.openPage(s.browser, pathToFileURL(path.join(h.webDir, 'index.html')).href);
  assert.match(await page.$eval('#status', (e) => e.textContent), /anim-offline\.html.*web server/);
  await noCommands(page, 'the page from a file');
  assert.deepEqual(page.errors, []);
});
