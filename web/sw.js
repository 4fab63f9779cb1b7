// Keeps every file of the game so that it starts with no network after the first
// visit. The cache is named by the build's version: a new build fills a new cache and
// the old ones are removed once it takes over.
'use strict';
var CACHE = 'tobrenna-@VERSION@';
var FILES = [@FILES@];

// The page has fetched these files just before (it sets the worker up once they are
// all in): they come from the browser's own cache, so a first visit downloads each file
// once. A file listed with its version (?v=) is that version whatever the cache holds;
// any other is checked with the server first, since the cache may still hold the one of
// the version before (unchanged, the server answers without sending it again).
self.addEventListener('install', function (event) {
  var fresh = FILES.map(function (f) { return new Request(f, {cache: /\?v=/.test(f) ? 'default' : 'no-cache'}); });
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
    if (hit) return hit;
    // The page by another of its names (./index.html) is the page.
    if (event.request.mode !== 'navigate') return fetch(event.request);
    return caches.match('./', {cacheName: CACHE}).then(function (page) { return page || fetch(event.request); });
  }));
});
