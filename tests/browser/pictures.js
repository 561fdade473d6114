// Pictures of the browser stage: PNG files read and written (pngjs), a
// browser's picture compared with the native program's, and the places
// where the text stands.
//
// The one tolerance: a pixel differs when any of its channels is off by
// more than 10 % (25 of 255), and at most 0.1 % of the pixels may differ:
// a tenth of the 1 % the pictures must keep to, so that a fault that moves
// a little of every picture (a highlight gone from the shading) is seen,
// while the engines here stay under 0.03 % (their lines along the edges).
// The text is exact: the captions' strips and the command window must match
// pixel for pixel.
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

// Compares got with want (same size, else every pixel differs). Gives
// {pixels, differing, fraction, textDiffering, ok, difference}: difference
// is a picture of want, dimmed, with the pixels beyond the tolerance in red
// and those of the text that are within it but not exact in yellow.
function compare(got, want) {
  const pixels = want.width * want.height;
  if (got.width != want.width || got.height != want.height)
    return {pixels, differing: pixels, fraction: 1, textDiffering: pixels, ok: false, difference: null,
            sizes: got.width + 'x' + got.height + ' against ' + want.width + 'x' + want.height};
  const regions = textRegions(want.width, want.height);
  const difference = new PNG({width: want.width, height: want.height});
  let differing = 0, textDiffering = 0;
  for (let y = 0; y < want.height; ++y) {
    for (let x = 0; x < want.width; ++x) {
      const i = 4 * (y * want.width + x);
      let most = 0;
      for (let c = 0; c < 3; ++c)
        most = Math.max(most, Math.abs(got.data[i + c] - want.data[i + c]));
      const beyond = most > channelTolerance;
      const textOff = most > 0 && inRegions(regions, x, y);
      differing += beyond;
      textDiffering += textOff;
      const grey = (want.data[i] + want.data[i + 1] + want.data[i + 2]) / 9;
      const colour = beyond ? [255, 0, 0] : textOff ? [255, 255, 0] : [grey, grey, grey];
      difference.data.set([colour[0], colour[1], colour[2], 255], i);
    }
  }
  const fraction = differing / pixels;
  return {pixels, differing, fraction, textDiffering, ok: fraction <= allowedFraction && textDiffering == 0,
          difference};
}

module.exports = {readPng, decodePng, writePng, compare, textRegions, channelTolerance, allowedFraction};
