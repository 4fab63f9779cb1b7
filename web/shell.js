// The page around the game: checks what the browser can do, keeps the saved progress
// in IndexedDB, turns the page's life (hidden, shown, Back) into the game's, and
// shows the cards (loading, turn the phone, play again, cannot run).
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  function card(id, shown) { document.getElementById(id).classList.toggle('shown', shown); }
  var noticeShown = {};
  function notice(text) {
    if (noticeShown[text]) return;  // each message once
    noticeShown[text] = true;
    var n = document.getElementById('notice');
    n.textContent = text;
    n.classList.add('shown');
    setTimeout(function () { n.classList.remove('shown'); }, 8000);
  }

  function canRun() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return false;
    try {
      var probe = document.createElement('canvas');
      return !!(probe.getContext('webgl2') || probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }
  if (!canRun()) {
    card('loading', false);
    card('unsupported', true);
    return;
  }

  // The version of each of the game's large files (the start of its SHA-256), written in
  // by the site's build: asked for with it, a file is the one this page was made with,
  // and a server may let the browser keep it for good.
  var fileVersions = {};
  function versioned(name) { return fileVersions[name] ? name + '?v=' + fileVersions[name] : name; }

  var dataDir = '/data';
  var started = false;
  var storageBroken = false;
  var cannotKeep = 'Progress cannot be kept in this browser: the game plays on, but will start afresh next time.';

  // Writes to IndexedDB one at a time; a request during a write is done after it.
  var writing = false, again = false;
  function persist() {
    if (!started || storageBroken) return;
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) {
        storageBroken = true;
        notice(cannotKeep);
        return;
      }
      if (again) { again = false; persist(); }
    });
  }

  var page = window.tobrennaPage = {
    titleShownAt: null,
    ready: function () {
      window.tobrennaFilesLoaded = true;  // the module, its data and the page: one version, all in
      try {
        FS.mkdir(dataDir);
        FS.mount(IDBFS, {}, dataDir);
      } catch (e) {
        storageBroken = true;
      }
      var start = function () {
        started = true;
        card('loading', false);
        // Browsers may drop a site's storage after days without a visit unless it is kept.
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
        // A test replays a game with ?seed=N; a player gets a fresh one.
        var seed = /[?&]seed=(\d{1,19})(?:&|$)/.exec(location.search);
        Module.ccall('tobrenna_start', null, ['string', 'string'], [dataDir, seed ? seed[1] : '']);
        // Back stays inside the game: an entry of our own is always on top of the history.
        history.pushState({tobrenna: true}, '');
        turnCardChanged();
      };
      if (storageBroken) { notice(cannotKeep); start(); return; }
      FS.syncfs(true, function (err) {
        if (err) { storageBroken = true; notice(cannotKeep); }
        start();
      });
    },
    persist: persist,
    ended: function () {
      persist();
      card('ended', true);
    },
    // Links leave for a new tab, with no way back into the game's page from it; only
    // web addresses (http, https) are opened. Returns whether one was.
    openLink: function (url) {
      var address;
      try {
        address = new URL(url);
      } catch (e) {
        return false;
      }
      if (address.protocol !== 'http:' && address.protocol !== 'https:') return false;
      window.open(address.href, '_blank', 'noopener,noreferrer');
      return true;
    },
    // What the canvas shows, in words, for screen readers (the game tells it when it changes).
    describeScreen: function (text) {
      document.getElementById('screen-text').textContent = text;
    },
    titleShown: function () {
      if (page.titleShownAt === null) {
        page.titleShownAt = performance.now();
        fetchLateFiles();
      }
    },
    failed: function (why) {
      card('loading', false);
      var u = document.getElementById('unsupported');
      u.innerHTML = '';
      var p = document.createElement('p');
      p.textContent = 'Tobrenna cannot start: ' + why;
      u.appendChild(p);
      card('unsupported', true);
    }
  };

  // The pictures not in the first download, fetched in the background once the title
  // shows, in the order the saved game will need them (the next question's first), a
  // few at a time, each written into the game's content folder as it comes; the game
  // shows a picture that is not there yet as loading. A fetch that fails is tried again
  // a little later. Once all are in, the service worker is set up: it keeps every file
  // for offline play, taking them from the browser's cache instead of the network.
  function fetchLateFiles() {
    var late = [];
    try {
      FS.readFile('/content/late-files.txt', {encoding: 'utf8'}).split('\n').forEach(function (line) {
        var bits = line.split(' ');
        if (bits[0]) late.push({name: bits[0], version: bits[1] || ''});
      });
    } catch (e) { /* no late files: everything came in the first download */ }
    // The game's order changes as it goes (the next question is drawn at each answer):
    // it is asked again before each fetch.
    var stem = function (n) { return n.replace(/\.[^./]*$/, ''); };
    function reorder(from) {
      var rank = {};
      try {
        JSON.parse(Module.ccall('tobrenna_fetch_order', 'string', [], [])).forEach(function (s, i) { rank[s] = i; });
      } catch (e) { return; /* the game's order is unknown: the list's own order */ }
      var rest = late.slice(from);
      var at = function (f) { return stem(f.name) in rank ? rank[stem(f.name)] : late.length; };
      rest.sort(function (a, b) { return at(a) - at(b); });
      for (var i = 0; i < rest.length; i++) late[from + i] = rest[i];
    }
    page.lateFiles = late.map(function (f) { return f.name; });
    var next = 0, running = 0, done = 0;
    function one(file, tries) {
      running++;
      fetch(file.version ? file.name + '?v=' + file.version : file.name).then(function (r) {
        if (!r.ok) throw new Error(String(r.status));
        return r.arrayBuffer();
      }).then(function (bytes) {
        FS.createPath('/', 'content/' + file.name.replace(/\/?[^/]*$/, ''), true, true);
        FS.writeFile('/content/' + file.name, new Uint8Array(bytes));
        if (started) Module.ccall('tobrenna_file_arrived', null, ['string'], [file.name]);
        running--;
        done++;
        more();
      }, function () {
        running--;
        setTimeout(function () { one(file, tries + 1); }, Math.min(30000, 1000 * Math.pow(2, tries)));
      });
    }
    function more() {
      if (running < 4 && next < late.length) reorder(next);
      while (running < 4 && next < late.length) one(late[next++], 0);
      if (done === late.length) keepOffline();
    }
    more();
  }
  function keepOffline() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    }
  }

  document.getElementById('ended').addEventListener('click', function () { location.reload(); });

  // Hidden is the app sent to the background, shown its return. While hidden, the
  // game's timers still run (the exit after a while in the background, for one).
  // The game hears of it through the canvas's own events, at its next turn; turns go
  // on a few times a second while no animation frames come.
  var hiddenTimer = null;
  function call(name) { if (started) Module.ccall(name, null, [], []); }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      persist();
      if (hiddenTimer === null) hiddenTimer = setInterval(function () { call('tobrenna_step'); }, 250);
    } else if (hiddenTimer !== null) {
      clearInterval(hiddenTimer);
      hiddenTimer = null;
    }
  });
  window.addEventListener('pagehide', persist);

  // While the card asking to turn the phone covers the game, the game's time stands
  // still (its countdown, timeouts and moving things) and so does its sound; turned
  // back, both go on from the same moment.
  var turnCard = document.getElementById('turn');
  var upright = window.matchMedia('(orientation: portrait) and (max-width: 900px)');
  var heldByCard = false, soundHeldByCard = false;
  function turnCardChanged() {
    if (!started) return;
    var covered = upright.matches && turnCard.classList.contains('armed');
    if (covered === heldByCard) return;
    heldByCard = covered;
    Module.ccall('tobrenna_hold', null, ['number'], [covered ? 1 : 0]);
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (covered && audio.state === 'running') {
      soundHeldByCard = true;
      audio.suspend().catch(function () {});
    } else if (!covered && soundHeldByCard) {
      soundHeldByCard = false;
      audio.resume().catch(function () {});
    }
  }
  if (upright.addEventListener) upright.addEventListener('change', turnCardChanged);
  else if (upright.addListener) upright.addListener(turnCardChanged);
  window.addEventListener('resize', turnCardChanged);

  // The browser's Back is the phone's Back key.
  window.addEventListener('popstate', function () {
    if (!started) return;
    history.pushState({tobrenna: true}, '');
    call('tobrenna_back');
  });

  // Browsers hold sound back until the player touches the page, and count a touch only
  // when the finger lifts (SDL asks once, at the first finger down). Every tap, click
  // and key asks again until the sound plays; the game's sounds wait for it.
  function letSoundPlay() {
    if (heldByCard) return;  // the card holds the sound until the phone is turned back
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== 'running' && audio.state !== 'closed') audio.resume().catch(function () {});
  }
  ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, letSoundPlay, true);
  });

  // No long-press menu anywhere on the page.
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // The keys reach the game when the canvas has the focus.
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });
  // The canvas's own touches are the game's: no scrolling, zooming or long-press menus.
  ['touchstart', 'touchmove'].forEach(function (type) {
    canvas.addEventListener(type, function (e) { e.preventDefault(); }, {passive: false});
  });

  // The game draws only what changed since the last frame, so the canvas keeps its pixels.
  var getContext = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    if (type === 'webgl' || type === 'webgl2' || type === 'experimental-webgl') {
      attributes = Object.assign({}, attributes || {}, {preserveDrawingBuffer: true});
    }
    return getContext.call(canvas, type, attributes);
  };

  var fill = document.querySelector('#loading .fill');
  window.Module = {
    canvas: canvas,
    tobrennaPage: page,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
    },
    onAbort: function (what) { page.failed(String(what)); },
    locateFile: function (name, prefix) { return prefix + versioned(name); }
  };

  // A page the service worker already keeps checks for a new version at once.
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) keepOffline();
  var script = document.createElement('script');
  script.src = versioned('tobrenna.js');
  script.onerror = function () { page.failed('its files cannot be loaded (no network?)'); };
  document.body.appendChild(script);
})();
