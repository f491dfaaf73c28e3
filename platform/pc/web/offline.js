// offline.js -- makes the single page that plays without a server: the
// page's HTML with its style, its icon, the menu's screenshots and its
// scripts inside it (the import's too, which the served page fetches only
// when it is first needed), and the two modules and the four sample sets compressed
// (gzip, which the browser's DecompressionStream undoes) and in base64, for
// page.js to find in window.animOffline.  Opened from a file, by a
// double-click, it fetches nothing.
//
// usage: node offline.js PAGE_DIR SAMPLES_DIR OUT.html
//   PAGE_DIR     the built page (index.html, style.css, anim.js, page.js,
//                anim.wasm, import.js, import-module.js, import.wasm,
//                favicon.png, screenshots/)
//   SAMPLES_DIR  the sample sets, one folder animN/ of *.img each
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

function fail(message) {
  console.error(`offline.js: ${message}`);
  process.exit(1);
}

if (process.argv.length !== 5) fail('usage: node offline.js PAGE_DIR SAMPLES_DIR OUT.html');
const [pageDir, samplesDir, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(pageDir, name));
const packed = (bytes) => zlib.gzipSync(bytes, { level: 9 }).toString('base64');
const dataUrl = (type, bytes) => `data:${type};base64,${bytes.toString('base64')}`;
// A script inside the page must not end the element it is in.
const inline = (script) => script.toString('utf8').replace(/<\/(script)/gi, '<\\/$1');

// Each set's pictures one after the other, in name order, which puts the
// frames of each layer side by side for the compression.
const sets = {};
for (const program of ['anim1', 'anim2', 'anim3', 'anim4']) {
  const folder = path.join(samplesDir, program);
  const names = fs.readdirSync(folder).filter((name) => /\.img$/i.test(name)).sort();
  if (names.length === 0) fail(`no pictures in ${folder}`);
  const pictures = names.map((name) => fs.readFileSync(path.join(folder, name)));
  sets[program] = {
    files: names.map((name, i) => [name, pictures[i].length]),
    data: packed(Buffer.concat(pictures)),
  };
}
const embedded = { wasm: packed(read('anim.wasm')), importWasm: packed(read('import.wasm')), sets };

let html = read('index.html').toString('utf8');
// Each replacement must find its place: a page changed without this
// script would otherwise quietly fetch after all.
function replace(pattern, by) {
  if (!pattern.test(html)) fail(`index.html has no ${pattern}`);
  html = html.replace(pattern, by);
}
replace(/<link rel="preload" href="anim\.wasm"[^>]*>\n?/, '');
replace(/<link rel="icon" type="image\/png" href="favicon\.png">/,
  () => `<link rel="icon" type="image/png" href="${dataUrl('image/png', read('favicon.png'))}">`);
replace(/<link rel="stylesheet" href="style\.css">/, () => `<style>\n${read('style.css')}</style>`);
replace(/src="screenshots\/(anim[1-4])\.png"/g,
  (_, program) => `src="${dataUrl('image/png', read(`screenshots/${program}.png`))}"`);
replace(/<script src="anim\.js"><\/script>/, () => `<script>${inline(read('anim.js'))}</script>`);
replace(/<script src="page\.js"><\/script>/,
  () => `<script>window.animOffline=${JSON.stringify(embedded)};</script>\n` +
    `<script>${inline(read('import-module.js'))}</script>\n<script>${inline(read('import.js'))}</script>\n` +
    `<script>${inline(read('page.js'))}</script>`);
if (/(src|href)="(?!data:|#)[^"]*\.(js|css|png|wasm)"/.test(html)) fail('a file of the page is still named, not held');

// Written beside its place and renamed over it, so that no half page is
// ever there.
fs.writeFileSync(`${out}.part`, html);
fs.renameSync(`${out}.part`, out);
