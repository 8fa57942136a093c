// The page around the program (kestravon.js): the files it reads, fetched
// into its file system before it starts (the pictures into its working folder,
// the face into /faces); its lines for the player on the console and on the
// page. A file the page lacks is left out, and the program says so as on the
// desktop. On a phone, a control that takes the page fullscreen, in landscape
// where the browser lets the page lock it.
var Module = (function() {
  const notices = document.getElementById('notices');
  const fullscreen = document.getElementById('fullscreen');
  const pictures = [@KESTRAVON_PAGE_PICTURES@];
  const faces = ['NotoSansCJKjp-Bold.otf'];

  function fetchInto(module, name, folder) {
    return fetch(name).then(function(response) {
      if (!response.ok) return;
      return response.arrayBuffer().then(function(bytes) {
        module.FS.writeFile(folder + name, new Uint8Array(bytes));
      });
    }, function() {});
  }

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
    printErr: function(line) {
      console.warn(line);
      notices.textContent += line + '\n';
    },
    preRun: [function(module) {
      module.addRunDependency('files');
      module.FS.mkdir('/faces');
      const loads = pictures.map(function(name) { return fetchInto(module, name, '/'); })
        .concat(faces.map(function(name) { return fetchInto(module, name, '/faces/'); }));
      Promise.all(loads).then(function() { module.removeRunDependency('files'); });
    }],
    onExit: function(code) { Module.exitCode = code; },
  };
})();
