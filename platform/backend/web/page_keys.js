// Which of the layer's virtual keys a key event of the page, or a character
// typed into its text field, stands for; 0 for none. Included in kestravon.js
// ahead of backend_web.js, and loadable on its own by the page's tests.
//
// Limits: letters are the keys the active layout labels so (KeyboardEvent.key),
// whatever the shift level; a key that gives a letter of a script without
// Latin letters counts as the letter at its place on the us layout
// (KeyboardEvent.code), and so does a digit key that gives a symbol or an
// accented letter, as the digit rows of French layouts do without Shift. A
// keydown that is part of a composition, or that an on-screen keyboard sends
// without its key (keyCode 229), stands for none. Of typed text only the
// letters A to Z and a to z (as the key of that letter) and the space count.
var kestravonKeys = {
  ofEvent: function(event) {
    if (event.isComposing || event.keyCode === 229) return 0;
    if (event.code === 'Space' || event.key === ' ') return 0x20;
    if (event.key === 'F4') return 0x73;
    const key = event.key;
    if (/^[A-Za-z0-9]$/.test(key)) return key.toUpperCase().charCodeAt(0);
    const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code);
    if (!place || [...key].length !== 1) return 0;
    if (/\p{L}/u.test(key) && !/\p{Script=Latin}/u.test(key)) return (place[1] || place[2]).charCodeAt(0);
    if (place[2] !== undefined) return place[2].charCodeAt(0);
    return 0;
  },

  ofCharacter: function(character) {
    if (character === ' ') return 0x20;
    if (/^[A-Za-z]$/.test(character)) return character.toUpperCase().charCodeAt(0);
    return 0;
  },
};
if (typeof module === 'object') module.exports = kestravonKeys;
