// The window's texts for whoever cannot see the canvas (ShowTexts of
// backend_web.cpp): a visually hidden polite live region of their own, apart
// from the player's notices, a paragraph a text. It changes only when the
// texts do, so that a screen reader announces each once.
mergeInto(LibraryManager.library, {
  $kestravonTexts: {
    shown: '',   // the texts in the region, a line each
    changes: 0,  // how often they changed
  },

  kestravon_texts__deps: ['$kestravonTexts'],
  kestravon_texts: function(texts) {
    const lines = UTF8ToString(texts);
    if (lines === kestravonTexts.shown) return;
    kestravonTexts.shown = lines;
    ++kestravonTexts.changes;
    const paragraphs = (lines ? lines.split('\n') : []).map(function(line) {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    });
    document.getElementById('texts').replaceChildren(...paragraphs);
    // For the page's tests.
    Module['kestravonTextChanges'] = kestravonTexts.changes;
  },
});
