// The page in headless Chromium: no console error on load; the canvas's pixels
// at every title step and on the end screen equal tests/golden/*.png, with the
// code typed as key events of a US, a French and a Russian layout; the timer's
// rate in the page; the lines of missing files; the face's characters; 2 by 2
// blocks at a device pixel ratio of 2 and the scale at other viewports and
// ratios, the whole canvas in view in a small window and on a phone, upright
// and turned, and fitted again at a new ratio alone; the code typed as an
// on-screen keyboard types it; keys held through a focus loss; the run's end
// when the page goes away.
//
//   node tests/web/web_test.mjs PAGE_FOLDER GOLDEN_FOLDER OUT_FOLDER
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, readPng, serve, waitForFrame as waitForPicture } from './page_lib.mjs';

const [pageFolder, goldenFolder, outFolder] = process.argv.slice(2);
fs.mkdirSync(outFolder, { recursive: true });

let failed = 0;
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passed; else ++failed;
}

const { browser, close } = await launch();

// A page of the game on server, with what it writes to the console.
async function open(server, viewport = { width: 1200, height: 800, deviceScaleFactor: 1 }) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (message) => log.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => log.push({ type: 'error', text: String(error) }));
  await page.setViewport(viewport);
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return { page, log };
}

// Waits until the canvas shows the golden frame named; what it showed when it
// does not is written to the output folder.
async function waitForFrame(page, name, timeoutMs = 5000) {
  const result = await waitForPicture(page, readPng(path.join(goldenFolder, `${name}.png`)), timeoutMs);
  if (result.differing > 0) {
    result.file = path.join(outFolder, `${name}.rgba`);
    fs.writeFileSync(result.file, Buffer.from(result.shown, 'base64'));
  }
  return result;
}

// A key down through the browser's input, as a keyboard of that layout sends
// it, and its release.
async function keyEvent(page, type, key, code) {
  const session = await page.createCDPSession();
  const text = type === 'keyDown' && key.length === 1 ? key : '';
  await session.send('Input.dispatchKeyEvent', { type, key, code, text, unmodifiedText: text });
  await session.detach();
}

// Holds the key until the canvas shows the frame named, as a player's press
// lasts ticks, then releases it; a look at the frame with the key still down.
async function pressUntil(page, key, code, frame, timeoutMs) {
  await keyEvent(page, 'keyDown', key, code);
  const shown = await waitForFrame(page, frame, timeoutMs);
  await keyEvent(page, 'keyUp', key, code);
  return shown;
}

