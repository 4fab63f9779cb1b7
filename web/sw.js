// Keeps every file of the game so that it starts with no network after the first
// visit. The cache is named by the build's version: a new build fills a new cache and
// the old ones are removed once it takes over.
'use strict';
var CACHE = 'tobrenna-@VERSION@';
var FILES = [@FILES@];

// The files come from the server itself, not from the browser's own cache, which may
// still hold those of the version before.
self.addEventListener('install', function (event) {
  var fresh = FILES.map(function (f) { return new Request(f, {cache: 'reload'}); });
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(fresh); })
                      .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('tobrenna-') === 0 && n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The game's own files come from the cache; anything else, or a file the cache lacks,
// from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  // (match, not open: opening the cache of a version already replaced would make it again)
  event.respondWith(caches.match(event.request, {ignoreSearch: true, cacheName: CACHE}).then(function (hit) {
    return hit || fetch(event.request);
  }));
});
