// The page's key rule (platform/backend/web/page_keys.js) on both of the
// page's key paths, as tables per layout: the key events (key and code) a
// keyboard of that layout sends for the access code's letters, plain, with
// Shift and with Caps Lock, and for the keys beside them; and the text an
// on-screen keyboard of that layout commits for the same letters. No browser:
// the rule is loaded on its own.
//
//   node tests/web/keys_test.mjs
import { createRequire } from 'node:module';

const keys = createRequire(import.meta.url)('../../platform/backend/web/page_keys.js');

let failed = 0;
let passed = 0;
function check(wrong, what) {
  console.log(`${wrong.length ? 'FAIL' : 'ok  '} ${what}${wrong.length ? `: ${wrong.join('; ')}` : ''}`);
  if (wrong.length) ++failed; else ++passed;
}
const hex = (value) => `0x${value.toString(16).toUpperCase()}`;

// The virtual keys of the code's letters, T O M B L O.
const code = [0x54, 0x4F, 0x4D, 0x42, 0x4C, 0x4F];
const none = [0, 0, 0, 0, 0, 0];

// Per layout: the key (lower case) and code of each of the code's letters;
// the virtual keys the same characters give as committed text; and key events
// of keys beside them, each with the virtual key it stands for.
const layouts = {
  us: {
    letters: [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'KeyM'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']],
    text: code,
    others: [['x', 'KeyX', 0x58], ['5', 'Digit5', 0x35], [';', 'Semicolon', 0], [' ', 'Space', 0x20],
      ['F4', 'F4', 0x73], ['Shift', 'ShiftLeft', 0], ['Dead', 'Quote', 0]],
  },
  // AZERTY: M right of L, a comma at the us M, A and Q swapped, the digits
  // under symbols and accented letters.
  french: {
    letters: [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'Semicolon'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']],
    text: code,
    others: [[',', 'KeyM', 0], ['a', 'KeyQ', 0x41], ['&', 'Digit1', 0x31], ['é', 'Digit2', 0x32],
      ['Dead', 'BracketLeft', 0]],
  },
  // QWERTZ: Y and Z swapped, umlauts and sharp s where the us layout has symbols.
  german: {
    letters: [['t', 'KeyT'], ['o', 'KeyO'], ['m', 'KeyM'], ['b', 'KeyB'], ['l', 'KeyL'], ['o', 'KeyO']],
    text: code,
    others: [['z', 'KeyY', 0x5A], ['y', 'KeyZ', 0x59], ['ü', 'BracketLeft', 0], ['ö', 'Semicolon', 0],
      ['ß', 'Minus', 0]],
  },
  dvorak: {
    letters: [['t', 'KeyK'], ['o', 'KeyS'], ['m', 'KeyM'], ['b', 'KeyN'], ['l', 'KeyP'], ['o', 'KeyS']],
    text: code,
    others: [['x', 'KeyB', 0x58], [',', 'KeyW', 0], ['s', 'Semicolon', 0x53]],
  },
  // No Latin letters: the letter at the key's place on the us layout, and
  // none from letters at places the us layout has no letter.
  russian: {
    letters: [['е', 'KeyT'], ['щ', 'KeyO'], ['ь', 'KeyM'], ['и', 'KeyB'], ['д', 'KeyL'], ['щ', 'KeyO']],
    text: none,
    others: [['ф', 'KeyA', 0x41], ['х', 'BracketLeft', 0], ['ё', 'Backquote', 0], ['.', 'Slash', 0]],
  },
  greek: {
    letters: [['τ', 'KeyT'], ['ο', 'KeyO'], ['μ', 'KeyM'], ['β', 'KeyB'], ['λ', 'KeyL'], ['ο', 'KeyO']],
    text: none,
    others: [['ς', 'KeyW', 0x57], [';', 'KeyQ', 0], ['Dead', 'Semicolon', 0]],
  },
};

// A key event as the page gets it: Shift, Caps Lock or neither.
const event = (key, code, shiftKey = false, capsLock = false) =>
  ({ key, code, keyCode: 0, shiftKey, getModifierState: (name) => capsLock && name === 'CapsLock' });
const shifts = {
  plain: (key, code) => event(key, code),
  Shift: (key, code) => event(key.toUpperCase(), code, true),
  'Caps Lock': (key, code) => event(key.toUpperCase(), code, false, true),
};

for (const [layout, { letters, text, others }] of Object.entries(layouts)) {
  const wrong = [];
  for (const [shift, shifted] of Object.entries(shifts)) {
    letters.forEach(([key, place], i) => {
      const got = keys.ofEvent(shifted(key, place));
      if (got !== code[i]) wrong.push(`${shift} ${shifted(key, place).key} (${place}) gives ${hex(got)}, not ${hex(code[i])}`);
    });
  }
  for (const [key, place, want] of others) {
    const got = keys.ofEvent(event(key, place));
    if (got !== want) wrong.push(`${key} (${place}) gives ${hex(got)}, not ${hex(want)}`);
  }
  check(wrong, `${layout}: the code's letters as key events, plain, with Shift and with Caps Lock, and the keys beside them`);

  const typed = [];
  letters.forEach(([key], i) => {
    for (const character of [key, key.toUpperCase()]) {
      const got = keys.ofCharacter(character);
      if (got !== text[i]) typed.push(`"${character}" gives ${hex(got)}, not ${hex(text[i])}`);
    }
  });
  check(typed, `${layout}: the code's letters committed as text, small and capital`);
}

// What stands for no key on either path: a key event inside a composition or
// one an on-screen keyboard sends without its key (keyCode 229); typed text
// other than the letters A to Z and a space.
{
  const wrong = [];
  const events = [
    { ...event('t', 'KeyT'), keyCode: 84, isComposing: true },
    { ...event('Unidentified', ''), keyCode: 229 },
    { ...event('t', 'KeyT'), keyCode: 229 },
  ];
  for (const composing of events) {
    const got = keys.ofEvent(composing);
    if (got !== 0) wrong.push(`${composing.key} (${composing.code || 'no code'}, keyCode ${composing.keyCode}) gives ${hex(got)}`);
  }
  for (const [character, want] of [[' ', 0x20], ['1', 0], ['é', 0], ['-', 0], ['ß', 0]]) {
    const got = keys.ofCharacter(character);
    if (got !== want) wrong.push(`"${character}" typed gives ${hex(got)}, not ${hex(want)}`);
  }
  check(wrong, 'compositions and keyCode 229 give no key; of typed text a space is SPACE, digits and other letters nothing');
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