const layouts = {
  us: [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'KeyM'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']],
  // AZERTY: M is the key right of L; the key at the us M gives a comma.
  french: [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'Semicolon'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']],
  russian: [['е', 'KeyT'], ['щ', 'KeyO'], ['ь', 'KeyM'], ['и', 'KeyB'], ['д', 'KeyL'], ['щ', 'KeyO']],
};
// Keys that are no next letter of the code on that layout, pressed before each one.
const strays = {
  us: [['x', 'KeyX']],
  french: [[',', 'KeyM'], ['a', 'KeyQ']],
  russian: [['х', 'BracketLeft']],
};

const pageServer = await serve(path.resolve(pageFolder));
const flushedSteps = [];
let measuredStart = null;
for (const [layout, keys] of Object.entries(layouts)) {
  const { page, log } = await open(pageServer);
  const first = await waitForFrame(page, 'step0', 15000);
  check(first.differing === 0, `${layout}: step0 ${first.differing ? `differs in ${first.differing} pixels (${first.file})` : 'as the golden frame'}`);
  if (layout === 'us') measuredStart = { first };
  for (let step = 0; step < keys.length; ++step) {
    for (const [key, code] of strays[layout]) {
      await keyEvent(page, 'keyDown', key, code);
      await new Promise((resolve) => setTimeout(resolve, 100));
      await keyEvent(page, 'keyUp', key, code);
    }
    const stayed = await waitForFrame(page, `step${step}`, 300);
    check(stayed.differing === 0, `${layout}: ${strays[layout].map(([k, c]) => `${k} (${c})`).join(', ')} held leaves step${step}${stayed.differing ? `; ${stayed.differing} pixels differ` : ''}`);
    const flushedBefore = await page.evaluate(() => Module.kestravonFlushed());
    const frame = await pressUntil(page, ...keys[step], `step${step + 1}`);
    if (layout === 'us') flushedSteps.push(await page.evaluate(() => Module.kestravonFlushed()) - flushedBefore);
    check(frame.differing === 0, `${layout}: ${keys[step][0]} (${keys[step][1]}) gives step${step + 1}${frame.differing ? `; ${frame.differing} pixels differ (${frame.file})` : ''}`);
  }
  const end = await pressUntil(page, ' ', 'Space', 'end');
  if (layout === 'us') {
    const most = Math.max(...flushedSteps);
    check(most > 0 && most < 1035 * 615 / 4,
      `each step sends the canvas its changed box only: at most ${most} pixels a step, of ${1035 * 615}`);
  }
  check(end.differing === 0, `${layout}: SPACE gives the end screen${end.differing ? `; ${end.differing} pixels differ (${end.file})` : ''}`);
  const errors = log.filter((entry) => entry.type === 'error');
  check(errors.length === 0, `${layout}: no error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);
  if (layout === 'us') {
    const held = await page.evaluate(async () => {
      const before = Module.kestravonTimeouts();
      const from = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 5000));
      return { ticks: Module.kestravonTimeouts() - before, seconds: (performance.now() - from) / 1000 };
    });
    const rate = held.ticks / held.seconds;
    check(rate >= 98 && rate <= 102, `the page's timer ticks ${rate.toFixed(1)} times a second over ${held.seconds.toFixed(1)} s (100 +- 2)`);
    const exit = await page.evaluate(async () => {
      window.dispatchEvent(new PageTransitionEvent('pagehide'));
      for (let i = 0; i < 100 && Module.exitCode === undefined; ++i) await new Promise((r) => setTimeout(r, 10));
      return Module.exitCode;
    });
    check(exit === 0, `the page going away ends the run with exit code 0 (got ${exit})`);
    const after = log.filter((entry) => entry.type === 'error');
    check(after.length === 0, `no error on the console as the run ends${after.length ? `: ${after.map((e) => e.text).join(' | ')}` : ''}`);
  }
  await page.close();
}
if (measuredStart.first.at) {
  console.log(`measured: the first title frame ${Math.round(measuredStart.first.at)} ms after the navigation began`);
}

// Files the page lacks: the desktop's line for each, on the console and on the page.
const picture = (name) => `kestravon: cannot load the picture "${name}" from the folder /: `;
const missingFiles = [
  [['tri.bmp.gz'], [picture('tri.bmp')]],
  [['NotoSansCJKjp-Bold.otf.gz'], ['kestravon: no installed font can draw the texts asked for in ']],
  [['tri.bmp.gz', 'background.bmp.gz'], [picture('tri.bmp'), picture('background.bmp')]],
  [['kestravon.wasm.gz'], ['kestravon: the server has no kestravon.wasm.gz, a part of this page']],
];
for (const [names, wants] of missingFiles) {
  const server = await serve(path.resolve(pageFolder), names);
  const { page, log } = await open(server);
  await page.waitForFunction((wants) => {
    const lines = document.getElementById('notices').textContent.split('\n');
    return wants.every((want) => lines.some((line) => line.startsWith(want)));
  }, { timeout: 15000 }, wants).catch(() => {});
  const lines = await page.evaluate(() => document.getElementById('notices').textContent.trim().split('\n'));
  const without = names.join(' and ');
  check(lines.length === wants.length && wants.every((want, i) => lines[i].startsWith(want)),
    `without ${without}, ${wants.length === 1 ? 'its line' : 'their lines'} on the page: ${lines.map((line) => `"${line}"`).join(', ')}`);
  check(wants.every((want) => log.some((entry) => entry.text.startsWith(want))),
    `without ${without}, the same ${wants.length === 1 ? 'line' : 'lines'} on the console`);
  await page.close();
  server.close();
}

// On a slow link, the loading screen from the first paint: the game's name
// and a bar of the bytes fetched, gone once the program runs. A server of its
// own, whose origin has no service worker yet.
{
  const server = await serve(path.resolve(pageFolder));
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'domcontentloaded' });
  const loading = () => page.evaluate(() => ({
    shown: !document.getElementById('loading').hidden && document.getElementById('screen').hidden,
    name: document.querySelector('#loading h1').textContent,
    progress: document.getElementById('progress').value,
  }));
  const first = await loading();
  let midway = first;
  for (let i = 0; i < 100 && midway.shown && !(midway.progress > 0.2); ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    midway = await loading();
  }
  const frame = await waitForFrame(page, 'step0', 60000);
  const after = await loading();
  check(first.shown && first.name === 'KESTRAVON' && midway.shown && midway.progress > 0.2 && midway.progress < 1 &&
    frame.differing === 0 && !after.shown && await page.evaluate(() => document.getElementById('loading').hidden),
    `at 1.6 Mbit/s the page first shows "${first.name}" and its bar, ${(midway.progress * 100).toFixed(0)} % on the way, ` +
    `then the title frame${frame.differing ? ` (${frame.differing} pixels differ)` : ''}`);
  await cdp.detach();
  await page.close();
  server.close();
}

