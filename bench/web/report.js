// The bench's report, in Markdown: the start against the plain page, where
// the start goes, the size, and the drag, each with its target.
'use strict';
const {median} = require('./stats');

const sizeTarget = 1000000;  // bytes gzipped: 1 MB
const startTarget = 4;       // × the plain page
const dragTarget = 16;       // ms, median, for every model

function ms(value) {
  return isNaN(value) ? '–' : value.toFixed(1) + ' ms';
}

function bytes(value) {
  return value.toLocaleString('en-US');
}

function met(ok) {
  return ok ? 'met' : 'not met';
}

function table(header, rows) {
  const line = cells => '| ' + cells.join(' | ') + ' |';
  const align = header.map((h, i) => (i == 0 ? '---' : '---:'));
  return [line(header), line(align)].concat(rows.map(line)).join('\n');
}

function header(run) {
  return [
    '# Orbilux in the browser: start, size and drag',
    '',
    'Commit ' + run.commit + ', ' + run.date + '; ' + run.chromium + ', headless, WebGL by ' + run.renderer +
      '; ' + run.cores + ' cores, load average ' + run.load + ' when the bench began.',
    'Pages served from 127.0.0.1 as files (uncompressed; `Cache-Control: no-store`); viewport 587 × 587.',
  ].join('\n');
}

function startTable(start) {
  const [plain, orbilux] = start.times;
  const row = (name, times) => [name, times.length, ms(median(times)), ms(Math.min(...times)), ms(Math.max(...times))];
  return table(['page', 'loads', 'median', 'fastest', 'slowest'],
               [row('plain one-triangle WebGL page', plain), row('Orbilux', orbilux)]);
}

function startRatio(start) {
  return median(start.times[1]) / median(start.times[0]);
}

function startSection(start, runs) {
  const ratio = startRatio(start);
  return [
    '## Start: ' + ms(median(start.times[1])) + ' against ' + ms(median(start.times[0])) + ', ' +
      ratio.toFixed(2) + ' × (target at most ' + startTarget + ' ×: ' + met(ratio <= startTarget) + ')',
    '',
    'From navigation to the page running: Orbilux\'s `data-orbilux="running"` (every window has drawn its ' +
      'first frame; the page notes `performance.now()` then), the plain page\'s first frame drawn (noted ' +
      'the same way after its draw). ' + runs + ' loads of each, taken in turn (the order turned round ' +
      'every other round), each in a fresh browser context, so nothing is cached. A first load of each ' +
      'is left out (' + ms(start.first[0]) + ' and ' + ms(start.first[1]) + '): the first pages a ' +
      'browser opens also pay for its own one-time set-up.',
    '',
    startTable(start),
  ].join('\n');
}

function waitsLine(waits) {
  return Object.keys(waits).map(name => '`' + name + '` ' + waits[name].calls + ' calls, ' + ms(waits[name].ms))
    .join('; ');
}

function partsSection(parts, runs) {
  return [
    '### Where Orbilux\'s start goes',
    '',
    'Medians of ' + runs + ' more loads with `start_probe.js` put in the page before its scripts (it wraps ' +
      'the WebAssembly, WebGL and file-system calls that mark the steps, so these loads are not the timed ' +
      'ones): "at" is the step\'s end in ms from navigation, "took" its own length. Steps overlap where ' +
      'the browser does two things at once (the WebAssembly module compiles as it arrives).',
    '',
    table(['step', 'at', 'took'], parts.steps.map(s => [s.label, ms(s.at), ms(s.took)])),
    '',
    '- Frames up to running: ' + parts.frames + '.',
    '- WebGL contexts: the ' + parts.windowContexts + ' windows\' contexts ' + ms(parts.windowContextsMs) +
      ' in `getContext` in all.',
    '- WebGL calls that wait for the GPU process, in all: ' + waitsLine(parts.waits) + '.',
  ].join('\n');
}

function firefoxSection(firefox, runs) {
  if (!firefox)
    return '';
  if (firefox.error)
    return '## Start in Firefox ESR\n\nNot measured: ' + firefox.error;
  const ratio = startRatio(firefox.start);
  return [
    '## Start in Firefox ESR: ' + ms(median(firefox.start.times[1])) + ' against ' +
      ms(median(firefox.start.times[0])) + ', ' + ratio.toFixed(2) + ' ×',
    '',
    firefox.version + ', headless under an Xvfb of the bench\'s own (its WebGL renderer: "' + firefox.renderer +
      '"); ' +
      runs + ' loads of each in turn, each in a fresh browser context, as above (first loads left out: ' +
      ms(firefox.start.first[0]) + ' and ' + ms(firefox.start.first[1]) + '). Firefox rounds ' +
      '`performance.now()` to the millisecond.',
    '',
    startTable(firefox.start),
  ].join('\n');
}

