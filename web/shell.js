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

  // (Whether WebGL gives a context is found when the game makes its own: a context made
  // only to look costs a phone a long moment at the start.)
  function canRun() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return false;
    return typeof WebGLRenderingContext === 'function';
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

  // The data folder is kept in IndexedDB, a record a file (the database "/data", its store
  // "FILE_DATA", keyed by path, {timestamp, mode, contents} as earlier versions of the page
  // wrote it), read once at start into the module's folder in memory and written back after
  // every event that saved something and when the page is hidden. Only the game's own files
  // directly in its folder are read; any other record (another key, a path elsewhere, a record
  // of another shape) is never read into the game and never changed. Each record written
  // carries a writer's mark: a page writes over a record only while it holds the mark it read
  // or wrote there itself, so a page left open beside another that saved since never writes
  // its older copy over the newer one. A failed write stays to be done: it is tried again (the
  // database opened again) a few seconds later and at the next save.
  var saved = (function () {
    var DB = '/data', STORE = 'FILE_DATA', RETRY_MS = 5000;
    var ownFile = /^\/data\/tobrenna-[A-Za-z0-9_-]*\.store(\.damaged-\d+(-\d+)?)?$/;
    var cannotKeep = 'Progress cannot be kept right now: the browser refuses to store it. The game plays on ' +
                     'and keeps trying.';
    var cannotRead = 'The saved game cannot be read right now: this visit starts from the beginning and leaves ' +
                     'the saved game as it is. Reload to try again.';
    var otherTab = 'This game was saved in another tab since this one opened: what is played here is not kept. ' +
                   'Reload to play on from the saved game.';
    var db = null, readFailed = false, told = false;
    var marks = new Map();    // path -> the writer's mark of its record as this page last read or wrote it
    var written = new Map();  // path -> the bytes IndexedDB holds for it, as far as this page knows
    var refused = new Set();  // paths another page wrote since: not written from here any more
    var writing = false, dirty = false, retryTimer = null, waiting = [];
    var me = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2), count = 0;

    function tell(text) {
      if (told) return;  // one notice until a write gets through again
      told = true;
      notice(text);
    }
    function forget() {
      if (db) { try { db.close(); } catch (e) { /* already closed */ } }
      db = null;
    }
    function withStore(request) {
      return function () {
        var base = request.result;
        if (base.objectStoreNames.contains(STORE)) return;
        base.createObjectStore(STORE).createIndex('timestamp', 'timestamp', {unique: false});
      };
    }
    // The database, opened (its store made when it has none) when it is not open yet.
    function open(whenOpen) {
      if (db) { whenOpen(null, db); return; }
      // Answered once: an open that succeeds after it was given up on (blocked by a page of an
      // earlier version that keeps the database open) is closed again.
      var answered = false;
      var done = function (err, base) {
        if (answered) {
          if (base && base !== db) base.close();
          return;
        }
        answered = true;
        whenOpen(err, base);
      };
      var opened = function (base) {
        if (answered) { base.close(); return; }
        base.onversionchange = function () { if (db === base) forget(); };
        base.onclose = function () { if (db === base) db = null; };  // the site's data cleared, say
        db = base;
        done(null, base);
      };
      var attempt = function (version) {
        var request;
        try {
          request = version ? indexedDB.open(DB, version) : indexedDB.open(DB);
        } catch (e) {
          done(e);
          return;
        }
        request.onupgradeneeded = withStore(request);
        request.onerror = function () { done(request.error || new Error('IndexedDB cannot be opened')); };
        request.onblocked = function () { done(new Error('IndexedDB is held by another page')); };
        request.onsuccess = function () {
          var base = request.result;
          if (base.objectStoreNames.contains(STORE)) { opened(base); return; }
          // A database without its store (dropped, or made by something else): one version up, with it.
          var next = base.version + 1;
          base.close();
          if (version) done(new Error('IndexedDB has no ' + STORE)); else attempt(next);
        };
      };
      attempt(0);
    }
    function bytesOf(value) {
      var c = value && typeof value === 'object' ? value.contents : null;
      if (c instanceof Uint8Array) return c;
      if (c instanceof ArrayBuffer) return new Uint8Array(c);
      return null;
    }
    function regularFile(mode) { return mode === undefined || (typeof mode === 'number' && (mode & 61440) === 32768); }
    function markOf(record) { return record && typeof record.writer === 'string' ? record.writer : null; }
    function same(a, b) {
      if (!a || !b || a.length !== b.length) return false;
      for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
      return true;
    }

    // Reads the game's own files into its folder; done() once they are there (or could not be read).
    function load(done) {
      var fail = function () {
        forget();
        readFailed = true;
        tell(cannotRead);
        done();
      };
      open(function (err, base) {
        if (err) { fail(); return; }
        var aside = [];
        try {
          var tx = base.transaction([STORE], 'readonly');
          var cursor = tx.objectStore(STORE).openCursor();
          cursor.onsuccess = function () {
            var c = cursor.result;
            if (!c) return;
            if (typeof c.key === 'string' && ownFile.test(c.key)) {
              var bytes = bytesOf(c.value);
              if (bytes && regularFile(c.value.mode)) {
                try {
                  FS.writeFile(c.key, bytes);
                  marks.set(c.key, markOf(c.value));
                  written.set(c.key, bytes);
                } catch (e) { /* left for another visit */ }
              } else {
                aside.push({key: c.key, value: c.value});  // a record under a name of the game's that it cannot read
              }
            }
            c.continue();
          };
          tx.oncomplete = function () { setAside(base, aside, done); };
          tx.onabort = fail;
        } catch (e) {
          fail();
        }
      });
    }
    // An unreadable record under a name of the game's is kept as it was, under a name the game
    // never reads, and its own name is free for the game again.
    function setAside(base, aside, done) {
      if (!aside.length) { done(); return; }
      try {
        var tx = base.transaction([STORE], 'readwrite');
        var files = tx.objectStore(STORE);
        aside.forEach(function (r) {
          files.put(r.value, r.key + '.unreadable-' + Date.now());
          files.delete(r.key);
        });
        tx.oncomplete = function () { done(); };
        // Left where it is: the game's writes to that name then wait for a visit that can set it aside.
        tx.onabort = function () { aside.forEach(function (r) { marks.set(r.key, '(unread)'); }); done(); };
      } catch (e) {
        aside.forEach(function (r) { marks.set(r.key, '(unread)'); });
        done();
      }
    }

    // The folder's files and the files gone from it since IndexedDB had them: [{path, bytes, mode,
    // changed}], bytes null for a file gone. Empty when nothing changed.
    function changes() {
      var out = [], here = new Set(), names = [], any = false;
      try { names = FS.readdir(dataDir); } catch (e) { return out; }
      names.forEach(function (name) {
        var path = dataDir + '/' + name;
        try {
          var st = FS.stat(path);
          if (!FS.isFile(st.mode) || refused.has(path)) return;
          here.add(path);
          var bytes = FS.readFile(path), changed = !same(bytes, written.get(path));
          any = any || changed;
          out.push({path: path, bytes: bytes, mode: st.mode, changed: changed});
        } catch (e) { /* gone in between */ }
      });
      written.forEach(function (bytes, path) {
        if (here.has(path) || refused.has(path)) return;
        any = true;
        out.push({path: path, bytes: null, changed: true});
      });
      return any ? out : [];
    }
    function settle(err) {
      var w = waiting;
      waiting = [];
      w.forEach(function (f) { f(err); });
    }
    function failed(err) {
      writing = false;
      dirty = true;
      forget();
      tell(cannotKeep);
      if (retryTimer === null) retryTimer = setTimeout(function () { retryTimer = null; write(); }, RETRY_MS);
      settle(err || new Error('not saved'));
    }
    function write() {
      if (writing) { dirty = true; return; }
      dirty = false;
      var todo = changes();
      if (!todo.length) { settle(null); return; }
      writing = true;
      open(function (err, base) {
        if (err) { failed(err); return; }
        var tx;
        try {
          tx = base.transaction([STORE], 'readwrite');
        } catch (e) {
          failed(e);
          return;
        }
        var files = tx.objectStore(STORE), done = [], others = [];
        todo.forEach(function (change) {
          var current = files.get(change.path);
          current.onsuccess = function () {
            // Absent (never written, or the site's data cleared): free, and a file that did not change
            // is written again. Present: only with this page's mark, and only when changed.
            var absent = current.result === undefined;
            if (!absent && (!marks.has(change.path) || marks.get(change.path) !== markOf(current.result))) {
              if (change.changed) others.push(change.path);
              return;
            }
            if (!change.changed && (!absent || !change.bytes)) return;
            try {
              if (change.bytes) {
                var writer = me + '-' + (++count);
                files.put({timestamp: new Date(), mode: change.mode, contents: change.bytes, writer: writer},
                          change.path);
                done.push({path: change.path, bytes: change.bytes, writer: writer});
              } else {
                files.delete(change.path);
                done.push({path: change.path, bytes: null});
              }
            } catch (e) {
              try { tx.abort(); } catch (e2) { /* already over */ }
            }
          };
        });
        tx.oncomplete = function () {
          writing = false;
          told = false;
          done.forEach(function (d) {
            if (d.bytes) {
              written.set(d.path, d.bytes);
              marks.set(d.path, d.writer);
            } else {
              written.delete(d.path);
              marks.delete(d.path);
            }
          });
          others.forEach(function (p) { refused.add(p); });
          if (others.length) notice(readFailed ? cannotRead : otherTab);
          if (dirty) write(); else settle(null);
        };
        tx.onabort = function () { failed(tx.error); };
      });
    }
    return {
      load: load,
      // Something was saved in the folder: to IndexedDB now, or after the write under way.
      persist: function () { if (started) write(); },
      // For tests: resolves once what the folder holds is in IndexedDB (rejects when a write failed).
      whenSaved: function () {
        return new Promise(function (resolve, reject) {
          waiting.push(function (err) { if (err) reject(err); else resolve(); });
          write();
        });
      }
    };
  })();
  var persist = saved.persist;

  var page = window.tobrennaPage = {
    titleShownAt: null,
    ready: function () {
      window.tobrennaFilesLoaded = true;  // the module, its data and the page: one version, all in
      try {
        FS.mkdir(dataDir);
      } catch (e) { /* there already */ }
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
      saved.load(start);
    },
    persist: persist,
    whenSaved: saved.whenSaved,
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
        setTimeout(fetchLateFiles, 0);  // in a task of its own, not in the title's first frame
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
        if (bits[0]) late.push({name: bits[0], version: bits[1] || '', stem: bits[0].replace(/\.[^./]*$/, '')});
      });
    } catch (e) { /* no late files: everything came in the first download */ }
    // The game's order changes as it goes (the next question is drawn at each answer):
    // it is asked again before each fetch, and the list sorted again when it changed. (Each
    // file's place is looked up once a sort, not at each comparison: sorting at each fetch,
    // with the places looked up at each comparison, cost a phone most of a second in all.)
    var lastOrder = null;  // the game's order the rest of the list is in already
    var lastMark = null;   // and the game's mark of that order (asked for at every fetch, the order only when it moved)
    function reorder(from) {
      var rank = {}, order;
      try {
        var mark = Module.ccall('tobrenna_fetch_order_mark', 'number', [], []);
        if (mark === lastMark && mark !== -1) return;
        lastMark = mark;
        order = Module.ccall('tobrenna_fetch_order', 'string', [], []);
        if (order === lastOrder) return;
        JSON.parse(order).forEach(function (s, i) { rank[s] = i; });
      } catch (e) { return; /* the game's order is unknown: the list's own order */ }
      lastOrder = order;
      var rest = late.slice(from);
      rest.forEach(function (f) { f.at = f.stem in rank ? rank[f.stem] : late.length; });
      rest.sort(function (a, b) { return a.at - b.at; });
      for (var i = 0; i < rest.length; i++) late[from + i] = rest[i];
    }
    page.lateFiles = late.map(function (f) { return f.name; });
    var next = 0, running = 0, done = 0;
    // Files that came in are handed to the game one a task: several answers that land
    // together would otherwise all be written in the one task, holding the page.
    var arrived = [], handing = false;
    function handOne() {
      var a = arrived.shift();
      FS.createPath('/', 'content/' + a.file.name.replace(/\/?[^/]*$/, ''), true, true);
      FS.writeFile('/content/' + a.file.name, new Uint8Array(a.bytes));
      if (started) Module.ccall('tobrenna_file_arrived', null, ['string'], [a.file.name]);
      done++;
      handing = arrived.length > 0;
      if (handing) setTimeout(handOne, 0);
      more();
    }
    function one(file, tries) {
      running++;
      fetch(file.version ? file.name + '?v=' + file.version : file.name).then(function (r) {
        if (!r.ok) throw new Error(String(r.status));
        return r.arrayBuffer();
      }).then(function (bytes) {
        running--;
        arrived.push({file: file, bytes: bytes});
        if (!handing) {
          handing = true;
          setTimeout(handOne, 0);
        }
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

  // Opening the page's audio holds a phone for a long moment, and nothing is heard before
  // the first touch anyway: SDL is handed an audio context that opens the browser's own at
  // that touch (the first resume), at 44.1 kHz, the rate the game's sounds are made at and
  // the rate it tells SDL from the start. Until then its clock stands at 0, as a held
  // context's does, so what the game started is heard from its start. (Where the browser
  // has only webkitAudioContext, which takes no rate, SDL opens its own at the start.)
  function audioOpenedAtFirstTouch() {
    var Audio = window.AudioContext;
    if (typeof Audio !== 'function') return undefined;
    var RATE = 44100;
    var output = null;  // SDL's processor node, until the real one is made
    var real = null;
    var sdl = {};
    var waiting = {
      sampleRate: RATE, currentTime: 0, state: 'suspended', destination: null,
      createScriptProcessor: function (size, inputs, outputs) {
        output = {size: size, inputs: inputs, outputs: outputs, onaudioprocess: null, gone: false,
                  connect: function () {}, disconnect: function () { output.gone = true; }};
        return output;
      },
      resume: function () {
        if (waiting.state === 'closed') return Promise.resolve();
        return open().resume();
      },
      suspend: function () { return Promise.resolve(); },
      close: function () { waiting.state = 'closed'; return Promise.resolve(); }
    };
    function open() {
      if (real) return real;
      real = new Audio({sampleRate: RATE});
      if (output && !output.gone && sdl.audio) {
        var node = real.createScriptProcessor(output.size, output.inputs, output.outputs);
        node.onaudioprocess = output.onaudioprocess;
        node.connect(real.destination);
        sdl.audio.scriptProcessorNode = node;
      }
      sdl.audioContext = real;
      return real;
    }
    sdl.audioContext = waiting;
    return sdl;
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
    SDL2: audioOpenedAtFirstTouch(),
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
