// A static web server for the browser stage: serves one folder on
// 127.0.0.1 only (never another interface), on a free port, with the MIME
// types a browser needs (WebAssembly streams only as application/wasm).
// Nothing is cached, so every load of the page fetches what it needs, and
// every request is kept with its status for the checks.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// The file a request's path names inside folder, or null for a path that
// would leave it.
function fileFor(folder, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath.split('?')[0]);
  } catch (e) {
    return null;
  }
  if (name.endsWith('/'))
    name += 'index.html';
  const file = path.join(folder, path.normalize(name));
  return file.startsWith(folder + path.sep) ? file : null;
}

// Starts serving folder; resolves to {url, requests, close()}, requests being
// [{path, status}] in the order they came. With isolated, the pages are
// cross-origin isolated (the two headers a page built with threads needs
// for its shared memory).
function serve(folder, {isolated = false} = {}) {
  const root = path.resolve(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    const file = fileFor(root, request.url);
    fs.readFile(file || '', (error, body) => {
      const status = error ? 404 : 200;
      requests.push({path: request.url, status: status});
      if (error) {
        response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8'});
        response.end('Not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      };
      if (isolated) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      response.writeHead(status, headers);
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: 'http://127.0.0.1:' + server.address().port + '/',
        requests: requests,
        close: () => new Promise(done => server.close(done)),
      });
    });
  });
}

module.exports = {serve};
