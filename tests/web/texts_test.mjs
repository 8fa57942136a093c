// The page for whoever cannot see the canvas, in headless Chromium: the
// accessibility tree at steps 0, 3 and 6 and on the end screen holds the texts
// the game draws there, in UTF-8, and the end screen's none of the title's;
// the canvas is an image named by the window's title; Tab reaches the text
// field first, and keys typed there still reach the game; the live region of
// the texts changes once a step, never while the screen rests.
//
//   node tests/web/texts_test.mjs PAGE_FOLDER GOLDEN_FOLDER
import path from 'node:path';
import { launch, readPng, serve, waitForFrame } from './page_lib.mjs';

const [pageFolder, goldenFolder] = process.argv.slice(2);

let failed = 0;
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passed; else ++failed;
}

const title = [
  'ヴェルドレイク',
  '実戦兵(階級軍曹以下)向け訓練プログラム',
  '※これは戦争ゲームです/制作:KESTRAVON開発チーム(2026年)',
];
// What each screen draws besides, and what it must not show.
const screens = [
  { frame: 'step0', texts: [...title, '認証コードを入力せよ(TOMBLO)'] },
  { frame: 'step3', texts: [...title, '49％Complete'], not: ['認証コードを入力せよ(TOMBLO)', '33％Complete'] },
  { frame: 'step6', texts: [...title, '100％Complete', '認証されました:SPACEで進む'], not: ['83％Complete'] },
  { frame: 'end', texts: ['とりあえずここまで'], not: [...title, '100％Complete', '認証されました:SPACEで進む'] },
];
const code = [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'KeyM'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']];

async function keyEvent(page, type, key, code) {
  const session = await page.createCDPSession();
  const text = type === 'keyDown' && key.length === 1 ? key : '';
  await session.send('Input.dispatchKeyEvent', { type, key, code, text, unmodifiedText: text });
  await session.detach();
}

// Holds the key until the canvas shows the frame, then lets it go.
async function press(page, key, code, frame) {
  await keyEvent(page, 'keyDown', key, code);
  const shown = await waitForFrame(page, readPng(path.join(goldenFolder, `${frame}.png`)), 5000);
  await keyEvent(page, 'keyUp', key, code);
  return shown.differing === 0;
}

// The names and roles of the page's accessibility tree.
async function tree(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role?.value, name: n.name?.value || '' }));
}

const changes = (page) => page.evaluate(() => Module.kestravonTextChanges || 0);

const { browser, close } = await launch();
const server = await serve(path.resolve(pageFolder));
const page = await browser.newPage();
await page.setViewport({ width: 1200, height: 800 });
await page.goto(`http://127.0.0.1:${server.address().port}/`);
check((await waitForFrame(page, readPng(path.join(goldenFolder, 'step0.png')), 15000)).differing === 0, 'the title shows');

const nodes = await tree(page);
check(nodes.some((n) => n.role === 'image' && n.name === 'KESTRAVON'), 'the canvas is an image named "KESTRAVON"');

await page.keyboard.press('Tab');
const focused = await page.evaluate(() => ({ id: document.activeElement.id, label: document.activeElement.getAttribute('aria-label') }));
check(focused.id === 'keys' && focused.label === 'KESTRAVON', `Tab reaches the text field labelled "KESTRAVON" first (${focused.id}, ${focused.label})`);

let step = 0;
let last = await changes(page);
check(last === 1, `the texts were given once by the first title frame (${last})`);
for (const screen of screens) {
  const want = Number(screen.frame.replace('step', '').replace('end', '7'));
  let reached = true;
  while (step < want) {
    reached &&= step < code.length ? await press(page, ...code[step], `step${step + 1}`) : await press(page, ' ', 'Space', 'end');
    ++step;
  }
  check(reached, `${screen.frame}: reached with the keys typed into the focused field`);
  const now = await changes(page);
  check(now === last + want - (screen.frame === 'step0' ? 0 : Number(screens[screens.indexOf(screen) - 1].frame.replace('step', '').replace('end', '7'))),
    `${screen.frame}: the live region changed once a step (${now - last} times)`);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const rested = await changes(page);
  check(rested === now, `${screen.frame}: and not in 50 ticks at rest (${rested - now} times)`);
  last = rested;
  const names = (await tree(page)).map((n) => n.name);
  const lacking = screen.texts.filter((text) => !names.includes(text));
  check(!lacking.length, `${screen.frame}: the accessibility tree holds ${screen.texts.length} texts drawn${lacking.length ? `, lacks ${lacking.join(', ')}` : ''}`);
  const stale = (screen.not || []).filter((text) => names.some((name) => name.includes(text)));
  check(!stale.length, `${screen.frame}: and none of ${(screen.not || []).length} no longer drawn${stale.length ? `; holds ${stale.join(', ')}` : ''}`);
  const region = await page.evaluate(() => {
    const texts = document.getElementById('texts');
    return { live: texts.getAttribute('aria-live'), width: texts.getBoundingClientRect().width, notices: document.getElementById('notices').textContent };
  });
  check(region.live === 'polite' && region.width <= 1 && region.notices === '', `${screen.frame}: in a polite live region out of sight, apart from the notices`);
}

server.close();
await close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
