// The page in Debian's Firefox ESR, a second engine beside Chromium's, driven
// through WebDriver BiDi: the canvas's pixels at every title step and on the
// end screen equal tests/golden/*.png, with the code typed as key presses;
// the canvas fitted to a small view; no error on the console.
//
//   node tests/web/firefox_test.mjs PAGE_FOLDER GOLDEN_FOLDER
import path from 'node:path';
import { launchFirefox, readPng, serve, waitForFrame } from './page_lib.mjs';

const [pageFolder, goldenFolder] = process.argv.slice(2);
let failed = 0;
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} firefox: ${what}`);
  if (ok) ++passed; else ++failed;
}

const { browser, close } = await launchFirefox();
const server = await serve(path.resolve(pageFolder));
const page = await browser.newPage();
const log = [];
page.on('console', (message) => log.push({ type: message.type(), text: message.text() }));
page.on('pageerror', (error) => log.push({ type: 'error', text: String(error) }));
await page.setViewport({ width: 1200, height: 800 });
await page.goto(`http://127.0.0.1:${server.address().port}/`);

const frame = (name, timeoutMs) => waitForFrame(page, readPng(path.join(goldenFolder, `${name}.png`)), timeoutMs);
const first = await frame('step0', 30000);
check(first.differing === 0, `step0 ${first.differing ? `differs in ${first.differing} pixels` : 'as the golden frame'}`);
const steps = [['t', 'step1'], ['o', 'step2'], ['m', 'step3'], ['b', 'step4'], ['l', 'step5'], ['o', 'step6'], [' ', 'end']];
for (const [key, name] of steps) {
  // Held until the frame shows, as a player's press lasts ticks.
  await page.keyboard.down(key);
  const shown = await frame(name, 5000);
  await page.keyboard.up(key);
  check(shown.differing === 0, `${key === ' ' ? 'SPACE' : key} gives ${name}${shown.differing ? `; ${shown.differing} pixels differ` : ''}`);
}
// A window too small for one device pixel per game pixel: the whole game in
// view, scaled down.
await page.setViewport({ width: 800, height: 413 });
const fitted = await page.waitForFunction(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return Math.abs(r.width - 695.05) < 0.1 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight + 0.1;
}, { timeout: 3000 }).then(() => true, () => false);
const width = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
check(fitted, `an 800 by 413 view shows the whole canvas, ${width} CSS pixels wide (695.05)`);

const errors = log.filter((entry) => entry.type === 'error');
check(errors.length === 0, `no error on the console${errors.length ? `: ${errors.map((e) => e.text).join(' | ')}` : ''}`);

await page.close();
server.close();
await close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
