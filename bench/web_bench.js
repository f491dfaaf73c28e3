// web_bench.js -- the browser version's figures, measured side by side in
// one run in Debian's chromium, headless: the frame period against the
// pause, beside how late a bare setTimeout of that pause fires, the CPU of
// the browser's processes while playing and while waiting for a key, the
// time from navigation to the first frame, and what the page transfers
// without the sample sets; and the single page that plays from a file: its
// size and the time from navigation to its first frame.
//
// usage: node bench/web_bench.js   (bench/run sets NODE_PATH and
// ANIM_WEB_DIR; the program plays its own sample set)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { pathToFileURL } = require('node:url');
const h = require('../tests/web/harness.js');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function spread(values) {
  const v = values.slice().sort((a, b) => a - b);
  const n = v.length;
  return { p50: v[Math.floor(n / 2)], p99: v[Math.min(n - 1, Math.floor(n * 0.99))], max: v[n - 1], n };
}

const row = (what, figure, goal = '') => console.log(`${what.padEnd(46)} ${figure.padEnd(34)} ${goal}`);
const ms = (s) => `${s.p50.toFixed(3)} / ${s.p99.toFixed(3)} / ${s.max.toFixed(3)} ms`;

// Every chromium process of the browser by its type, from /proc.
function processes(browserPid) {
  const all = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const type = Number(entry) === browserPid ? 'browser' : (cmdline.match(/--type=([a-z-]+)/) || [])[1];
      if (!type || (Number(entry) !== browserPid && !cmdline.includes('chrom'))) continue;
      // utime and stime, in clock ticks of 10 ms.
      all.push({ pid: Number(entry), type, ticks: Number(fields[11]) + Number(fields[12]), parent: Number(fields[1]) });
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return all.filter((p) => p.pid === browserPid || isChildOf(p, browserPid, all));
}

function isChildOf(p, ancestor, all) {
  for (let at = p; at;) {
    if (at.parent === ancestor) return true;
    at = all.find((q) => q.pid === at.parent);
  }
  return false;
}

// Share of a core each process type used over seconds of wall-clock time.
async function cpuShares(browserPid, seconds) {
  const before = processes(browserPid);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = processes(browserPid);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const shares = {};
  for (const p of after) {
    const was = before.find((q) => q.pid === p.pid);
    const used = (p.ticks - (was ? was.ticks : 0)) / 100;
    shares[p.type] = (shares[p.type] || 0) + used / wall;
  }
  return shares;
}

// Moves the pause from one value to another with the arrow keys, and waits
// until the program asks for it (or, for no pause, has read the keys).
async function setPause(page, from, to) {
  const key = to > from ? 'ArrowUp' : 'ArrowDown';
  for (let i = 0; i < Math.abs(to - from) / 5; ++i) await h.press(page, key);
  if (to === 0) await sleep(500);
  else await h.until(page, (pause) => {
    const waits = window.animPage.run.waits;
    return waits.length > 0 && Math.round(waits[waits.length - 1]) === pause;
  }, to);
}

// The frame period minus the pause over count frames: each frame is drawn
// at the start of its pause, so the draws mark the frames.
async function periods(page, pause, count) {
  const start = (await h.run(page)).shows.length;
  await sleep((pause + 2) * (count + 5));
  const shows = (await h.run(page)).shows.slice(start + 2).map(([t]) => t);
  const errors = [];
  for (let i = 1; i < shows.length && errors.length < count; ++i) errors.push(shows[i] - shows[i - 1] - pause);
  return spread(errors);
}

// How late a bare setTimeout of the pause fires, count times over, in a
// page of its own beside the program's: what this browser on this machine
// gives any page's pauses at that moment.
async function bareTimeouts(page, pause, count) {
  return spread(await page.evaluate((pause, count) => new Promise((resolve) => {
    const late = [];
    let deadline = performance.now() + pause;
    const step = () => {
      late.push(performance.now() - deadline);
      if (late.length === count) return resolve(late);
      deadline = performance.now() + pause;
      setTimeout(step, pause);
    };
    setTimeout(step, pause);
  }), pause, count));
}