// A page opened once plays again with no network, from what its service
// worker keeps; a new version published plays from the second load after.
{
  const copy = fs.mkdtempSync(path.join(path.resolve(pageFolder), '..', 'offline-'));
  fs.cpSync(path.resolve(pageFolder), copy, { recursive: true });
  const unanswered = new Set();
  const server = await serve(copy, [], '127.0.0.1', unanswered);
  const { page, log } = await open(server);
  await waitForFrame(page, 'step0', 15000);
  const kept = () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    return { version: /const version = '([0-9a-f]+)'/.exec(await (await fetch('sw.js', { cache: 'no-store' })).text())?.[1],
      caches: await caches.keys(), active: !!registration.active };
  });
  const first = await kept();
  for (const name of fs.readdirSync(copy, { recursive: true })) unanswered.add(name.replaceAll(path.sep, '/'));
  unanswered.add('');
  await page.reload();
  const offline = await waitForFrame(page, 'step0', 15000);
  const played = await pressUntil(page, 't', 'KeyT', 'step1');
  check(first.active && first.caches.length === 1 && offline.differing === 0 && played.differing === 0,
    `with no network, a page opened once plays again (${first.caches.length} store kept: step0${offline.differing ? ` differs in ${offline.differing} pixels` : ''}, t gives step1${played.differing ? ` but ${played.differing} pixels differ` : ''})`);

  unanswered.clear();
  const indexFile = path.join(copy, 'index.html');
  fs.writeFileSync(indexFile, fs.readFileSync(indexFile, 'utf8').replace('<title>', '<meta name="published" content="second">\n<title>'));
  const workerFile = path.join(copy, 'sw.js');
  fs.writeFileSync(workerFile, fs.readFileSync(workerFile, 'utf8').replace(/const version = '[0-9a-f]+'/, "const version = 'second'"));
  const published = () => page.evaluate(() => document.querySelector('meta[name=published]') !== null);
  const shownBy = [];
  for (let load = 1; load <= 2; ++load) {
    await page.reload();
    await waitForFrame(page, 'step0', 15000);
    shownBy.push(await published());
    // The new worker installs and takes over while this load plays, which
    // leaves its store alone.
    await page.evaluate(async () => {
      const done = (names) => names.length === 1 && names[0].endsWith(' second');
      for (let i = 0; i < 200 && !done(await caches.keys()); ++i) await new Promise((r) => setTimeout(r, 50));
    });
  }
  const stores = await page.evaluate(() => caches.keys());
  check(shownBy[1] && stores.length === 1 && stores[0].endsWith(' second'),
    `a new version plays from the second load after it is published (loads 1 and 2: ${shownBy.map((p) => p ? 'new' : 'old').join(', ')}), its store alone kept`);
  const errors = log.filter((entry) => entry.type === 'error' && !entry.text.includes('Failed to load resource'));
  check(errors.length === 0, `offline and updated: no error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);
  await page.close();
  server.close();
  fs.rmSync(copy, { recursive: true, force: true });
}

// A file that gets no answer is named on the page; trying again plays.
{
  const unanswered = new Set(['background.bmp.gz']);
  const server = await serve(path.resolve(pageFolder), [], '127.0.0.1', unanswered);
  const { page, log } = await open(server);
  await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 15000 }).catch(() => {});
  const shown = await page.evaluate(() => document.getElementById('problem').hidden ? '' : document.getElementById('problem').textContent);
  unanswered.clear();
  if (shown) await page.click('#problem button');
  const frame = await waitForFrame(page, 'step0', 15000);
  const notices = await page.evaluate(() => document.getElementById('notices').textContent);
  check(shown.startsWith('No answer from the server for background.bmp.') && frame.differing === 0 && notices === '',
    `no answer for background.bmp.gz: "${shown}", and after Try again the title frame${frame.differing ? ` differs in ${frame.differing} pixels` : ''}`);
  const errors = log.filter((entry) => entry.type === 'error' && !entry.text.includes('Failed to load resource'));
  check(errors.length === 0, `no answer: no other error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);
  await page.close();
  server.close();
}

