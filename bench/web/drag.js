// The drag: glTranslatef's x is pressed on and dragged up and down with the
// button held, one mouse move through the DevTools input every paceMs, for
// each sample model chosen from the menu. For each motion the page got, the
// time from its timeStamp to the end of the first frame of the program that
// started after the page got it (the frame that shows it); in a second
// drag, to the moment a pixel could be read back from every window after
// that frame (the GPU process has then carried out its drawing).
'use strict';
const fs = require('fs');
const path = require('path');
const {models, freshPage, openOrbilux, settle, chooseModel} = require('./session');
const {median, percentile} = require('./stats');

const frameProbe = fs.readFileSync(path.join(__dirname, 'frame_probe.js'), 'utf8');

// glTranslatef's x in the command window, at the start-up size.
const firstNumber = {x: 150, y: 341};
const amplitude = 60;  // pixels up and down from the press
const step = 3;        // pixels per move

// The pointer's height k moves into the drag: up to the amplitude, down
// through the press to the amplitude below it, and back, again and again.
function heightAt(k) {
  const p = (k * step) % (4 * amplitude);
  const offset = p < amplitude ? -p : p < 3 * amplitude ? p - 2 * amplitude : 4 * amplitude - p;
  return firstNumber.y + offset;
}

function sleep(ms) {
  return new Promise(done => setTimeout(done, Math.max(0, ms)));
}

// A mouse event through the DevTools input at glTranslatef's x and height
// y, with the left button held or not.
function mouseEvent(client, type, y, held) {
  return client.send('Input.dispatchMouseEvent', {
    type, x: firstNumber.x, y, button: held || type != 'mouseMoved' ? 'left' : 'none', buttons: held ? 1 : 0,
    clickCount: type == 'mouseMoved' ? 0 : 1,
  });
}

// One drag of the given length; resolves to what the page recorded, with
// the moves sent and the seconds they took. The moves go out on a clock of
// their own, each without waiting for the browser to take the one before:
// a move sent only once the last was taken would fall in step with the
// page's frames, always just after one.
async function dragOnce(page, client, seconds, paceMs, waitForGpu) {
  await mouseEvent(client, 'mouseMoved', firstNumber.y, false);
  await mouseEvent(client, 'mousePressed', firstNumber.y, true);
  await page.evaluate(gpu => {
    Object.assign(window.orbiluxBench, {motions: [], frames: [], recording: true, waitForGpu: gpu});
  }, waitForGpu);
  // Whole sweeps, so that the number ends where it started.
  const sweep = 4 * amplitude / step;
  const moves = sweep * Math.max(1, Math.round(seconds * 1000 / paceMs / sweep));
  const sent = [];
  const begin = Date.now();
  for (let k = 1; k <= moves; ++k) {
    await sleep(begin + k * paceMs - Date.now());
    sent.push(mouseEvent(client, 'mouseMoved', heightAt(k), true));
  }
  await Promise.all(sent);
  const took = (Date.now() - begin) / 1000;
  await mouseEvent(client, 'mouseReleased', heightAt(moves), false);
  await settle(page);
  const recorded = await page.evaluate(() => {
    const bench = window.orbiluxBench;
    Object.assign(bench, {recording: false, waitForGpu: false});
    return {motions: bench.motions, frames: bench.frames};
  });
  return Object.assign(recorded, {moves, took});
}

// Each motion matched with the first frame that started after the page got
// it: [{latency, drawn, delivered, wait, work}] in ms.
function motionLatencies(motions, frames) {
  const result = [];
  let j = 0;
  for (const [stamp, seen] of motions) {
    while (j < frames.length && frames[j][0] < seen)
      ++j;
    if (j == frames.length)
      break;
    const [start, end, drawn] = frames[j];
    result.push({latency: end - stamp, drawn: drawn - stamp, delivered: seen - stamp, wait: start - stamp,
                 work: end - start});
  }
  return result;
}

function summary(drag, waited) {
  const matched = motionLatencies(drag.motions, drag.frames);
  const gpu = motionLatencies(waited.motions, waited.frames);
  const starts = drag.frames.map(f => f[0]);
  const field = (list, name) => list.map(m => m[name]);
  return {
    moves: drag.moves,
    movesPerSecond: drag.moves / drag.took,
    motions: drag.motions.length,
    matched: matched.length,
    frames: drag.frames.length,
    frameInterval: median(starts.slice(1).map((s, i) => s - starts[i])),
    median: median(field(matched, 'latency')),
    p90: percentile(field(matched, 'latency'), 90),
    delivered: median(field(matched, 'delivered')),
    wait: median(field(matched, 'wait')),
    work: median(field(matched, 'work')),
    drawnMedian: median(field(gpu, 'drawn')),
    drawnP90: percentile(field(gpu, 'drawn'), 90),
  };
}

// Makes sure that the press lands on the number: a drag up changes the
// picture. Then r puts the number back.
async function checkDragChangesPicture(page, client) {
  const before = await page.screenshot();
  await mouseEvent(client, 'mouseMoved', firstNumber.y, false);
  await mouseEvent(client, 'mousePressed', firstNumber.y, true);
  await mouseEvent(client, 'mouseMoved', firstNumber.y - amplitude, true);
  await mouseEvent(client, 'mouseReleased', firstNumber.y - amplitude, false);
  await settle(page);
  const after = await page.screenshot();
  await page.keyboard.press('r');
  await settle(page);
  if (Buffer.compare(before, after) == 0)
    throw new Error('a drag on glTranslatef\'s x at (' + firstNumber.x + ', ' + firstNumber.y + ') changed nothing');
}

// Loads Orbilux's page in a fresh context and, for each sample model in
// menu order, chooses it and drags twice (the second time waiting for the
// GPU after each frame). Resolves to [{model, ...summary}].
async function measureDrag(browser, url, seconds, paceMs, progress) {
  const {context, page} = await freshPage(browser);
  try {
    await page.evaluateOnNewDocument(frameProbe);
    const client = await page.createCDPSession();
    await openOrbilux(page, url);
    await settle(page);
    await checkDragChangesPicture(page, client);
    const results = [];
    for (const model of models) {
      progress('drag: ' + model);
      await chooseModel(page, model);
      const drag = await dragOnce(page, client, seconds, paceMs, false);
      const drawn = await dragOnce(page, client, seconds, paceMs, true);
      results.push(Object.assign({model}, summary(drag, drawn)));
    }
    return results;
  } finally {
    await context.close();
  }
}

module.exports = {measureDrag, frameProbe};
