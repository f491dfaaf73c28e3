// import_bench.js -- what the page's import costs beside pictool's, in one
// run: a GIF of 100,000 one-pixel frames (refused from its records), and a
// GIF whose comment is 200 MB (its records walked, the comment never held),
// each dropped on the page in Debian's chromium, headless: the time from
// the drop to the page's word, and the tab's JavaScript heap after it; and
// pictool's time and largest resident size for the same file.
//
// usage: node bench/import_bench.js PICTOOL   (NODE_PATH and ANIM_WEB_DIR as
// for web_bench.js)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const h = require('../tests/web/harness.js');

const row = (what, figure, goal = '') => console.log(`${what.padEnd(46)} ${figure.padEnd(34)} ${goal}`);

// A GIF of the screen's size put together byte by byte: count pictures of
// one pixel, after a comment of comment bytes.
function rawGif(count, comment) {
  const head = Buffer.from([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 64, 1, 200, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255]);
  const parts = [head];
  if (comment > 0) {
    const block = Buffer.alloc(256, 0x20);
    block[0] = 255;
    parts.push(Buffer.from([0x21, 0xFE]));
    for (let n = 0; n < comment; n += 255) parts.push(block);
    parts.push(Buffer.from([0]));
  }
  const frame = Buffer.from([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0]);
  for (let f = 0; f < count; ++f) parts.push(frame);
  parts.push(Buffer.from([0x3B]));
  return Buffer.concat(parts);
}

async function main() {
  const pictool = process.argv[2];
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'anim-import-bench-'));
  const server = await h.serve([['/bench/', folder], ['/', h.webDir]]);
  const browser = await h.launch();
  try {
    const cases = [
      ['100,000 frames of one pixel', 'many.gif', rawGif(100000, 0), 'message < 1 s, heap < 100 MB'],
      ['a 200 MB comment before 9 frames', 'comment.gif', rawGif(9, 200e6), 'heap < 100 MB'],
    ];
    for (const [what, name, bytes, goal] of cases) {
      fs.writeFileSync(path.join(folder, name), bytes);
      const tool = spawnSync('/usr/bin/time', ['-f', '%e %M', pictool, 'import', 'anim1', name, 'out'],
        { cwd: folder, encoding: 'utf8' });
      const [seconds, kilobytes] = tool.stderr.trim().split('\n').pop().split(' ');
      const page = await h.openPage(browser, server.url);
      const { elapsed, told } = await page.evaluate(async (url, name) => {
        // The file comes as the browser gives a dropped one: from disk, read
        // only as the page asks.
        const blob = await (await fetch(url)).blob();
        const file = new File([blob], name);
        const transfer = new DataTransfer();
        transfer.items.add(file);
        const start = performance.now();
        const target = document.querySelector('footer');
        for (const type of ['dragenter', 'dragover', 'drop'])
          target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
        const shown = () => !document.getElementById('told').hidden ||
          (window.animPage.imported && window.animPage.imported.report);
        while (!shown()) await new Promise((resolve) => setTimeout(resolve, 5));
        return { elapsed: performance.now() - start, told: document.getElementById('told').textContent };
      }, `${server.url}bench/${name}`, name);
      const metrics = await page.metrics();
      row(`${what}: the page's word`, `${(elapsed / 1000).toFixed(3)} s`, goal);
      row('  its words', told.slice(0, 70));
      row('  the tab\'s JavaScript heap after it', `${(metrics.JSHeapUsedSize / 1e6).toFixed(1)} MB`);
      row('  pictool import of the same file', `${seconds} s, ${(Number(kilobytes) / 1024).toFixed(1)} MB resident`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
