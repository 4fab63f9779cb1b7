// Keeps every file of the game so that it starts with no network after the first
// visit. The cache is named by the build's version: a new build fills a new cache and
// the old ones are removed once it takes over.
'use strict';
var CACHE = 'tobrenna-@VERSION@';
var FILES = [@FILES@];
// Each file's size and SHA-256, as the build made it.
var CHECKS = {@CHECKS@};

// A file as it came, once it is the build's own: anything else (an error, or a page the
// server gives in its place while the site is being replaced) fails the whole new version,
// and the version already kept plays on.
function checked(file, response) {
  if (!response.ok) throw new Error(file + ': the server answered ' + response.status);
  var want = CHECKS[file];
  return response.arrayBuffer().then(function (bytes) {
    if (!want || bytes.byteLength !== want[0]) throw new Error(file + ': not the file this version lists');
    return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
      var hex = Array.from(new Uint8Array(digest), function (b) { return (b < 16 ? '0' : '') + b.toString(16); });
      if (hex.join('') !== want[1]) throw new Error(file + ': not the file this version lists');
      return new Response(bytes, {status: response.status, statusText: response.statusText, headers: response.headers});
    });
  });
}

// The page has fetched these files just before (it sets the worker up once they are
// all in): they come from the browser's own cache, so a first visit downloads each file
// once. A file listed with its version (?v=) is that version whatever the cache holds;
// any other is checked with the server first, since the cache may still hold the one of
// the version before (unchanged, the server answers without sending it again). Each is
// checked before any is kept; one that is not the build's own is asked of the server once
// more, past the browser's cache.
self.addEventListener('install', function (event) {
  var answers = FILES.map(function (f) {
    var get = function (mode) {
      return fetch(new Request(f, {cache: mode})).then(function (response) { return checked(f, response); });
    };
    return get(/\?v=/.test(f) ? 'default' : 'no-cache').catch(function () { return get('reload'); });
  });
  event.waitUntil(Promise.all(answers).then(function (responses) {
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(FILES.map(function (f, i) { return cache.put(f, responses[i]); }));
    });
  }).catch(function (why) {
    return caches.delete(CACHE).then(function () { throw why; });
  }).then(function () { return self.skipWaiting(); }));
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