function sizeRows(responses) {
  return responses.map(r => [
    '`' + (new URL(r.url).pathname.slice(1) || 'index.html') + '`' +
      (r.failed ? ' (failed: ' + r.failed + ')' : ''),
    r.status || '–', r.type || '–', bytes(r.bytes), bytes(r.gzipped),
  ]);
}

function sizeSection(responses, favicon) {
  const total = key => responses.reduce((sum, r) => sum + r[key], 0);
  const later = responses.filter(r => r.phase != 'start');
  const fetchedFavicon = responses.some(r => r.url.endsWith('/favicon.png'));
  return [
    '## Size: ' + bytes(total('gzipped')) + ' bytes gzipped (target at most 1 MB, ' + bytes(sizeTarget) +
      ' bytes: ' + met(total('gzipped') <= sizeTarget) + ')',
    '',
    'Every response the page got, from the browser\'s own network events, while it loaded, ran, and was ' +
      'given each of the seven sample models from the menu: each body as received, and gzipped (gzip -9 ' +
      'of each body, summed).',
    '',
    table(['response', 'status', 'type', 'bytes', 'gzip -9'],
          sizeRows(responses).concat([['all ' + responses.length, '', '', bytes(total('bytes')),
                                       bytes(total('gzipped'))]])),
    '',
    '- Fetched after the page ran (the seven models chosen): ' +
      (later.length ? later.map(r => '`' + r.url + '`').join(', ') : 'nothing') + '.',
    '- On the wire, headers included: ' + bytes(total('wire') || 0) + ' bytes (the server does not compress).',
  ].concat(fetchedFavicon ? [] : [
    '- The browser asked for no icon; where a browser shows the tab\'s icon, `favicon.png` adds ' +
      bytes(favicon.bytes) + ' bytes (' + bytes(favicon.gzipped) + ' gzipped).',
  ]).join('\n');
}

function dragRows(drag) {
  return drag.map(d => [
    d.model, d.moves + ' in ' + (d.moves / d.movesPerSecond).toFixed(1) + ' s', d.motions, ms(d.median),
    ms(d.p90), ms(d.delivered), ms(d.wait), ms(d.work), ms(d.drawnMedian), ms(d.drawnP90),
  ]);
}

function dragSection(drag, seconds, paceMs) {
  const worst = Math.max(...drag.map(d => d.median));
  const interval = median(drag.map(d => d.frameInterval));
  return [
    '## Drag: median at most ' + ms(worst) + ' for every model (target at most ' + dragTarget + ' ms: ' +
      met(worst <= dragTarget) + ')',
    '',
    'glTranslatef\'s x pressed on at (150, 341) and dragged up and down 60 pixels with the left button ' +
      'held, one move through the DevTools input every ' + paceMs + ' ms for about ' + seconds + ' s (in ' +
      'whole sweeps, so that the number ends where it started), on a clock ' +
      'of the bench\'s own (no move waits for the one before it), after the model was chosen from the ' +
      'screen view\'s menu. For each `mousemove` the page got: from its `timeStamp` (when the browser ' +
      'took the input) to the end of the first `orbilux-frame` that started after the page got it, the ' +
      'frame that shows it ("median", "90th"). "delivered" is the median time from `timeStamp` until the ' +
      'page got the event, "to frame" until that frame started, "frame\'s work" the frame\'s own length ' +
      '(the program\'s callbacks and every GL call they make, as they leave the page). Frames came every ' +
      ms(interval) + ' (median).',
    '',
    'Left out of "median" and "90th": the GPU process carrying out the frame\'s drawing (WebGL calls are ' +
      'queued to it and run there after the frame), and the browser\'s compositing of the canvases into the ' +
      'page and its presenting that picture afterwards. The "drawn" columns come from a second drag of the ' +
      'same length in which, after each frame, the page reads one pixel back from every window\'s canvas, ' +
      'which returns only once the GPU process has drawn that frame: they include the drawing (and those ' +
      'reads) but still not the compositing. "motions" is how many `mousemove` events the page got of the ' +
      'moves sent: moves that reached the page within one frame are merged into one event by the browser.',
    '',
    table(['model', 'moves', 'motions', 'median', '90th', 'delivered', 'to frame', 'frame\'s work',
           'drawn: median', 'drawn: 90th'], dragRows(drag)),
  ].join('\n');
}

// The whole report.
function report(run, results, options) {
  return [
    header(run),
    startSection(results.start, options.runs),
    partsSection(results.parts, options.partRuns),
    firefoxSection(results.firefox, options.runs),
    sizeSection(results.size, results.favicon),
    dragSection(results.drag, options.dragSeconds, options.pace),
  ].filter(section => section !== '').join('\n\n') + '\n';
}

module.exports = {report};
