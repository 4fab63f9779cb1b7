#!/usr/bin/env python3
"""Serves the browser version's site as a phone should get it.

    python3 tools/web/serve.py SITE_DIR [--port PORT] [--bind ADDRESS] [--log FILE]

Each file is sent the way the browser asks and the site has it: NAME.br (brotli) or
NAME.gz (gzip) beside NAME goes out with its Content-Encoding, else NAME itself. A file
asked for with its version (?v=HASH, where HASH is the start of the SHA-256 of the file
now on disk) may be kept by the browser for a year; every other answer is "no-cache",
checked against its ETag each time (a 304 sends no body). With --log, one line a
request is written to FILE: the path, the status and the bytes of the body sent, so a
test can count what a visit transferred. Port 0 takes a free one; the first line on
standard output is "serving http://ADDRESS:PORT/".
"""
import argparse
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
    '.png': 'image/png', '.svg': 'image/svg+xml', '.webp': 'image/webp', '.ogg': 'audio/ogg',
    '.txt': 'text/plain; charset=utf-8', '.ttf': 'font/ttf',
}
YEAR = 365 * 24 * 3600


class Files:
    """What the site holds, read once per change of a file (size and time)."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.known = {}  # path -> (stamp, sha256 hex)

    def path_of(self, url_path):
        rel = urllib.parse.unquote(url_path).lstrip('/')
        if rel == '' or rel.endswith('/'):
            rel += 'index.html'
        full = os.path.realpath(os.path.join(self.root, rel))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def digest(self, full):
        st = os.stat(full)
        stamp = (st.st_size, st.st_mtime_ns)
        with self.lock:
            hit = self.known.get(full)
            if hit and hit[0] == stamp:
                return hit[1]
        h = hashlib.sha256()
        with open(full, 'rb') as f:
            for block in iter(lambda: f.read(1 << 20), b''):
                h.update(block)
        with self.lock:
            self.known[full] = (stamp, h.hexdigest())
        return h.hexdigest()


def accepted(header):
    """The encodings an Accept-Encoding header takes (those not refused with q=0)."""
    found = set()
    for part in (header or '').split(','):
        bits = [b.strip() for b in part.split(';')]
        if not bits[0]:
            continue
        q = 1.0
        for b in bits[1:]:
            if b.startswith('q='):
                try:
                    q = float(b[2:])
                except ValueError:
                    q = 0
        if q > 0:
            found.add(bits[0].lower())
    return found


def make_handler(files, log):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'
        server_version = 'tobrenna-site'

        def log_message(self, fmt, *args):  # the request log is our own (--log)
            pass

        def do_HEAD(self):
            self.answer(send_body=False)

        def do_GET(self):
            self.answer(send_body=True)

        def answer(self, send_body):
            url = urllib.parse.urlsplit(self.path)
            full = files.path_of(url.path)
            if full is None:
                self.plain(404, b'not found\n', send_body)
                return
            digest = files.digest(full)
            version = urllib.parse.parse_qs(url.query).get('v', [''])[0]
            # The body: a precompressed form when the browser takes it and it is newer than the file.
            body_path, encoding = full, None
            ok = accepted(self.headers.get('Accept-Encoding'))
            for name, suffix in (('br', '.br'), ('gzip', '.gz')):
                if name in ok and os.path.isfile(full + suffix) and \
                        os.stat(full + suffix).st_mtime_ns >= os.stat(full).st_mtime_ns:
                    body_path, encoding = full + suffix, name
                    break
            etag = '"%s%s"' % (digest[:32], '-' + encoding if encoding else '')
            headers = {'Content-Type': TYPES.get(os.path.splitext(full)[1], 'application/octet-stream'),
                       'ETag': etag, 'Vary': 'Accept-Encoding'}
            if version and digest.startswith(version) and len(version) >= 8:
                headers['Cache-Control'] = 'public, max-age=%d, immutable' % YEAR
            else:
                headers['Cache-Control'] = 'no-cache'
            if encoding:
                headers['Content-Encoding'] = encoding
            if etag in [t.strip() for t in self.headers.get('If-None-Match', '').split(',')]:
                self.send_response(304)
                for k, v in headers.items():
                    if k not in ('Content-Type', 'Content-Encoding'):
                        self.send_header(k, v)
                self.send_header('Content-Length', '0')
                self.end_headers()
                self.record(url.path, 304, 0)
                return
            size = os.path.getsize(body_path)
            self.send_response(200)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header('Content-Length', str(size))
            self.end_headers()
            sent = 0
            if send_body:
                try:
                    with open(body_path, 'rb') as f:
                        for block in iter(lambda: f.read(1 << 16), b''):
                            self.wfile.write(block)
                            sent += len(block)
                except (BrokenPipeError, ConnectionResetError):
                    pass
            self.record(url.path, 200, sent, encoding)

        def plain(self, status, text, send_body):
            self.send_response(status)
            self.send_header('Content-Type', 'text/plain; charset=utf-8')
            self.send_header('Content-Length', str(len(text)))
            self.send_header('Cache-Control', 'no-cache')
            self.end_headers()
            if send_body:
                self.wfile.write(text)
            self.record(urllib.parse.urlsplit(self.path).path, status, len(text) if send_body else 0)

        def record(self, path, status, sent, encoding=None):
            if not log:
                return
            with log_lock:
                log.write('%s %d %d %s\n' % (path, status, sent, encoding or '-'))
                log.flush()

    log_lock = threading.Lock()
    return Handler


def main():
    ap = argparse.ArgumentParser(description='Serves the browser version of Tobrenna.')
    ap.add_argument('site')
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--bind', default='0.0.0.0')
    ap.add_argument('--log')
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        sys.exit('serve: %s holds no site (no index.html): build it with bash scripts/web.sh --build-only' % args.site)
    log = open(args.log, 'a', encoding='utf-8') if args.log else None
    server = http.server.ThreadingHTTPServer((args.bind, args.port), make_handler(Files(args.site), log))
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print('serving http://%s:%d/' % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
