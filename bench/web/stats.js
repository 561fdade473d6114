// Order statistics of a list of numbers.
'use strict';

function sorted(values) {
  return values.slice().sort((a, b) => a - b);
}

// The median (the mean of the middle two of an even count); NaN when empty.
function median(values) {
  const s = sorted(values);
  if (s.length == 0)
    return NaN;
  const half = Math.floor(s.length / 2);
  return s.length % 2 ? s[half] : (s[half - 1] + s[half]) / 2;
}

// The p-th percentile by the nearest rank: the smallest value that at
// least p % of the values do not exceed; NaN when empty.
function percentile(values, p) {
  const s = sorted(values);
  if (s.length == 0)
    return NaN;
  return s[Math.max(0, Math.ceil(p / 100 * s.length) - 1)];
}

module.exports = {median, percentile};