async function main() {
  const server = await h.serve([['/', h.webDir]]);
  const browser = await h.launch();
  const browserPid = browser.process().pid;
  const [page] = await browser.pages();
  await page.setViewport({ width: 1280, height: 1000 });
  // The page's clock counts in steps of 0.1 ms, as browsers keep it.
  console.log(`${'browser (headless chromium)'.padEnd(46)} ${'p50 / p99 / max'.padEnd(34)} goal`);

  // The page alone: everything the browser fetches without a program.
  server.transferred.clear();
  await page.goto(server.url, { waitUntil: 'networkidle0' });
  const files = [...server.transferred.entries()].filter(([name]) => !name.startsWith('/samples/'));
  const total = files.reduce((sum, [, bytes]) => sum + bytes, 0);
  const shots = files.filter(([name]) => name.startsWith('/screenshots/')).reduce((sum, [, bytes]) => sum + bytes, 0);
  const gzipped = files.reduce((sum, [name]) => {
    const file = path.join(h.webDir, name === '/' ? 'index.html' : name);
    return sum + zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }, 0);
  row('page without sample sets, transferred', `${(total / 1024).toFixed(1)} KB in ${files.length} files`, '<= 110 KB');
  row('  of it wasm + JS + HTML + CSS', `${((total - shots) / 1024).toFixed(1)} KB`, '');
  for (const name of ['/anim.wasm', '/anim.js', '/page.js', '/', '/style.css']) {
    const entry = files.find(([n]) => n === name);
    if (entry) row(`    ${name === '/' ? '/index.html' : name}`, `${(entry[1] / 1024).toFixed(1)} KB`, '');
  }
  row('  the menu\'s screenshots', `${(shots / 1024).toFixed(1)} KB`, '');
  // The import, which the page fetches only when images first come.
  const later = ['import.js', 'import-module.js', 'import.wasm'].map((name) => fs.statSync(path.join(h.webDir, name)).size);
  row('  the import, fetched at the first images', `${(later.reduce((a, b) => a + b, 0) / 1024).toFixed(1)} KB`, '');
  row('  all of it gzipped (a compressing server)', `${(gzipped / 1024).toFixed(1)} KB`, '');

  // Navigation to the first frame of anim1 on its samples, afresh each time.
  const firsts = [];
  for (let i = 0; i < 10; ++i) {
    await page.goto('about:blank');
    await page.goto(`${server.url}?program=anim1`, { waitUntil: 'load' });
    firsts.push(await h.until(page, () => window.animPage.run && window.animPage.run.firstFrameAt));
  }
  row('navigation to first frame (10 loads)', ms(spread(firsts)), '< 100 ms');

  // The single page, everything inside it, opened from its file.
  const offline = path.join(h.webDir, 'anim-offline.html');
  row('single offline page with the four sample sets', `${(fs.statSync(offline).size / 1024).toFixed(1)} KB`, '<= 400 KB');
  const offlineFirsts = [];
  for (let i = 0; i < 10; ++i) {
    await page.goto('about:blank');
    await page.goto(`${pathToFileURL(offline).href}?program=anim1`, { waitUntil: 'load' });
    offlineFirsts.push(await h.until(page, () => window.animPage.run && window.animPage.run.firstFrameAt));
  }
  row('  navigation to its first frame, from the file', ms(spread(offlineFirsts)), '< 100 ms');

  // The show: anim1 on its samples, the pause set with the arrow keys.
  await page.goto(`${server.url}?program=anim1`, { waitUntil: 'load' });
  await h.until(page, () => window.animPage.run && window.animPage.run.frames > 10);
  let pause = 20;  // anim1's first pause
  await setPause(page, pause, 0);
  pause = 0;
  const p0 = await page.evaluate(() => [performance.now(), window.animPage.presents(), window.animPage.run.shows.length]);
  await sleep(3000);
  const p1 = await page.evaluate(() => [performance.now(), window.animPage.presents(), window.animPage.run.shows.length]);
  const framePeriod = (p1[0] - p0[0]) / (p1[1] - p0[1]);
  row('frame period, pause 0 ms (mean)', `${framePeriod.toFixed(3)} ms: ${Math.round(1000 / framePeriod)} frames/s`, '');
  row('  pictures drawn at pause 0 ms (at most 120 /s)', `${Math.round((p1[2] - p0[2]) / ((p1[0] - p0[0]) / 1000))} /s`);
  const cpu = {};
  for (const [next, count] of [[5, 400], [20, 250], [40, 125]]) {
    await setPause(page, pause, next);
    pause = next;
    // A page beside it for the bare timeouts, closed before the CPU is
    // counted.
    const beside = await browser.newPage();
    const [show, bare] = await Promise.all([periods(page, pause, count), bareTimeouts(beside, pause, count)]);
    row(`frame period - pause, pause ${pause} ms`, ms(show),
      `p50 <= ${(bare.p50 + 0.5).toFixed(1)}, p99 <= ${(bare.p99 + 2).toFixed(1)} (bare + 0.5, + 2)`);
    await beside.close();
    row('  a bare setTimeout beside it: late', ms(bare));
    if (pause === 20 || pause === 40) cpu[pause] = await cpuShares(browserPid, 10);
  }
  const share = (s, type) => `${((s[type] || 0) * 100).toFixed(2)} %`;
  for (const pause of [20, 40]) {
    row(`renderer CPU while playing, pause ${pause} ms`, `${share(cpu[pause], 'renderer')} of a core`,
      pause === 20 ? '<= 7 %' : '');
    row('  GPU process / browser process', `${share(cpu[pause], 'gpu-process')} / ${share(cpu[pause], 'browser')}`, '');
  }

  // The closing wait: the text screen with its blinking cursor.
  await h.press(page, 'Escape');
  await h.until(page, () => window.animPage.run.text.trim() !== '');
  await sleep(500);
  const waiting = await cpuShares(browserPid, 5);
  row('renderer CPU while waiting for a key (text)', `${share(waiting, 'renderer')} of a core`, '');

  await browser.close();
  await server.close();
}

main().catch((error) => {
  console.error(`web_bench: ${error.stack || error}`);
  process.exit(1);
});
