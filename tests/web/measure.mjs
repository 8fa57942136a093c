// Measures the page in headless Chromium: the CPU of its renderer process at
// rest on the title screen against an empty page that runs a 10 ms timer loop,
// side by side, in five rounds of SECONDS each whose median ratio is the
// figure; the time from navigation to the first title frame; the
// renderer's peak memory; the first title frame on a slow link (1.6 Mbit/s,
// 150 ms latency) from python3 -m http.server; each file's size as served
// and unpacked, with gzip -9 and with brotli.
//
//   node tests/web/measure.mjs PAGE_FOLDER GOLDEN_FOLDER [SECONDS]   (10 s a round unless given)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, readPng, serve, waitForFrame } from './page_lib.mjs';

const [pageFolder, goldenFolder, secondsArgument] = process.argv.slice(2);
const seconds = Number(secondsArgument || 10);
const rounds = 5;
const ticksPerSecond = 100;
const step0 = readPng(path.join(goldenFolder, 'step0.png'));

// The renderer processes Chromium runs now, by process id.
async function renderers(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo.filter((p) => p.type === 'renderer').map((p) => p.id);
}

// The CPU seconds a process has used, from /proc.
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// The CPU seconds a process's threads have run, from the scheduler's count in
// nanoseconds (the clock ticks of /proc/PID/stat are 10 ms, too coarse for a
// page at rest).
function runSeconds(pid) {
  let nanoseconds = 0;
  for (const thread of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      nanoseconds += Number(fs.readFileSync(`/proc/${pid}/task/${thread}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // The thread ended since the folder was read.
    }
  }
  return nanoseconds / 1e9;
}

function peakKiB(pid) {
  return Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

// The CPU seconds of the renderer process that runs page, as Chromium counts them.
async function processTime(page) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const { metrics } = await session.send('Performance.getMetrics');
  await session.detach();
  return metrics.find((m) => m.name === 'ProcessTime').value;
}

// Opens url in a page of its own; a new site gets a renderer process of its own.
async function openAlone(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  await page.goto(url);
  return page;
}

// The renderer process whose CPU time /proc gives as Chromium gives page's.
async function rendererOf(browser, page) {
  const ids = await renderers(browser);
  const time = await processTime(page);
  const near = ids.map((id) => ({ id, off: Math.abs(cpuSeconds(id) - time) })).sort((a, b) => a.off - b.off);
  if (!near.length || near[0].off > 0.05) throw new Error('no renderer process has the page\'s CPU time');
  return near[0].id;
}

const { browser, close } = await launch();
const gameServer = await serve(path.resolve(pageFolder));
// The empty page: nothing but a timer that comes round every 10 ms, as the
// game's message loop waits, served from another site.
const emptyFolder = fs.mkdtempSync(path.join(path.resolve(pageFolder), '..', 'measure-empty-'));
fs.writeFileSync(path.join(emptyFolder, 'index.html'),
  '<!doctype html><title>10 ms timer</title><script>(function tick() { setTimeout(tick, 10); })();</script>');
const emptyServer = await serve(emptyFolder, [], 'localhost');

const empty = await openAlone(browser, `http://localhost:${emptyServer.address().port}/`);
const game = await openAlone(browser, `http://127.0.0.1:${gameServer.address().port}/`);
if ((await waitForFrame(game, step0, 15000)).differing) throw new Error('the title frame did not show');
await new Promise((resolve) => setTimeout(resolve, 2000));
const gamePid = await rendererOf(browser, game);
const emptyPid = await rendererOf(browser, empty);
// Each round reads both renderers at its start and end, the one read first
// taking turns.
const ratios = [], emptyCpus = [], gameCpus = [];
for (let round = 0; round < rounds; ++round) {
  const order = round % 2 ? [gamePid, emptyPid] : [emptyPid, gamePid];
  const start = order.map(runSeconds);
  const at = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const end = order.map(runSeconds);
  const wall = (performance.now() - at) / 1000;
  const [first, second] = [0, 1].map((i) => (end[i] - start[i]) / wall);
  const [emptyCpu, gameCpu] = round % 2 ? [second, first] : [first, second];
  emptyCpus.push(emptyCpu);
  gameCpus.push(gameCpu);
  ratios.push(gameCpu / emptyCpu);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const peak = peakKiB(gamePid);
const emptyPeak = peakKiB(emptyPid);
const heap = await game.evaluate(() => Module.HEAPU8.length);
await game.close();

// Time to the first title frame, over five loads with the cache off, after
// the rest so that they do not count in the renderer's peak.
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  await page.setCacheEnabled(false);
  await page.goto(`http://127.0.0.1:${gameServer.address().port}/`, { waitUntil: 'domcontentloaded' });
  const first = await waitForFrame(page, step0, 15000, 2);
  if (first.differing) throw new Error('the title frame did not show');
  firsts.push(first.at);
  await page.close();
}
firsts.sort((a, b) => a - b);

// The first title frame on a slow link, from Python's own file server (which
// compresses nothing), cache off, twice.
const python = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: path.resolve(pageFolder), stdio: ['ignore', 'pipe', 'ignore'] });
const pythonPort = await new Promise((resolve) => {
  python.stdout.on('data', (chunk) => {
    const port = /port (\d+)/.exec(String(chunk));
    if (port) resolve(Number(port[1]));
  });
});
// Twice as a first visit (the HTTP cache off and the service worker passed
// by), then once as a later one, which the service worker serves.
const slow = [];
for (let i = 0; i < 3; ++i) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 800 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setBypassServiceWorker', { bypass: i < 2 });
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
  await page.goto(`http://127.0.0.1:${pythonPort}/`, { waitUntil: 'domcontentloaded', timeout: 120000 });
  const first = await waitForFrame(page, step0, 120000, 20);
  if (first.differing) throw new Error('the title frame did not show on the slow link');
  slow.push(first.at);
  // Gives the service worker the time to keep the files.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await page.close();
}
python.kill();

// Each file as it is served, and what it holds (the page unpacks the .gz
// files) as it is, with gzip -9 and with brotli.
let served = 0, bytes = 0, gzipped = 0, brotlied = 0, files = 0;
const sizes = [];
for (const name of fs.readdirSync(pageFolder, { recursive: true }).sort()) {
  if (!fs.statSync(path.join(pageFolder, name)).isFile()) continue;
  const sent = fs.readFileSync(path.join(pageFolder, name));
  const data = name.endsWith('.gz') ? zlib.gunzipSync(sent) : sent;
  const gzip = zlib.gzipSync(data, { level: 9 }).length;
  const brotli = zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  sizes.push(`  ${name}: ${sent.length} bytes served; ${data.length} unpacked, ${gzip} with gzip -9, ${brotli} with brotli`);
  served += sent.length;
  bytes += data.length;
  gzipped += gzip;
  brotlied += brotli;
  ++files;
}

console.log(`first title frame after navigation: median ${Math.round(firsts[2])} ms (${firsts.map(Math.round).join(', ')} ms), cache off`);
const percents = (values) => values.map((v) => (v * 100).toFixed(2)).join(', ');
console.log(`renderer CPU at rest on the title screen, ${rounds} rounds of ${seconds} s side by side: ` +
  `median ratio ${median(ratios).toFixed(2)} to an empty page with a ${1000 / ticksPerSecond} ms timer loop ` +
  `(ratios ${ratios.map((r) => r.toFixed(2)).join(', ')}); game ${percents(gameCpus)} % of a core, empty page ${percents(emptyCpus)} %`);
console.log(`renderer peak memory (VmHWM): ${(peak / 1024).toFixed(1)} MiB, of which the program's memory ${(heap / 1048576).toFixed(0)} MiB; the empty page's renderer ${(emptyPeak / 1024).toFixed(1)} MiB`);
console.log(`first title frame at 1.6 Mbit/s and 150 ms from python3 -m http.server: a first visit ` +
  `${slow.slice(0, 2).map((t) => (t / 1000).toFixed(1)).join(' s, ')} s, a later one ${(slow[2] / 1000).toFixed(1)} s`);
console.log(`download: ${files} files, ${(served / 1e6).toFixed(2)} MB served; unpacked ${(bytes / 1e6).toFixed(2)} MB, ` +
  `${(gzipped / 1e6).toFixed(2)} MB with gzip -9, ${(brotlied / 1e6).toFixed(2)} MB with brotli`);
console.log(sizes.join('\n'));

gameServer.close();
emptyServer.close();
fs.rmSync(emptyFolder, { recursive: true, force: true });
await close();
