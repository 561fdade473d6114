// node tests/web_gl/run_pixels.js PAGE_DIR WORKDIR ENGINE...
//
// Serves PAGE_DIR (the GL layer's pixel page: index.html, web_gl_pixels.js
// and .wasm, as the browser build's test tree makes them in
// tests/web_gl/pixels) from 127.0.0.1 and opens it in each engine named
// (chromium, firefox: the browser stage's engines, tests/browser/engines.js;
// Firefox has WebGL only where DISPLAY names an X server). Prints the
// page's line for each case, then one line per engine, "ok: ..." or
// "FAILED: ...": failed when a case failed, the cases did not finish, or
// the page logged an error. Exits 1 when any engine failed.
'use strict';
const path = require('path');
const engines = require('../browser/engines.js');
const server = require('../browser/server.js');

const timeoutMs = 60000;

function sleep(ms) {
  return new Promise(resolve => setTimeout(resolve, ms));
}

// What the page ended with ("passed", "failed", or "running" when its cases
// never finished), the lines it printed and the errors it logged.
async function runPage(engine, url) {
  const page = await engine.open(url, {width: 64, height: 64});
  try {
    const result = () => page.evaluate(() => document.documentElement.getAttribute('data-web-gl-pixels'));
    for (const start = Date.now(); (await result()) == 'running' && Date.now() - start < timeoutMs;)
      await sleep(50);
    return {
      result: await result(),
      lines: await page.evaluate(() => document.getElementById('lines').textContent),
      errors: await page.errors(),
    };
  } finally {
    await page.close();
  }
}

async function main() {
  const [folder, workdir, ...names] = process.argv.slice(2);
  if (!folder || !workdir || names.length == 0) {
    console.log('usage: node run_pixels.js PAGE_DIR WORKDIR ENGINE...');
    return 2;
  }
  const site = await server.serve(path.resolve(folder), {isolated: true});
  let failed = false;
  try {
    for (const name of names) {
      let outcome;
      const engine = await engines.launch(name, {workdir: workdir});
      try {
        outcome = await runPage(engine, site.url);
      } finally {
        await engine.close();
      }
      for (const line of outcome.lines.split('\n').filter(Boolean))
        console.log(name + ': ' + line);
      const ok = outcome.result == 'passed' && outcome.errors.length == 0;
      failed = failed || !ok;
      console.log((ok ? 'ok: ' : 'FAILED: ') + name + ": the GL layer's pixel cases " +
                  (outcome.result == 'running' ? 'did not finish' : outcome.result) +
                  outcome.errors.map(error => '; ' + error).join(''));
    }
  } finally {
    await site.close();
  }
  return failed ? 1 : 0;
}

main().then(status => process.exit(status), error => {
  console.log('FAILED: the pixel page could not be run: ' + (error.message || String(error)));
  process.exit(1);
});
