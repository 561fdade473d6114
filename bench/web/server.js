// A static file server on 127.0.0.1 for the bench: Orbilux's folder under
// /orbilux/ and the bench's own plain page as /plain.html. Files are sent as
// they are, uncompressed, with their type and length and no caching headers,
// as the simplest static host would send them.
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

// The file a request's path names, or null outside the served files.
function fileFor(folder, plainPage, urlPath) {
  if (urlPath == '/plain.html')
    return plainPage;
  if (!urlPath.startsWith('/orbilux/'))
    return null;
  let relative = decodeURIComponent(urlPath.slice('/orbilux/'.length));
  if (relative == '' || relative.endsWith('/'))
    relative += 'index.html';
  const file = path.resolve(folder, relative);
  return file.startsWith(path.resolve(folder) + path.sep) ? file : null;
}

function serve(folder, plainPage, request, response) {
  const file = fileFor(folder, plainPage, new URL(request.url, 'http://127.0.0.1').pathname);
  fs.readFile(file || '', (error, body) => {
    if (error) {
      response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'});
      response.end('Not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
    });
    response.end(body);
  });
}

// Starts the server on a free port; resolves to {origin, close()}.
function startServer(folder, plainPage) {
  const server = http.createServer((request, response) => serve(folder, plainPage, request, response));
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        origin: 'http://127.0.0.1:' + server.address().port,
        close: () => new Promise(done => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

module.exports = {startServer};
