// What the page's tests and measurements share: the golden pictures read, the
// page served on 127.0.0.1, Chromium and Firefox started as these tests start
// them, and the wait for a frame on the canvas.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

// An 8-bit RGB or RGBA PNG without interlacing, as RGBA bytes.
export function readPng(file) {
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

// Serves folder on host (127.0.0.1, or another name of this machine), leaving
// out the files named in missing and closing the connection unanswered for
// those in unanswered (which the caller may change as it goes).
export function serve(folder, missing = [], host = '127.0.0.1', unanswered = new Set()) {
  const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.gz': 'application/gzip', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
  };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, path.normalize(name));
    if (unanswered.has(name)) {
      request.socket.destroy();
      return;
    }
    if (missing.includes(name) || !file.startsWith(folder) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(file).size,
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, host, () => resolve(server)));
}

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// Chromium found on PATH (or CHROMIUM), headless, with a profile of its own;
// its sandbox off only for root, where it does not start otherwise.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestravon-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium(),
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Debian's Firefox ESR (or FIREFOX), headless, with a profile of its own,
// driven through WebDriver BiDi.
export async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestravon-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || execFileSync('sh', ['-c', 'command -v firefox-esr'], { encoding: 'utf8' }).trim(),
    headless: true,
    userDataDir: profile,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the canvas shows the golden picture (readPng's); how many
// pixels differed at the last look and what it showed (RGBA, base64) when it
// does not within the time, else when it did (performance.now()).
export async function waitForFrame(page, golden, timeoutMs = 5000, intervalMs = 20) {
  return page.evaluate(async (base64, width, height, timeoutMs, intervalMs) => {
    // Decoded in place: a string's characters mapped one by one would leave the
    // page that is measured next a heap of garbage to collect.
    const bytes = atob(base64);
    const want = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) want[i] = bytes.charCodeAt(i);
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
      await new Promise((resolve) => setTimeout(resolve, intervalMs));
    }
    let text = '';
    if (shown) for (let i = 0; i < shown.length; i += 8192) text += String.fromCharCode(...shown.subarray(i, i + 8192));
    return { differing, shown: shown ? btoa(text) : '' };
  }, golden.rgba.toString('base64'), golden.width, golden.height, timeoutMs, intervalMs);
}

