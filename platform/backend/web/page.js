// The page around the program (kestravon.js and kestravon.wasm): those and the
// files the program reads, fetched compressed with gzip and unpacked here (the
// program into the browser, the pictures into its working folder, the face
// into /faces), with a bar of the
// bytes fetched; its lines for the player on the console and on the page. A
// file the server answers as missing is left out, and the program says so as
// on the desktop; a fetch that gets no answer is named on the page, with a
// button that tries again. On a phone, a control that takes the page
// fullscreen, in landscape where the browser lets the page lock it.
// Registers the service worker that keeps the files for a load with no
// network.
//
// Limits: the bar counts the bytes of the files whose sizes the server has
// sent, and moves to and fro while it has sent none; a file that has sent
// nothing for 30 s counts as not answered.
var Module = (function() {
  const notices = document.getElementById('notices');
  const fullscreen = document.getElementById('fullscreen');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('progress');
  const problem = document.getElementById('problem');
  const pictures = [@KESTRAVON_PAGE_PICTURES@];
  const faces = ['NotoSansCJKjp-Bold.otf'];
  const stallMs = 30000;

  // Bytes expected (where the server said) and fetched, by file.
  const sizes = new Map(), fetched = new Map();
  function showProgress() {
    let want = 0, got = 0;
    for (const [name, size] of sizes) {
      want += size;
      got += fetched.get(name) || 0;
    }
    if (want) bar.value = Math.min(1, got / want);
  }

  // The fetches that got no answer, as name -> a call that tries again.
  const unanswered = new Map();
  function noAnswer(name, again) {
    unanswered.set(name, again);
    problem.querySelector('span').textContent =
      'No answer from the server for ' + [...unanswered.keys()].join(', ') + '.';
    problem.hidden = false;
  }
  problem.querySelector('button').addEventListener('click', function() {
    problem.hidden = true;
    const again = [...unanswered.values()];
    unanswered.clear();
    for (const attempt of again) attempt();
  });

  // The body of a response, counted into the bar as it comes; rejects when
  // nothing has come for a while.
  function read(name, response, abort) {
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    let stall = setTimeout(abort, stallMs);
    function next() {
      return reader.read().then(function(part) {
        clearTimeout(stall);
        if (part.done) return;
        chunks.push(part.value);
        length += part.value.length;
        fetched.set(name, length);
        showProgress();
        stall = setTimeout(abort, stallMs);
        return next();
      });
    }
    return next().then(function() {
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    });
  }

  // Bytes as the file had them: unpacked unless the server already did so,
  // as one that sends them with a content coding does.
  function unpack(bytes) {
    if (bytes[0] !== 0x1F || bytes[1] !== 0x8B) return bytes;
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); });
  }

  // A file of the page, fetched compressed: its bytes, or null when the
  // server answers that it has no such file. Waits for the player to try
  // again as long as there is no answer.
  function get(name) {
    return new Promise(function(resolve) {
      function attempt() {
        const control = new AbortController();
        const abort = function() { control.abort(); };
        const stall = setTimeout(abort, stallMs);
        fetched.delete(name);
        fetch(name + '.gz', {signal: control.signal}).then(function(response) {
          clearTimeout(stall);
          if (response.status === 404 || response.status === 410) {
            resolve(null);
            return;
          }
          if (!response.ok) throw new Error(response.status);
          const size = Number(response.headers.get('Content-Length'));
          if (size) sizes.set(name, size);
          return read(name, response, abort).then(unpack).then(resolve);
        }).catch(function() {
          clearTimeout(stall);
          noAnswer(name, attempt);
        });
      }
      attempt();
    });
  }

  function printErr(line) {
    console.warn(line);
    notices.textContent += line + '\n';
  }

  function lacking(name) {
    loading.hidden = true;
    printErr('kestravon: the server has no ' + name + '.gz, a part of this page');
  }

  // All fetched at once, from the start.
  get('kestravon.js').then(function(bytes) {
    if (!bytes) return lacking('kestravon.js');
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
    document.body.appendChild(script);
  });
  const program = get('kestravon.wasm');
  const files = Promise.all(pictures.map(function(name) {
    return get(name).then(function(bytes) { return ['/' + name, bytes]; });
  }).concat(faces.map(function(name) {
    return get(name).then(function(bytes) { return ['/faces/' + name, bytes]; });
  })));

  function showFullscreen() {
    fullscreen.hidden = !document.fullscreenEnabled || !!document.fullscreenElement ||
      !window.matchMedia('(pointer: coarse)').matches;
  }
  fullscreen.addEventListener('click', function() {
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function() {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function() {});
  });
  document.addEventListener('fullscreenchange', showFullscreen);
  showFullscreen();

  return {
    canvas: document.getElementById('screen'),
    keyField: document.getElementById('keys'),
    thisProgram: 'kestravon',
    print: function(line) { console.log(line); },
    printErr: printErr,
    instantiateWasm: function(imports, receive) {
      program.then(function(bytes) {
        if (!bytes) return lacking('kestravon.wasm');
        return WebAssembly.instantiate(bytes, imports).then(function(result) {
          receive(result.instance, result.module);
        });
      });
      return {};
    },
    preRun: [function(module) {
      module.addRunDependency('files');
      module.FS.mkdir('/faces');
      files.then(function(all) {
        for (const [file, bytes] of all) {
          if (bytes) module.FS.writeFile(file, bytes);
        }
        module.removeRunDependency('files');
      });
    }],
    // Once the page has all it needs, the service worker that keeps its files
    // for the next load (sw.js), and a look for a new version of it.
    onRuntimeInitialized: function() {
      loading.hidden = true;
      if (!('serviceWorker' in navigator)) return;
      navigator.serviceWorker.register('sw.js').then(function(registration) {
        return registration.update();
      }).catch(function() {});
    },
    onExit: function(code) { Module.exitCode = code; },
  };
})();
