// The start: from navigation to Orbilux's page running, against the plain
// one-triangle page's first frame, loaded alternately, each load in a fresh
// browser context; and, in runs of their own with start_probe.js in the
// page, where Orbilux's start goes.
'use strict';
const fs = require('fs');
const path = require('path');
const {freshPage, waitForMark} = require('./session');
const {median} = require('./stats');

const startProbe = fs.readFileSync(path.join(__dirname, 'start_probe.js'), 'utf8');

// One load of url in a fresh context: the page's performance.now() when it
// set window[mark], and what the probe, if given, gathered.
async function timedLoad(browser, url, mark, probe) {
  const {context, page} = await freshPage(browser);
  try {
    if (probe)
      await page.evaluateOnNewDocument(probe);
    await page.goto(url);
    const at = await waitForMark(page, mark);
    const gathered = probe ? await page.evaluate(gatherStartMarks) : null;
    return {at, gathered};
  } finally {
    await context.close();
  }
}

// pages: [{url, mark}]. A first load of each, not counted, lets the browser
// start what it starts once (its GPU process's work, say); then runs rounds
// of one load of each, the order turned round every other round. Resolves
// to {first: [ms per page], times: [[ms per run] per page]}.
async function measureStart(browser, pages, runs, progress) {
  const first = [];
  for (const p of pages)
    first.push((await timedLoad(browser, p.url, p.mark)).at);
  const times = pages.map(() => []);
  for (let run = 0; run < runs; ++run) {
    progress('start: round ' + (run + 1) + ' of ' + runs);
    const order = pages.map((p, i) => i);
    if (run % 2)
      order.reverse();
    for (const i of order)
      times[i].push((await timedLoad(browser, pages[i].url, pages[i].mark)).at);
  }
  return {first, times};
}

// In the page, once it runs: the probe's marks with the resource timings,
// as one record of moments (ms from navigation) and sums.
function gatherStartMarks() {
  const m = window.orbiluxStartMarks;
  const resource = name => performance.getEntriesByType('resource').find(e => e.name.endsWith('/' + name)) || {};
  const received = name => resource(name).responseEnd;
  const requested = name => resource(name).startTime;
  const windows = m.contexts;
  return {
    moments: {
      navigation: 0,
      documentReceived: performance.getEntriesByType('navigation')[0].responseEnd,
      pageJsReceived: received('page.js'),
      jsReceived: received('orbilux.js'),
      wasmRequested: requested('orbilux.wasm'),
      wasmStart: m.wasmStart,
      wasmReceived: received('orbilux.wasm'),
      wasmReady: m.wasmReady,
      mainStart: m.mainStart,
      mainReturned: m.mainReturned,
      firstFrameStart: m.frames.length ? m.frames[0][0] : undefined,
      modelOpen: m.modelOpen,
      modelMade: m.modelMade,
      firstUpload: m.firstUpload,
      running: m.running,
    },
    frames: m.frames.length,
    windowContexts: windows.length,
    windowContextsMs: windows.reduce((sum, c) => sum + c[1], 0),
    waits: m.waits,
  };
}

// Where the start goes: each step from one moment to another.
const startSteps = [
  ['index.html received', 'navigation', 'documentReceived'],
  ['page.js received', 'documentReceived', 'pageJsReceived'],
  ['orbilux.js received (preloaded with index.html)', 'documentReceived', 'jsReceived'],
  ['orbilux.wasm fetched', 'wasmRequested', 'wasmReceived'],
  ['WebAssembly compiled (from its first bytes on) and instantiated', 'wasmStart', 'wasmReady'],
  ['runtime ready, main() starts', 'wasmReady', 'mainStart'],
  ['main(): the four windows, each a WebGL context and program', 'mainStart', 'mainReturned'],
  ['waiting for the first animation frame', 'mainReturned', 'firstFrameStart'],
  ['first frame: reshapes, up to opening the model', 'firstFrameStart', 'modelOpen'],
  ['first frame: the sample model made by the generator', 'modelOpen', 'modelMade'],
  ['first frame: the model read and prepared, its first display list made', 'modelMade', 'firstUpload'],
  // The page is told it runs from inside the frame in which the last
  // window is first drawn, just before that frame ends.
  ['the rest of the frames (the second list, drawing, text), up to running', 'firstUpload', 'running'],
];

// The medians over the probed runs: [{label, at, took}] in step order, and
// the medians of the sums.
function startParts(runs) {
  const valueOf = (run, key) => (run.moments[key] === undefined ? NaN : run.moments[key]);
  const steps = startSteps.map(([label, from, to]) => ({
    label,
    at: median(runs.map(r => valueOf(r, to)).filter(v => !isNaN(v))),
    took: median(runs.map(r => valueOf(r, to) - valueOf(r, from)).filter(v => !isNaN(v))),
  }));
  const waits = {};
  for (const name of Object.keys(runs[0].waits))
    waits[name] = {calls: median(runs.map(r => r.waits[name][0])), ms: median(runs.map(r => r.waits[name][1]))};
  return {
    steps,
    frames: median(runs.map(r => r.frames)),
    windowContexts: median(runs.map(r => r.windowContexts)),
    windowContextsMs: median(runs.map(r => r.windowContextsMs)),
    waits,
  };
}

// runs loads of Orbilux's page with the probe; resolves to startParts'.
async function measureStartParts(browser, url, runs, progress) {
  const gathered = [];
  for (let run = 0; run < runs; ++run) {
    progress('start, where the time goes: run ' + (run + 1) + ' of ' + runs);
    gathered.push((await timedLoad(browser, url, 'orbiluxRunningAt', startProbe)).gathered);
  }
  return startParts(gathered);
}

module.exports = {measureStart, measureStartParts};
