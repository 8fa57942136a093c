// The page's service worker (sw.js, made by service_worker.cmake): keeps the
// page's files, so that a page opened once plays again with no network.
//
// The files are kept together under the page's version, a digest of them all:
// a page is always its own files of one version, served from here first. A
// new version, seen as this script changes, is fetched whole as it installs,
// then takes over at once: the load after it is published fetches it, the
// one after that plays it.
const version = '@KESTRAVON_PAGE_VERSION@';
const files = [@KESTRAVON_PAGE_FILES@];
const scope = new URL('./', self.location).href;
const prefix = 'kestravon ' + scope + ' ';
const kept = prefix + version;

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(kept).then(function(cache) {
    return cache.addAll(files.map(function(name) { return new Request(name, {cache: 'no-cache'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.startsWith(prefix) && name !== kept; })
      .map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

// A file of the page (the page's folder itself being its index.html), from
// what is kept; anything else, and a file not kept, from the network.
self.addEventListener('fetch', function(event) {
  const url = new URL(event.request.url);
  url.search = '';
  url.hash = '';
  if (event.request.method !== 'GET' || !url.href.startsWith(scope)) return;
  const name = url.href.slice(scope.length) || 'index.html';
  if (!files.includes(name)) return;
  event.respondWith(caches.open(kept).then(function(cache) { return cache.match(name); }).then(function(hit) {
    return hit || fetch(event.request);
  }));
});
