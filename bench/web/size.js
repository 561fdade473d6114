// The size: every response the page gets, from the browser's own network
// events (the DevTools protocol's Network domain), while Orbilux's page
// loads, runs, and is given each sample model from the menu; each body's
// bytes as received and gzipped (gzip -9).
'use strict';
const zlib = require('zlib');
const {models, freshPage, openOrbilux, settle, chooseModel} = require('./session');
const {frameProbe} = require('./drag');

// Records each request's response and end in requests (by request id).
function watchNetwork(client, requests, phase) {
  client.on('Network.responseReceived', event => {
    requests.set(event.requestId, {
      url: event.response.url,
      status: event.response.status,
      type: event.response.mimeType,
      phase: phase.name,
    });
  });
  client.on('Network.loadingFinished', event => {
    const request = requests.get(event.requestId);
    if (request)
      request.wire = event.encodedDataLength;
  });
  client.on('Network.loadingFailed', event => {
    requests.set(event.requestId, Object.assign(requests.get(event.requestId) || {url: '?'},
                                                {failed: event.errorText}));
  });
}

// A response's body, its bytes and its gzip -9 bytes.
async function bodySizes(client, requestId) {
  const response = await client.send('Network.getResponseBody', {requestId});
  const body = Buffer.from(response.body, response.base64Encoded ? 'base64' : 'utf8');
  return {bytes: body.length, gzipped: zlib.gzipSync(body, {level: 9}).length};
}

// Resolves to [{url, status, type, phase, wire, bytes, gzipped, failed}],
// phase "start" for what came before the page ran, "models" after.
async function measureSize(browser, url) {
  const {context, page} = await freshPage(browser);
  try {
    const client = await page.createCDPSession();
    const requests = new Map();
    const phase = {name: 'start'};
    watchNetwork(client, requests, phase);
    await client.send('Network.enable');
    await page.evaluateOnNewDocument(frameProbe);
    await openOrbilux(page, url);
    await settle(page);
    phase.name = 'models';
    for (const model of models)
      await chooseModel(page, model);
    const list = [];
    for (const [id, request] of requests) {
      const sizes = request.failed ? {bytes: 0, gzipped: 0} : await bodySizes(client, id);
      list.push(Object.assign(request, sizes));
    }
    return list;
  } finally {
    await context.close();
  }
}

module.exports = {measureSize};
