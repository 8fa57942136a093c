// The page around the program (kestravon.js): the files it reads, fetched
// into its file system before it starts (the pictures into its working folder,
// the face into /faces); its lines for the player on the console and on the
// page. A file the page lacks is left out, and the program says so as on the
// desktop.
var Module = (function() {
  const notices = document.getElementById('notices');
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

  return {
    canvas: document.getElementById('screen'),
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