// At a device pixel ratio of 2, each game pixel is a 2 by 2 block of the screen.
{
  const { page } = await open(pageServer, { width: 1200, height: 800, deviceScaleFactor: 2 });
  const first = await waitForFrame(page, 'step0', 15000);
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const shot = path.join(outFolder, 'dpr2.png');
  await page.screenshot({ path: shot });
  const screen = readPng(shot);
  const golden = readPng(path.join(goldenFolder, 'step0.png'));
  // The screen pixels that differ from 2 by 2 blocks of the frame, with the
  // canvas's top-left corner at (left, top).
  function wrongAt(left, top) {
    let wrong = 0;
    for (let y = 0; y < golden.height; ++y) {
      for (let x = 0; x < golden.width; ++x) {
        const g = (y * golden.width + x) * 4;
        for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
          const s = ((top + 2 * y + dy) * screen.width + left + 2 * x + dx) * 4;
          if (screen.rgba[s] !== golden.rgba[g] || screen.rgba[s + 1] !== golden.rgba[g + 1] ||
              screen.rgba[s + 2] !== golden.rgba[g + 2]) ++wrong;
        }
      }
    }
    return wrong;
  }
  // The corner where the layout box puts it, or a device pixel on, as the
  // compositor may snap it.
  let wrong = Infinity;
  for (const dy of [0, 1, -1]) {
    for (const dx of [0, 1, -1]) wrong = Math.min(wrong, wrongAt(Math.round(box.x * 2) + dx, Math.round(box.y * 2) + dy));
  }
  check(first.differing === 0 && box.width === 1035 && box.height === 615 && wrong === 0,
    `at device pixel ratio 2 the canvas is 1035 by 615 CSS pixels (${box.width} by ${box.height}) and each pixel a 2 by 2 block (${wrong} screen pixels differ)`);
  await page.close();
}

