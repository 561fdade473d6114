// node tests/web_gl/run_pixels.mjs PAGE_DIR [chromium|firefox]
//
// Serves PAGE_DIR (the GL layer's pixel page: index.html, web_gl_pixels.js
// and .wasm, as the browser build's test tree makes them in
// tests/web_gl/pixels) from 127.0.0.1 and opens it in Debian's headless
// Chromium with software WebGL (or in Firefox ESR, which has WebGL only
// where DISPLAY names an X server). Prints the page's line for each case and
// exits 0 when every case passed, 1 when one failed or the page logged an
// error, 2 when the page could not be run. puppeteer-core comes from
// tests/browser/package.json, found through NODE_PATH (the browser stage
// installs it with npm ci).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(import.meta.url);
const engines = {
  chromium: {executablePath: '/usr/bin/chromium', args: chromiumArgs()},
  firefox: {browser: 'firefox', executablePath: '/usr/bin/firefox-esr',
            extraPrefsFirefox: {'network.dns.forceResolve': '127.0.0.1'}},
};
const timeoutMs = 60000;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// A static server of folder on 127.0.0.1, on a port of the system's
// choosing. The page is cross-origin isolated, so that a page built with
// threads has its shared memory.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

function loadPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch (error) {
    console.log('FAILED: puppeteer-core not found: install tests/browser/package-lock.json with ' +
                'npm ci --ignore-scripts and name its node_modules in NODE_PATH');
    process.exit(2);
  }
}

function chromiumArgs() {
  const args = ['--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0)
    args.push('--no-sandbox');
  return args;
}

// Opens the page, prints its lines and gives what it ended with:
// "passed", "failed" or "running" (it never finished), and the errors it logged.
async function runPage(puppeteer, engine, url, profile) {
  const browser = await puppeteer.launch({...engine, headless: true, userDataDir: profile});
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', message => {
      if (message.type() === 'error')
        errors.push('console error: ' + message.text());
      else if (message.type() === 'log')
        console.log(message.text());
    });
    page.on('pageerror', error => errors.push('page error: ' + (error.message || String(error))));
    page.on('requestfailed', request => errors.push('request failed: ' + request.url()));
    page.on('response', response => {
      if (response.status() >= 400)
        errors.push('HTTP ' + response.status() + ': ' + response.url());
    });
    await page.goto(url, {waitUntil: 'load'});
    const attribute = 'document.documentElement.getAttribute("data-web-gl-pixels")';
    try {
      await page.waitForFunction(attribute + ' !== "running"', {timeout: timeoutMs});
    } catch (error) {
      errors.push('the cases did not finish within ' + timeoutMs / 1000 + ' s');
    }
    return {result: await page.evaluate(attribute), errors};
  } finally {
    await browser.close();
  }
}

async function main() {
  const engine = engines[process.argv[3] || 'chromium'];
  if (process.argv.length < 3 || process.argv.length > 4 || !engine) {
    console.log('usage: node run_pixels.mjs PAGE_DIR [chromium|firefox]');
    return 2;
  }
  const folder = path.resolve(process.argv[2]);
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.log('FAILED: no pixel page in ' + folder + ' (build the target web_gl_pixels of the browser build)');
    return 2;
  }
  const puppeteer = loadPuppeteer();
  const server = await serve(folder);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbilux-web-gl-pixels-'));
  try {
    const url = 'http://127.0.0.1:' + server.address().port + '/';
    const {result, errors} = await runPage(puppeteer, engine, url, profile);
    for (const error of errors)
      console.log('FAILED: the pixel page: ' + error);
    if (result === 'running')
      return 2;
    return result === 'passed' && errors.length === 0 ? 0 : 1;
  } finally {
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(status => process.exit(status), error => {
  console.log('FAILED: the pixel page could not be run: ' + (error.message || String(error)));
  process.exit(2);
});
