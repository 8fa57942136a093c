// The web backend's page side (backend_web.cpp): the canvas, the page's key
// events as the layer's virtual keys, the wait of the message loop.
//
// Limits: letters are the keys the active layout labels so (KeyboardEvent.key),
// whatever the shift level; a key that gives a letter of a script without
// Latin letters counts as the letter at its place on the us layout
// (KeyboardEvent.code), and so does a digit key that gives a symbol or an
// accented letter, as the digit rows of French layouts do without Shift.
mergeInto(LibraryManager.library, {
  $kestravon: {
    // Set as the window opens: the library's objects are written out as text,
    // which keeps no Map.
    queue: null,     // page events as [kind, virtualKey, alt]: 0 close, 1 key down, 2 key up
    held: null,      // KeyboardEvent.code of each key held down -> its virtual key
    wake: null,      // ends the wait in progress
    canvas: null,
    context: null,
    image: null,
    timeouts: 0,     // waits ended by their deadline: the message loop's timer ticks
    flushed: 0,      // pixels put on the canvas

    virtualKey: function(event) {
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

    post: function(kind, virtualKey, alt) {
      kestravon.queue.push([kind, virtualKey, alt ? 1 : 0]);
      if (kestravon.wake) kestravon.wake();
    },

    // The canvas at a whole number of device pixels per game pixel: the
    // page's device pixel ratio rounded, halves up, made smaller while the
    // canvas would not fit in the viewport; centred at a whole CSS pixel.
    fit: function() {
      const canvas = kestravon.canvas;
      const ratio = window.devicePixelRatio || 1;
      const across = window.innerWidth * ratio, down = window.innerHeight * ratio;
      let scale = Math.min(8, Math.max(1, Math.floor(ratio + 0.5)));
      while (scale > 1 && (canvas.width * scale > across || canvas.height * scale > down)) --scale;
      const width = canvas.width * scale, height = canvas.height * scale;
      canvas.style.width = (width / ratio) + 'px';
      canvas.style.height = (height / ratio) + 'px';
      canvas.style.left = Math.max(0, Math.floor((across - width) / 2 / ratio)) + 'px';
      canvas.style.top = Math.max(0, Math.floor((down - height) / 2 / ratio)) + 'px';
    },

    onKeyDown: function(event) {
      const virtualKey = kestravon.virtualKey(event);
      if (!virtualKey) return;
      if (!event.ctrlKey && !event.metaKey) event.preventDefault();
      kestravon.held.set(event.code, virtualKey);
      kestravon.post(1, virtualKey, event.altKey);
    },

    onKeyUp: function(event) {
      const virtualKey = kestravon.held.get(event.code) || kestravon.virtualKey(event);
      kestravon.held.delete(event.code);
      if (virtualKey) kestravon.post(2, virtualKey, event.altKey);
    },

    // Key releases are not seen without the focus.
    onBlur: function() {
      for (const virtualKey of kestravon.held.values()) kestravon.post(2, virtualKey, false);
      kestravon.held.clear();
    },

    onPageHide: function() { kestravon.post(0, 0, false); },

    // A new device pixel ratio without a resize, as on a move to another
    // screen, fits the canvas again.
    watchRatio: function() {
      const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
      query.addEventListener('change', function() {
        kestravon.fit();
        kestravon.watchRatio();
      }, {once: true});
    },

    listeners: function(add) {
      const method = add ? 'addEventListener' : 'removeEventListener';
      window[method]('keydown', kestravon.onKeyDown);
      window[method]('keyup', kestravon.onKeyUp);
      window[method]('blur', kestravon.onBlur);
      window[method]('pagehide', kestravon.onPageHide);
      window[method]('resize', kestravon.fit);
    },
  },

  kestravon_open__deps: ['$kestravon'],
  kestravon_open: function(title, width, height) {
    document.title = UTF8ToString(title);
    const canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    kestravon.canvas = canvas;
    kestravon.queue = [];
    kestravon.held = new Map();
    kestravon.context = canvas.getContext('2d', {alpha: false});
    kestravon.fit();
    kestravon.watchRatio();
    kestravon.listeners(true);
    // For the page's tests and measurements.
    Module['kestravonTimeouts'] = function() { return kestravon.timeouts; };
    Module['kestravonFlushed'] = function() { return kestravon.flushed; };
  },

  kestravon_show__deps: ['$kestravon'],
  kestravon_show: function() { kestravon.canvas.hidden = false; },

  kestravon_close__deps: ['$kestravon'],
  kestravon_close: function() {
    kestravon.listeners(false);
    kestravon.held.clear();
  },

  // Pixels are 0x00RRGGBB words; the canvas takes bytes R, G, B, A, which a
  // little-endian word holds as 0xAABBGGRR.
  kestravon_flush__deps: ['$kestravon'],
  kestravon_flush: function(pixels, stride, left, top, right, bottom) {
    const width = right - left;
    const height = bottom - top;
    let image = kestravon.image;
    if (!image || image.width !== width || image.height !== height) {
      image = kestravon.image = kestravon.context.createImageData(width, height);
    }
    const out = new Uint32Array(image.data.buffer);
    const words = HEAPU32;
    let at = 0;
    for (let y = top; y < bottom; ++y) {
      const row = (pixels >> 2) + y * stride;
      for (let x = row + left, end = row + right; x < end; ++x) {
        const word = words[x];
        out[at++] = 0xFF000000 | (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF);
      }
    }
    kestravon.context.putImageData(image, left, top);
    kestravon.flushed += width * height;
  },

  kestravon_take_event__deps: ['$kestravon'],
  kestravon_take_event: function(kind, virtualKey, alt) {
    const event = kestravon.queue.shift();
    if (!event) return 0;
    HEAP32[kind >> 2] = event[0];
    HEAP32[virtualKey >> 2] = event[1];
    HEAP32[alt >> 2] = event[2];
    return 1;
  },

  kestravon_wait__deps: ['$kestravon'],
  kestravon_wait: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (kestravon.queue.length) {
        wakeUp();
        return;
      }
      let timer = null;
      kestravon.wake = function() {
        if (timer !== null) clearTimeout(timer);
        kestravon.wake = null;
        // The program runs on from here, and its exit unwinds through here.
        try {
          wakeUp();
        } catch (thrown) {
          if (!(thrown instanceof ExitStatus)) throw thrown;
        }
      };
      if (milliseconds >= 0) {
        timer = setTimeout(function() {
          timer = null;
          ++kestravon.timeouts;
          kestravon.wake();
        }, Math.ceil(milliseconds));
      }
    });
  },

  kestravon_key_down__deps: ['$kestravon'],
  kestravon_key_down: function(virtualKey) {
    for (const held of kestravon.held.values()) {
      if (held === virtualKey) return 1;
    }
    return 0;
  },
});