// The scale at each viewport and device pixel ratio: the ratio rounded, halves
// up, made smaller while the canvas would not fit in the viewport; and again
// when the viewport is resized.
{
  const { page } = await open(pageServer);
  const cssWidth = () => page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
  const cases = [
    // CSS pixels of the viewport, device pixels per CSS pixel, the canvas's CSS width
    [1200, 800, 1, 1035],
    [1600, 1000, 1.5, 1380],
    [1200, 800, 1.5, 690],
    [1200, 800, 1.25, 828],
    [1200, 800, 2, 1035],
    [600, 400, 1, 600],
    // An 800 by 500 window's page area: scaled down, to its height.
    [800, 413, 1, 695.05],
    [1000, 600, 3, 690],
    [1200, 800, 3, 1035],
  ];
  for (const [width, height, ratio, want] of cases) {
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.reload();
    await waitForFrame(page, 'step0', 15000);
    const shown = await cssWidth();
    const inView = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.01 && r.bottom <= innerHeight + 0.01;
    });
    check(Math.abs(shown - want) < 0.01 && inView, `viewport ${width} by ${height} at ratio ${ratio}: the canvas ${shown} CSS pixels wide (${want})${inView ? ', all in view' : ', partly out of view'}`);
  }
  await page.setViewport({ width: 900, height: 600, deviceScaleFactor: 3 });
  await page.waitForFunction(() => Math.abs(document.getElementById('screen').getBoundingClientRect().width - 690) < 0.01,
    { timeout: 2000 }).catch(() => {});
  const resized = await cssWidth();
  check(Math.abs(resized - 690) < 0.01, `resized to 900 by 600 at ratio 3: the canvas ${resized} CSS pixels wide (690)`);
  await page.close();
}

// The code points an OpenType face maps to glyphs: its cmap's Unicode
// subtables of format 4 or 12.
function characterMap(face) {
  const mapped = new Set();
  const tables = face.readUInt16BE(4);
  let cmap = -1;
  for (let i = 0; i < tables; ++i) {
    if (face.toString('latin1', 12 + 16 * i, 16 + 16 * i) === 'cmap') cmap = face.readUInt32BE(20 + 16 * i);
  }
  for (let i = 0, count = face.readUInt16BE(cmap + 2); i < count; ++i) {
    const record = cmap + 4 + 8 * i;
    const platform = face.readUInt16BE(record);
    if (platform !== 0 && platform !== 3) continue;
    const at = cmap + face.readUInt32BE(record + 4);
    const format = face.readUInt16BE(at);
    if (format === 4) {
      const segments = face.readUInt16BE(at + 6) / 2;
      const ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
      for (let s = 0; s < segments; ++s) {
        const end = face.readUInt16BE(ends + 2 * s), start = face.readUInt16BE(starts + 2 * s);
        const delta = face.readUInt16BE(deltas + 2 * s), offset = face.readUInt16BE(offsets + 2 * s);
        for (let c = start; c <= end && c !== 0xFFFF; ++c) {
          let glyph = offset === 0 ? (c + delta) & 0xFFFF
            : face.readUInt16BE(offsets + 2 * s + offset + 2 * (c - start));
          if (offset !== 0 && glyph !== 0) glyph = (glyph + delta) & 0xFFFF;
          if (glyph !== 0) mapped.add(c);
        }
      }
    } else if (format === 12) {
      for (let g = 0, groups = face.readUInt32BE(at + 12); g < groups; ++g) {
        const group = at + 16 + 12 * g;
        for (let c = face.readUInt32BE(group), end = face.readUInt32BE(group + 4); c <= end; ++c) mapped.add(c);
      }
    }
  }
  return mapped;
}

// The page's face has each character of the list it is cut to, which
// tests/game/page_face_test.cpp holds every character the game draws in.
{
  const listFile = new URL('../../platform/backend/web/page_characters.txt', import.meta.url);
  const listed = [...new Set(fs.readFileSync(listFile, 'utf8'))];
  const mapped = characterMap(zlib.gunzipSync(fs.readFileSync(path.join(pageFolder, 'NotoSansCJKjp-Bold.otf.gz'))));
  const lacking = listed.filter((character) => !mapped.has(character.codePointAt(0)));
  check(listed.length > 60 && lacking.length === 0,
    `the page's face maps each of the ${listed.length} characters it is cut to${lacking.length ? `, but not "${lacking.join('')}"` : ''}`);
}

