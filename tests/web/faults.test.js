// faults.test.js -- sets named by ?program=animN&set=URL: a missing and a
// short file give their reports and statuses on the page, with the window's
// line on what is wrong in the page's words; a folder that is not there says so; a set in
// capitals plays, and what the page refuses.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

const s = h.session();

const facts = h.expected.facts();
// The DOS codes of the two faults, and the report's form.
const faults = [
  { folder: 'anim1-missing', code: 2 },
  { folder: 'anim1-short', code: 100 },
];

test('a missing and a short file give their reports, statuses and the window\'s line on the page', async () => {
  for (const { folder, code } of faults) {
    const fact = facts.faults[folder];
    const page = await h.openPage(s.browser, `${s.server.url}?program=${fact.program}&set=/fixtures/${folder}/`);
    const status = await h.until(page, () => window.animPage.run && window.animPage.run.status !== null &&
      String(window.animPage.run.status));
    const run = await h.run(page);
    const report = `Runtime error ${String(code).padStart(3, '0')} at `;
    assert.equal(Number(status), code, `${folder}: exit status`);
    assert.equal(fact.status, code, `${folder}: the simulated PC agrees`);
    assert.equal(run.output, fact.output.replace(/\r\n/g, '\n'), `${folder}: the report of the simulated PC`);
    assert.match(run.output, new RegExp(`^${report}[0-9A-F]{4}:[0-9A-F]{4}\\.\\n$`), folder);
    assert.equal(await page.$eval('#output', (e) => e.hidden ? '' : e.textContent), run.output, `${folder}: on the page`);
    assert.equal(await page.title(), `${fact.program}: exit ${code}`);
    assert.equal(run.frames, 0, `${folder}: no show`);
    // The line the window writes on standard error, for the folder as given.
    assert.match(fact.diagnosis, new RegExp(`^anim1: cannot load ${fact.file}: `), `${folder}: the window's line`);
    assert.equal(run.diagnosis, fact.diagnosis, `${folder}: the page's line`);
    // On the page the same facts, and what to do there in place of the
    // picture tool's command.
    const shown = await page.$eval('#diagnosis', (e) => e.textContent);
    assert.ok(shown.startsWith(`${fact.diagnosis.replace(/;.*/, '')}. `), `${folder}: on the page: ${shown}`);
    assert.match(shown, new RegExp(` the folder /fixtures/${folder}/ on this server, and play again\\.$`), folder);
    assert.doesNotMatch(shown, /pictool/, `${folder}: no command on the page`);
    assert.ok(await page.$eval('#report', (e) => !e.hidden), `${folder}: shown`);
    assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(`exit status ${code}: cannot load ${fact.file}`));
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('a folder that is not there is told as such, and nothing runs', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim1&set=nothere/`);
  const told = await h.until(page, () => !document.getElementById('told').hidden && document.getElementById('told').textContent);
  assert.match(told, /^anim1: cannot play the pictures of nothere\/: there is no such folder on this server \(none of the 19 files anim1 reads is there\)\.$/);
  assert.equal(await page.$eval('#status', (e) => e.textContent), told);
  assert.equal(await page.evaluate(() => window.animPage.run), null, 'nothing ran');
  assert.deepEqual(page.errors, []);
});

test('a set whose names are all in capitals plays', async () => {
  const page = await h.openPage(s.browser, `${s.server.url}?program=anim3&set=fixtures/anim3-capitals`);
  const drawn = await h.untilFrameIn(page, h.expected.frames('anim3'), 4);
  assert.ok(drawn.frame >= 0, `a frame of anim3 (closest differs in ${drawn.wrong} pixels)`);
  assert.deepEqual(page.errors, []);
});

test('an unknown program, a set on another server and an address of no folder are told, and nothing runs', async () => {
  const cases = [
    { query: '?program=anim9', says: /no program "anim9"/ },
    { query: '?program=anim1&set=http://localhost:1/set/', says: /must be on this server/ },
    { query: '?program=anim1&set=http://[::1', says: /^Not the address of a folder: http:\/\/\[::1$/ },
    // Of this origin, but no folder of the server.
    { query: `?program=anim1&set=${encodeURIComponent(`blob:${s.server.url}0f0e1d2c/`)}`, says: /must be on this server/ },
  ];
  for (const { query, says } of cases) {
    const page = await h.openPage(s.browser, `${s.server.url}${query}`);
    assert.match(await page.$eval('#status', (e) => e.textContent), says, query);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.animPage.run), null, `${query}: nothing ran`);
    assert.deepEqual(page.errors, [], query);
    await page.close();
  }
});
