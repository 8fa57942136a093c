// The page in headless Chromium: no console error on load; the canvas's pixels
// at every title step and on the end screen equal tests/golden/*.png, with the
// code typed as key events of a US, a French and a Russian layout; the timer's
// rate in the page; a missing picture's line; 2 by 2 blocks at a device pixel
// ratio of 2; the run's end when the page goes away.
//
//   node tests/web/web_test.mjs PAGE_FOLDER GOLDEN_FOLDER OUT_FOLDER
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [pageFolder, goldenFolder, outFolder] = process.argv.slice(2);
fs.mkdirSync(outFolder, { recursive: true });

let failed = 0;
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passed; else ++failed;
}

// An 8-bit RGB or RGBA PNG without interlacing, as RGBA bytes.
function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const parts = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB(A)`);
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      parts.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = value & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = rows[i * channels];
    rgba[i * 4 + 1] = rows[i * channels + 1];
    rgba[i * 4 + 2] = rows[i * channels + 2];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// Serves folder on 127.0.0.1, leaving out the files named in missing.
function serve(folder, missing = []) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, path.normalize(name));
    if (missing.includes(name) || !file.startsWith(folder) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestravon-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium(),
  headless: true,
  userDataDir: profile,
  args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});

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

// Waits until the canvas shows the golden picture named; the differing pixels
// of the last look when it does not within the time.
async function waitForFrame(page, name, timeoutMs = 5000) {
  const golden = readPng(path.join(goldenFolder, `${name}.png`));
  const result = await page.evaluate(async (base64, width, height, timeoutMs) => {
    const want = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    const deadline = performance.now() + timeoutMs;
    let differing = -1, shown = null;
    for (;;) {
      if (canvas.width === width && canvas.height === height && !canvas.hidden) {
        shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
        differing = 0;
        for (let i = 0; i < shown.length; i += 4) {
          if (shown[i] !== want[i] || shown[i + 1] !== want[i + 1] || shown[i + 2] !== want[i + 2]) ++differing;
        }
        if (differing === 0) return { differing: 0, at: performance.now() };
      }
      if (performance.now() > deadline) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    let text = '';
    if (shown) for (let i = 0; i < shown.length; i += 8192) text += String.fromCharCode(...shown.subarray(i, i + 8192));
    return { differing, shown: shown ? btoa(text) : '' };
  }, golden.rgba.toString('base64'), golden.width, golden.height, timeoutMs);
  if (result.differing > 0) {
    const file = path.join(outFolder, `${name}.rgba`);
    fs.writeFileSync(file, Buffer.from(result.shown, 'base64'));
    result.file = file;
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
    const frame = await pressUntil(page, ...keys[step], `step${step + 1}`);
    check(frame.differing === 0, `${layout}: ${keys[step][0]} (${keys[step][1]}) gives step${step + 1}${frame.differing ? `; ${frame.differing} pixels differ (${frame.file})` : ''}`);
  }
  const end = await pressUntil(page, ' ', 'Space', 'end');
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

// A picture the page lacks: the desktop's line for it, on the console and on the page.
{
  const server = await serve(path.resolve(pageFolder), ['tri.bmp']);
  const { page, log } = await open(server);
  await page.waitForFunction(() => document.getElementById('notices').textContent.includes('tri.bmp'), { timeout: 15000 }).catch(() => {});
  const shown = await page.evaluate(() => document.getElementById('notices').textContent.trim());
  const want = 'kestravon: cannot load the picture "tri.bmp" from the folder /: ';
  check(shown.startsWith(want), `a missing picture's line on the page: "${shown}"`);
  check(log.some((entry) => entry.text.startsWith(want)), 'the same line on the console');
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

pageServer.close();
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
