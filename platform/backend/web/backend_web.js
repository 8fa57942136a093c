// The web backend's page side (backend_web.cpp): the canvas fitted to the
// space in view, the page's key events and the text typed into its text field
// as the layer's virtual keys (which key each stands for: page_keys.js), the
// wait of the message loop.
//
// Typed text is for on-screen keyboards, whose keys come as text and not as
// key events: each letter or space committed to the field (a composition when
// it ends) is a key down at the start of the next tick and a key up at the
// start of the tick after, one character at a time. A key event taken as a
// key that also types into the field counts once: its text is dropped, unless
// the key went up before the program read it down (an on-screen keyboard that
// sends both at once), when the text counts in its place.
//
// Limits: a tick is a wait ended by its deadline. A physical key that goes up
// before the program reads it is unseen, as on the platform, except as above.
mergeInto(LibraryManager.library, {
  // Asyncify looks for a global named Fibers after each unwind: declared, and
  // left undefined, it is found at once rather than looked for among the
  // page's named elements.
  $kestravon__postset: 'kestravon.clock = performance; var Fibers;',
  $kestravon: {
    // Set as the window opens: the library's objects are written out as text,
    // which keeps no Map.
    queue: null,     // page events as [kind, virtualKey, alt]: 0 close, 1 key down, 2 key up
    held: null,      // KeyboardEvent.code of each key held down -> {virtualKey, read, text}
    typing: null,    // the held key whose text the field may take next
    typed: null,     // virtual keys of the characters typed, not yet pressed
    typedDown: 0,    // the typed character's key held down for this tick
    waiting: false,  // whether the program is unwound in a wait
    expired: false,  // whether the last wait ended by its deadline
    sleep: 0,        // the buffer the waiting program's stack is unwound into
    deadline: -1,    // the wait's deadline on the clock, -1 for none
    timer: null,     // the timer that comes round at it
    span: 0,         // its period in milliseconds; 0 for a timer that fires once
    canvas: null,
    field: null,
    context: null,
    image: null,
    clock: null,     // performance, kept: looking it up on the window costs more than reading it
    timeouts: 0,     // waits ended by their deadline: the message loop's timer ticks
    flushed: 0,      // pixels put on the canvas
    pressed: 0,      // key downs queued

    post: function(kind, virtualKey, alt) {
      if (kind === 1) ++kestravon.pressed;
      kestravon.queue.push([kind, virtualKey, alt ? 1 : 0]);
      if (kestravon.waiting) kestravon.wake(false);
    },

    // Ends the wait in progress, by its deadline when expired: the program
    // runs on from here until its next wait, and its exit unwinds through here.
    wake: function(expired) {
      kestravon.expired = expired;
      kestravon.waiting = false;
      Asyncify.state = Asyncify.State.Rewinding;
      Module['_asyncify_start_rewind'](kestravon.sleep);
      try {
        Asyncify.doRewind(kestravon.sleep);
      } catch (thrown) {
        // The program has ended, by its exit or by a fault: no more ticks.
        kestravon.disarm();
        if (!(thrown instanceof ExitStatus)) throw thrown;
      }
    },

    // The deadline's timer repeats, since a timer that runs on costs the page
    // less than one set each tick. A wait as long as the last, begun as the
    // last ended by its deadline, falls due as the timer next comes round (the
    // timer keeps to its period, and the message loop's timers to theirs), so
    // the timer runs on; any other wait sets it anew. A timer that comes round
    // before the deadline is followed by one that fires once at it.
    arm: function(now) {
      const span = Math.ceil(kestravon.deadline - now);
      if (kestravon.timer !== null && kestravon.expired && span === kestravon.span) return;
      kestravon.disarm();
      kestravon.span = span;
      kestravon.timer = setInterval(kestravon.timedOut, span);
    },

    // (clearInterval also clears a timer that fires once.)
    disarm: function() {
      if (kestravon.timer !== null) clearInterval(kestravon.timer);
      kestravon.timer = null;
    },

    timedOut: function() {
      const early = kestravon.deadline - kestravon.clock.now();
      if (early > 0) {
        kestravon.disarm();
        kestravon.span = 0;
        kestravon.timer = setTimeout(kestravon.timedOut, Math.ceil(early));
        return;
      }
      ++kestravon.timeouts;
      kestravon.tick();
      kestravon.wake(true);
    },

    // The space in view, in CSS pixels: the visual viewport, as an on-screen
    // keyboard leaves it, taken at a scale of 1 so that a pinch zoom moves
    // nothing.
    view: function() {
      const visual = window.visualViewport;
      if (!visual) return {width: window.innerWidth, height: window.innerHeight};
      return {width: visual.width * visual.scale, height: visual.height * visual.scale};
    },

    // The canvas at a whole number of device pixels per game pixel where one
    // device pixel per game pixel fits in view: the page's device pixel ratio
    // rounded, halves up, made smaller while the canvas would not fit;
    // centred at a whole CSS pixel. Where even one does not fit, scaled down
    // to fit, smoothly, and centred.
    fit: function() {
      const canvas = kestravon.canvas;
      const ratio = window.devicePixelRatio || 1;
      const view = kestravon.view();
      const across = view.width * ratio, down = view.height * ratio;
      let scale = Math.min(8, Math.max(1, Math.floor(ratio + 0.5)));
      while (scale > 1 && (canvas.width * scale > across || canvas.height * scale > down)) --scale;
      const whole = canvas.width * scale <= across && canvas.height * scale <= down;
      let width, height, left, top;
      if (whole) {
        width = canvas.width * scale / ratio;
        height = canvas.height * scale / ratio;
        left = Math.floor((view.width - width) / 2);
        top = Math.floor((view.height - height) / 2);
      } else {
        const fraction = Math.min(view.width / canvas.width, view.height / canvas.height);
        width = canvas.width * fraction;
        height = canvas.height * fraction;
        left = (view.width - width) / 2;
        top = (view.height - height) / 2;
      }
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      canvas.style.left = left + 'px';
      canvas.style.top = top + 'px';
      canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
    },

    onKeyDown: function(event) {
      const virtualKey = kestravonKeys.ofEvent(event);
      if (!virtualKey) return;
      // The field takes the text a key types, so that it can be told apart
      // from the key.
      const types = event.target === kestravon.field && [...event.key].length === 1;
      if (!types && !event.ctrlKey && !event.metaKey) event.preventDefault();
      const entry = {virtualKey: virtualKey, read: false, text: 0};
      kestravon.held.set(event.code, entry);
      kestravon.typing = types ? entry : null;
      kestravon.post(1, virtualKey, event.altKey);
    },

    onKeyUp: function(event) {
      const entry = kestravon.held.get(event.code);
      kestravon.held.delete(event.code);
      if (kestravon.typing === entry) kestravon.typing = null;
      const virtualKey = entry ? entry.virtualKey : kestravonKeys.ofEvent(event);
      if (virtualKey) kestravon.post(2, virtualKey, event.altKey);
      if (entry && !entry.read && entry.text) kestravon.typed.push(entry.text);
    },

    type: function(text) {
      for (const character of text) {
        const virtualKey = kestravonKeys.ofCharacter(character);
        if (kestravon.typing) {
          kestravon.typing.text = virtualKey;
          kestravon.typing = null;
        } else if (virtualKey) {
          kestravon.typed.push(virtualKey);
        }
      }
    },

    // Text committed to the field; a composition's text when it ends. The
    // field is kept empty.
    onInput: function(event) {
      if (event.inputType === 'insertText' && event.data) kestravon.type(event.data);
      if (!event.isComposing) kestravon.field.value = '';
    },

    onCompositionEnd: function(event) {
      if (event.data) kestravon.type(event.data);
      kestravon.field.value = '';
    },

    // At the start of a tick: the typed character's key down goes up, or the
    // next one goes down.
    tick: function() {
      if (kestravon.typedDown) {
        kestravon.queue.push([2, kestravon.typedDown, 0]);
        kestravon.typedDown = 0;
      } else if (kestravon.typed.length) {
        kestravon.typedDown = kestravon.typed.shift();
        kestravon.queue.push([1, kestravon.typedDown, 0]);
        ++kestravon.pressed;
      }
    },

    // Key releases are not seen without the focus.
    onBlur: function() {
      for (const entry of kestravon.held.values()) kestravon.post(2, entry.virtualKey, false);
      kestravon.held.clear();
      kestravon.typing = null;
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
      if (window.visualViewport) window.visualViewport[method]('resize', kestravon.fit);
      kestravon.field[method]('input', kestravon.onInput);
      kestravon.field[method]('compositionend', kestravon.onCompositionEnd);
    },
  },

  kestravon_open__deps: ['$kestravon'],
  kestravon_open: function(title, width, height) {
    document.title = UTF8ToString(title);
    const canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute('aria-label', document.title);
    kestravon.canvas = canvas;
    kestravon.field = Module['keyField'];
    kestravon.field.setAttribute('aria-label', document.title);
    kestravon.queue = [];
    kestravon.held = new Map();
    kestravon.typed = [];
    kestravon.context = canvas.getContext('2d', {alpha: false});
    kestravon.fit();
    kestravon.watchRatio();
    kestravon.listeners(true);
    // For the page's tests and measurements.
    Module['kestravonTimeouts'] = function() { return kestravon.timeouts; };
    Module['kestravonFlushed'] = function() { return kestravon.flushed; };
    Module['kestravonPressed'] = function() { return kestravon.pressed; };
  },

  kestravon_show__deps: ['$kestravon'],
  kestravon_show: function() { kestravon.canvas.hidden = false; },

  kestravon_close__deps: ['$kestravon'],
  kestravon_close: function() {
    kestravon.listeners(false);
    kestravon.disarm();
    kestravon.held.clear();
    kestravon.typed.length = 0;
    kestravon.typedDown = 0;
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
    if (!kestravon.queue.length) return 0;
    const event = kestravon.queue.shift();
    HEAP32[kind >> 2] = event[0];
    HEAP32[virtualKey >> 2] = event[1];
    HEAP32[alt >> 2] = event[2];
    return 1;
  },

  // The wait unwinds the program's stack into one buffer kept for it, hands
  // the page back to the browser and rewinds it when an event comes or the
  // deadline's timer fires: Asyncify's own calls, without the closures, the
  // allocation and the checks that its general sleep makes each time.
  kestravon_wait__deps: ['$kestravon', 'malloc'],
  kestravon_wait: function(deadline) {
    if (Asyncify.state === Asyncify.State.Rewinding) {
      Asyncify.state = Asyncify.State.Normal;
      Module['_asyncify_stop_rewind']();
      return kestravon.expired ? 1 : 0;
    }
    if (kestravon.queue.length) return 0;
    const now = kestravon.clock.now();
    if (deadline >= 0 && now >= deadline) return 1;
    let data = kestravon.sleep;
    if (!data) data = kestravon.sleep = _malloc(12 + Asyncify.StackSize);
    Asyncify.setDataHeader(data, data + 12, Asyncify.StackSize);
    Asyncify.setDataRewindFunc(data);
    Asyncify.currData = data;
    Asyncify.state = Asyncify.State.Unwinding;
    Module['_asyncify_start_unwind'](data);
    kestravon.waiting = true;
    kestravon.deadline = deadline;
    if (deadline >= 0) {
      kestravon.arm(now);
    } else {
      kestravon.disarm();
    }
    return 0;
  },

  kestravon_now__deps: ['$kestravon'],
  kestravon_now: function() { return kestravon.clock.now(); },

  kestravon_key_down__deps: ['$kestravon'],
  kestravon_key_down: function(virtualKey) {
    let down = kestravon.typedDown === virtualKey;
    for (const entry of kestravon.held.values()) {
      if (entry.virtualKey === virtualKey) {
        entry.read = true;
        down = true;
      }
    }
    return down ? 1 : 0;
  },
});
