// Pictures of the browser stage: PNG files read and written (pngjs), a
// browser's picture compared with the native program's, and the places
// where the text stands.
//
// The one tolerance: a pixel differs when any of its channels (on a 2x
// screen, their means over its 2 x 2 block, but for the edges: see
// compareBlock) is off by more than 10 % (25 of 255), and at most 0.1 % of
// the pixels may differ: a tenth of the 1 % the pictures must keep to, so
// that a fault that moves a little of every picture (a highlight gone from
// the shading) is seen, while the engines here stay under 0.03 % (their
// lines along the edges). The text is exact: the captions' strips and the
// command window must match pixel for pixel (at 2x, each pixel a 2 x 2
// block of the same colour).
'use strict';
const fs = require('fs');
const {PNG} = require('pngjs');

const channelTolerance = 25;
const allowedFraction = 0.001;

// {width, height, data}: data holds 4 bytes a pixel, RGBA, row after row.
function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

function writePng(file, picture) {
  fs.writeFileSync(file, PNG.sync.write(picture, {colorType: 6}));
}

// The top-level window's grid at width x height, as the program lays it
// out: a 25-pixel margin and gap, two views above the command window.
// Returns the rectangles whose pixels must be exact: the strip above the
// views (two captions), the strip between the views and the command window
// (its caption), and the command window; [x, y, width, height] each.
function textRegions(width, height) {
  const view = Math.trunc((width - 75) / 2), viewHeight = Math.trunc((height - 75) / 2);
  return [
    [0, 0, width, 25],
    [0, viewHeight + 25, width, 25],
    [25, viewHeight + 50, 2 * view + 25, viewHeight],
  ];
}

function inRegions(regions, x, y) {
  return regions.some(r => x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]);
}

function inBox(box, x, y) {
  return box && x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
}

// The most any of the three channels of a and b (at a and b in their data)
// are apart.
function apart(a, i, b, j) {
  return Math.max(Math.abs(a[i] - b[j]), Math.abs(a[i + 1] - b[j + 1]), Math.abs(a[i + 2] - b[j + 2]));
}

// The scale x scale block of picture at (x, y) in pixels of 1/scale its
// size: its pixels' RGB, one after another, and their mean.
function blockOf(picture, x, y, scale) {
  const samples = [], mean = [0, 0, 0];
  for (let dy = 0; dy < scale; ++dy) {
    for (let dx = 0; dx < scale; ++dx) {
      const i = 4 * ((scale * y + dy) * picture.width + scale * x + dx);
      for (let c = 0; c < 3; ++c) {
        samples.push(picture.data[i + c]);
        mean[c] += picture.data[i + c] / (scale * scale);
      }
    }
  }
  return {samples, mean};
}

// How a block of got compares with want's pixel at i: {beyond, averaged,
// exact}. A block is beyond the tolerance when its mean is, unless an edge
// runs through it (its own pixels differ beyond the tolerance) and one of
// its pixels is within it: at twice the resolution an edge falls inside a
// pixel of the 1x picture, whose colour is then one side's. averaged: the
// mean alone is beyond; exact: every pixel of the block is want's.
function compareBlock(block, want, i) {
  const {samples, mean} = block;
  const averaged = apart(mean, 0, want, i) > channelTolerance;
  let exact = true, near = false, edge = false;
  for (let s = 0; s < samples.length; s += 3) {
    const off = apart(samples, s, want, i);
    exact = exact && off == 0;
    near = near || off <= channelTolerance;
    edge = edge || apart(samples, s, samples, 0) > channelTolerance;
  }
  return {beyond: averaged && !(edge && near), averaged, exact};
}

// Compares got with want, got being the picture at scale device pixels to
// want's one (1, or 2 for a 2x screen's): each of want's pixels against
// got's scale x scale block (compareBlock), and, in the text's places,
// against every pixel of the block exactly (the text doubled pixel for
// pixel at 2x). The pixels of leaveOut (a box [x, y, width, height] in
// want's pixels, or null: the page's own link beside the windows) are
// compared with nothing. Gives {pixels, differing, fraction, averaged,
// textDiffering, ok, difference}: averaged counts the blocks whose mean
// alone is beyond the tolerance; difference is a picture of want, dimmed,
// with the pixels beyond the tolerance in red, those of the text that are
// within it but not exact in yellow and those left out in blue.
function compare(got, want, {scale = 1, leaveOut = null} = {}) {
  let pixels = want.width * want.height;
  if (got.width != scale * want.width || got.height != scale * want.height)
    return {pixels, differing: pixels, fraction: 1, averaged: pixels, textDiffering: pixels, ok: false,
            difference: null,
            sizes: got.width + 'x' + got.height + ' against ' + scale * want.width + 'x' + scale * want.height};
  const regions = textRegions(want.width, want.height);
  const difference = new PNG({width: want.width, height: want.height});
  let differing = 0, averaged = 0, textDiffering = 0;
  for (let y = 0; y < want.height; ++y) {
    for (let x = 0; x < want.width; ++x) {
      const i = 4 * (y * want.width + x);
      if (inBox(leaveOut, x, y)) {
        --pixels;
        difference.data.set([0, 0, 255, 255], i);
        continue;
      }
      const result = compareBlock(blockOf(got, x, y, scale), want.data, i);
      const textOff = !result.exact && inRegions(regions, x, y);
      differing += result.beyond;
      averaged += result.averaged;
      textDiffering += textOff;
      const grey = (want.data[i] + want.data[i + 1] + want.data[i + 2]) / 9;
      const colour = result.beyond ? [255, 0, 0] : textOff ? [255, 255, 0] : [grey, grey, grey];
      difference.data.set([colour[0], colour[1], colour[2], 255], i);
    }
  }
  const fraction = differing / pixels;
  return {pixels, differing, fraction, averaged, textDiffering,
          ok: fraction <= allowedFraction && textDiffering == 0, difference};
}

module.exports = {readPng, decodePng, writePng, compare, textRegions, channelTolerance, allowedFraction};