// A new device pixel ratio without a resize, as on a move to another screen,
// fits the canvas again, each time. Headless Chromium sends no media query
// event for it, so a stand-in matchMedia answers the page's (resolution: Ndppx)
// queries for the ratio it stands for, and tells their listeners when one
// stops or starts matching as that ratio changes.
{
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    let ratio = 1;
    const lists = [];
    const real = window.matchMedia.bind(window);
    Object.defineProperty(window, 'devicePixelRatio', { get: () => ratio });
    window.matchMedia = (query) => {
      const resolution = /^\(resolution: ([0-9.]+)dppx\)$/.exec(query);
      if (!resolution) return real(query);
      const list = new EventTarget();
      list.media = query;
      Object.defineProperty(list, 'matches', { get: () => ratio === Number(resolution[1]) });
      lists.push(list);
      return list;
    };
    window.moveToRatio = (next) => {
      const before = lists.map((list) => list.matches);
      ratio = next;
      lists.forEach((list, i) => { if (list.matches !== before[i]) list.dispatchEvent(new Event('change')); });
    };
  });
  await page.goto(`http://127.0.0.1:${pageServer.address().port}/`);
  await waitForFrame(page, 'step0', 15000);
  const moves = [[1.5, 690], [1.25, 828], [2, 1035]];
  const widths = [];
  for (const [ratio, want] of moves) {
    await page.evaluate((ratio) => window.moveToRatio(ratio), ratio);
    await page.waitForFunction((want) => Math.abs(document.getElementById('screen').getBoundingClientRect().width - want) < 0.01,
      { timeout: 1000 }, want).catch(() => {});
    widths.push(await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width));
  }
  check(moves.every(([, want], i) => Math.abs(widths[i] - want) < 0.01),
    `a new device pixel ratio alone fits the canvas again: ${moves.map(([ratio, want], i) => `at ${ratio} ${widths[i]} CSS pixels wide (${want})`).join(', ')}`);
  await page.close();
}

