// The browser build's bench: serves the built folder and the plain page
// (plain/index.html) from 127.0.0.1, each on a port of its own, drives
// headless Chromium (software WebGL) through it, and prints the start, size
// and drag figures, keeping the report in a file. Run by bench/web/run.sh,
// which builds the folder and installs puppeteer-core first.
//
//   node bench/web/bench.js --folder DIR --output FILE [--commit TEXT]
//       [--runs N] [--part-runs N] [--drag-seconds S] [--pace MS] [--no-firefox]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
// The browser stage's static server: one folder from 127.0.0.1, nothing cached.
const {serve} = require('../../tests/browser/server');
const {launchChromium, launchFirefox, firefoxAvailable} = require('./browsers');
const {freshPage, waitForMark} = require('./session');
const {measureStart, measureStartParts} = require('./start');
const {measureSize} = require('./size');
const {measureDrag} = require('./drag');
const {report} = require('./report');

const usage = 'usage: bench.js --folder DIR --output FILE [--commit TEXT] [--runs N] [--part-runs N] ' +
              '[--drag-seconds S] [--pace MS] [--no-firefox]';

function parseArguments(argv) {
  const options = {runs: 15, partRuns: 7, dragSeconds: 4, pace: 16, firefox: true, commit: 'unknown'};
  const numbers = {'--runs': 'runs', '--part-runs': 'partRuns', '--drag-seconds': 'dragSeconds', '--pace': 'pace'};
  const texts = {'--folder': 'folder', '--output': 'output', '--commit': 'commit'};
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i];
    if (name == '--no-firefox') {
      options.firefox = false;
    } else if (name in numbers && Number(argv[i + 1]) > 0) {
      options[numbers[name]] = Number(argv[++i]);
    } else if (name in texts && argv[i + 1] !== undefined) {
      options[texts[name]] = argv[++i];
    } else {
      throw new Error(usage);
    }
  }
  if (!options.folder || !options.output)
    throw new Error(usage);
  return options;
}

function progress(line) {
  process.stderr.write('bench-web: ' + line + '\n');
}

// The WebGL renderer a fresh page of the plain page gets, as the browser
// names it.
async function rendererOf(browser, url) {
  const {context, page} = await freshPage(browser);
  try {
    await page.goto(url);
    await waitForMark(page, 'firstFrameAt');
    return await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl ? gl.getParameter(gl.RENDERER) : 'none';
    });
  } finally {
    await context.close();
  }
}

// The favicon's bytes and gzip -9 bytes, for where a browser fetches it.
function faviconSizes(folder) {
  const body = fs.readFileSync(path.join(folder, 'favicon.png'));
  return {bytes: body.length, gzipped: zlib.gzipSync(body, {level: 9}).length};
}

async function chromiumFigures(pages, options) {
  const chromium = await launchChromium();
  try {
    const figures = {
      version: await chromium.browser.version(),
      renderer: await rendererOf(chromium.browser, pages[0].url),
    };
    figures.start = await measureStart(chromium.browser, pages, options.runs, progress);
    figures.parts = await measureStartParts(chromium.browser, pages[1].url, options.partRuns, progress);
    progress('size');
    figures.size = await measureSize(chromium.browser, pages[1].url);
    figures.drag = await measureDrag(chromium.browser, pages[1].url, options.dragSeconds, options.pace, progress);
    return figures;
  } finally {
    await chromium.close();
  }
}

// Firefox ESR's start, or {error} when it cannot be measured here.
async function firefoxFigures(pages, options) {
  if (!firefoxAvailable())
    return {error: 'firefox-esr or Xvfb is not installed.'};
  let firefox;
  try {
    firefox = await launchFirefox();
    const figures = {
      version: 'Firefox ' + (await firefox.browser.version()).replace(/^firefox\//, ''),
      renderer: await rendererOf(firefox.browser, pages[0].url),
    };
    figures.start = await measureStart(firefox.browser, pages, options.runs, line => progress('Firefox ' + line));
    return figures;
  } catch (error) {
    return {error: String(error.message || error).split('\n')[0]};
  } finally {
    if (firefox)
      await firefox.close();
  }
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const load = os.loadavg()[0].toFixed(2);
  const orbilux = await serve(options.folder);
  const plain = await serve(path.join(__dirname, 'plain'));
  const pages = [
    {url: plain.url, mark: 'firstFrameAt'},
    {url: orbilux.url, mark: 'orbiluxRunningAt'},
  ];
  try {
    const chromium = await chromiumFigures(pages, options);
    const firefox = options.firefox ? await firefoxFigures(pages, options) : null;
    const run = {
      commit: options.commit,
      date: new Date().toISOString().slice(0, 16).replace('T', ' ') + ' UTC',
      chromium: chromium.version.replace(/^(Headless)?Chrome\//, 'Chromium '),
      renderer: chromium.renderer,
      cores: os.cpus().length,
      load,
    };
    const results = Object.assign({firefox, favicon: faviconSizes(options.folder)}, chromium);
    const text = report(run, results, options);
    fs.writeFileSync(options.output, text);
    process.stdout.write(text);
  } finally {
    await orbilux.close();
    await plain.close();
  }
}

main().catch(error => {
  process.stderr.write('bench-web: ' + String(error.message || error).split('\n')[0] + '\n');
  process.exit(1);
});