// A phone, upright and turned: the whole canvas in view, at one device pixel
// per game pixel; no scrolling; the fullscreen control.
const portrait = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const landscape = { ...portrait, width: 915, height: 412, isLandscape: true };
async function placed(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const scroller = document.scrollingElement;
    return {
      width: r.width, height: r.height,
      inView: r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.01 && r.bottom <= innerHeight + 0.01,
      layout: [innerWidth, innerHeight],
      scrolls: scroller.scrollWidth > scroller.clientWidth || scroller.scrollHeight > scroller.clientHeight,
      fullscreenControl: !document.getElementById('fullscreen').hidden,
    };
  });
}
{
  for (const [name, viewport, turned] of [['portrait', portrait, landscape], ['landscape', landscape, portrait]]) {
    const { page, log } = await open(pageServer, viewport);
    const first = await waitForFrame(page, 'step0', 15000);
    for (const [shape, at] of [[name, viewport], [`${name} turned`, turned]]) {
      if (at !== viewport) {
        await page.setViewport(at);
        await new Promise((resolve) => setTimeout(resolve, 300));
      }
      const p = await placed(page);
      check(first.differing === 0 && p.inView && Math.abs(p.width - 394.29) < 0.01 && !p.scrolls &&
        p.layout[0] === at.width && p.layout[1] === at.height && p.fullscreenControl,
        `phone ${shape}: the canvas ${p.width.toFixed(2)} by ${p.height.toFixed(2)} CSS pixels (394.29 by 234.29)` +
        `${p.inView ? ', all in view' : ', partly out of view'} of a layout viewport ${p.layout.join(' by ')}` +
        `${p.scrolls ? ', scrolling' : ''}${p.fullscreenControl ? '' : ', no fullscreen control'}`);
    }
    if (name === 'landscape') {
      // The control goes once the page is fullscreen, and the canvas is fitted
      // again to the screen's size.
      await page.tap('#fullscreen');
      await page.waitForFunction(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return document.fullscreenElement === document.documentElement && document.getElementById('fullscreen').hidden &&
          r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.01 && r.bottom <= innerHeight + 0.01;
      }, { timeout: 3000 }).catch(() => {});
      const full = await page.evaluate(() => document.fullscreenElement === document.documentElement);
      const p = await placed(page);
      check(full && !p.fullscreenControl && p.inView,
        `phone: a tap on the control takes the page fullscreen${full ? '' : ' (it did not)'}, ` +
        `the control ${p.fullscreenControl ? 'still shown' : 'hidden'}, the canvas ${p.inView ? 'in view' : 'partly out of view'}`);
    }
    const errors = log.filter((entry) => entry.type === 'error');
    check(errors.length === 0, `phone ${name}: no error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);
    await page.close();
  }
  const { page } = await open(pageServer);
  await waitForFrame(page, 'step0', 15000);
  const p = await placed(page);
  check(!p.fullscreenControl, 'no fullscreen control on a desktop');
  await page.close();
}

// The code typed as on-screen keyboards type it, on a phone: a tap on the game
// focuses the text field, then each commit reaches the next frame, and the
// field stays empty.
const session = async (page, method, params) => {
  const cdp = await page.createCDPSession();
  await cdp.send(method, params);
  await cdp.detach();
};
const unidentified = { key: 'Unidentified', code: '', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 };
const typings = {
  'one letter a commit': (text) => [['Input.insertText', { text }]],
  'a composition and its commit': (text) => [
    ['Input.imeSetComposition', { text, selectionStart: 1, selectionEnd: 1 }],
    ['Input.insertText', { text }],
  ],
  'keydown 229 and a commit': (text) => [
    ['Input.dispatchKeyEvent', { type: 'rawKeyDown', ...unidentified }],
    ['Input.insertText', { text }],
    ['Input.dispatchKeyEvent', { type: 'keyUp', ...unidentified }],
  ],
};
{
  for (const [typing, commits] of Object.entries(typings)) {
    const { page, log } = await open(pageServer, portrait);
    await waitForFrame(page, 'step0', 15000);
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    await page.touchscreen.tap(box.x, box.y);
    const focus = await page.evaluate(() => ({
      focused: document.activeElement.id, label: document.activeElement.getAttribute('aria-label'), title: document.title,
    }));
    check(focus.focused === 'keys' && focus.label === focus.title && focus.title !== '',
      `${typing}: a tap on the game focuses the text field labelled "${focus.label}" (${focus.focused || 'nothing'} focused)`);
    const frames = ['step1', 'step2', 'step3', 'step4', 'step5', 'step6', 'end'];
    let reached = 'step0';
    for (const [i, character] of [...'tomblo '].entries()) {
      for (const [method, params] of commits(character)) await session(page, method, params);
      const frame = await waitForFrame(page, frames[i], 3000);
      if (frame.differing !== 0) break;
      reached = frames[i];
    }
    const state = await page.evaluate(() => ({ value: document.getElementById('keys').value, pressed: Module.kestravonPressed() }));
    check(reached === 'end' && state.value === '' && state.pressed === 7,
      `${typing}: "tomblo " reaches ${reached} pixel for pixel (end), ${state.pressed} key downs (7), the field holds "${state.value}"`);
    const errors = log.filter((entry) => entry.type === 'error');
    check(errors.length === 0, `${typing}: no error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);
    await page.close();
  }

  // Several letters in one commit, then a space; stray characters between.
  const { page } = await open(pageServer, portrait);
  await waitForFrame(page, 'step0', 15000);
  await page.focus('#keys');
  await session(page, 'Input.insertText', { text: 'tOm1b-lo' });
  const code = await waitForFrame(page, 'step6', 3000);
  await session(page, 'Input.insertText', { text: ' ' });
  const end = await waitForFrame(page, 'end', 3000);
  check(code.differing === 0 && end.differing === 0,
    `"tOm1b-lo" in one commit gives step6${code.differing ? ` (${code.differing} pixels differ)` : ''}, then a space the end screen${end.differing ? ` (${end.differing} pixels differ)` : ''}`);
  await page.close();
}

// A key the page takes that also types into the field counts once, whether
// the program saw it down or it came and went at once, as on-screen keyboards
// that send key events send it.
{
  const { page } = await open(pageServer);
  await waitForFrame(page, 'step0', 15000);
  await page.focus('#keys');
  const held = await pressUntil(page, 't', 'KeyT', 'step1');
  await new Promise((resolve) => setTimeout(resolve, 200));
  const afterHeld = await page.evaluate(() => ({ pressed: Module.kestravonPressed(), value: document.getElementById('keys').value }));
  check(held.differing === 0 && afterHeld.pressed === 1 && afterHeld.value === '',
    `a key held in the field gives step1 and counts once (${afterHeld.pressed} key downs), the field holds "${afterHeld.value}"`);
  await page.evaluate(() => {
    const field = document.getElementById('keys');
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'o', code: 'KeyO', keyCode: 79, bubbles: true }));
    field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'o', bubbles: true }));
    field.dispatchEvent(new KeyboardEvent('keyup', { key: 'o', code: 'KeyO', keyCode: 79, bubbles: true }));
  });
  // The program may read the key down before the key up comes, as the key
  // down wakes it: then the text is dropped, else it is pressed in its place.
  const tapped = await waitForFrame(page, 'step2', 3000);
  check(tapped.differing === 0,
    `a key down, its text and its key up in one task give step2${tapped.differing ? ` (${tapped.differing} pixels differ)` : ''}`);
  await page.close();
}

// The focus leaving the page, whose key ups then go elsewhere: the blur (what
// the browser sends the window as it loses the focus) lets go of the keys held
// on both paths. O, held from step 1 through a blur, counts again at its next
// press after M B L: pressed as a key, or committed as text after a key down
// in the field whose own text had not come when the focus left again.
const blur = (page) => page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
const nextO = {
  'pressed as a key': async (page) => keyEvent(page, 'keyDown', 'o', 'KeyO'),
  'committed as text': async (page) => {
    await page.focus('#keys');
    await page.evaluate(() => document.getElementById('keys').dispatchEvent(
      new KeyboardEvent('keydown', { key: 'x', code: 'KeyX', keyCode: 88, bubbles: true })));
    await blur(page);
    await session(page, 'Input.insertText', { text: 'o' });
  },
};
for (const [how, pressO] of Object.entries(nextO)) {
  const { page } = await open(pageServer);
  await waitForFrame(page, 'step0', 15000);
  await pressUntil(page, 't', 'KeyT', 'step1');
  await keyEvent(page, 'keyDown', 'o', 'KeyO');
  let reached = 'step1';
  if ((await waitForFrame(page, 'step2', 3000)).differing === 0) {
    reached = 'step2';
    await blur(page);
    for (const [key, code, frame] of [['m', 'KeyM', 'step3'], ['b', 'KeyB', 'step4'], ['l', 'KeyL', 'step5']]) {
      if ((await pressUntil(page, key, code, frame, 3000)).differing !== 0) break;
      reached = frame;
    }
  }
  if (reached === 'step5') {
    await pressO(page);
    if ((await waitForFrame(page, 'step6', 3000)).differing === 0) reached = 'step6';
  }
  check(reached === 'step6', `O held through a blur, then M B L and O ${how}: ${reached} (step6)`);
  await page.close();
}

pageServer.close();
await close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
