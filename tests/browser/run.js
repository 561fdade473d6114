// node run.js SITE NATIVE OUT ENGINE...: the browser stage's checks in each
// engine (chromium, firefox, webkit), one line each, "ok: ..." or
// "FAILED: ...". SITE is the page's folder (build-web/orbilux-web), served
// from 127.0.0.1; NATIVE holds the native program's pictures of session.txt
// (browser-reference); each engine's pictures go to OUT/ENGINE/, with a
// picture of the differences beside any that fails. Exit status 1 when a
// check failed.
//
// In each engine: session.txt's sessions, each picture against the native
// one (pictures.js has the tolerance); Escape and "Quit" end the program;
// the page logs no error; the page prevents the browser's own menu on
// every right click (the menus' and one on the top-level window's margin
// before each session's last step); a broken default model's line shows in
// the page; and
// a browser without WebGL gets the page's sentence. WebKit runs the first
// session up to its first menu, then Escape, and the error check.
'use strict';
const fs = require('fs');
const path = require('path');
const engines = require('./engines');
const pictures = require('./pictures');
const session = require('./session');
const {serve} = require('./server');

const sessionFile = path.join(__dirname, 'session.txt');
const startSize = {width: 587, height: 587};
let failures = 0;

function check(ok, line) {
  console.log((ok ? 'ok: ' : 'FAILED: ') + line);
  if (!ok)
    ++failures;
}

function shown(file) {
  return path.relative(process.cwd(), file);
}

function percent(fraction, digits = 3) {
  return (100 * fraction).toFixed(digits) + ' %';
}

// The page's picture after a step against the native one.
async function comparePicture(page, where, step) {
  const file = path.join(where.out, step.name + '.png');
  const nativeFile = path.join(where.native, step.name + '.png');
  const shot = await page.screenshot();
  fs.writeFileSync(file, shot);
  const result = pictures.compare(pictures.decodePng(shot), pictures.readPng(nativeFile));
  let line = where.engine + ': ' + step.name + ': ' + result.differing + ' of ' + result.pixels + ' pixels off (' +
             percent(result.fraction) + ', at most ' + percent(pictures.allowedFraction, 1) + '), ' +
             (result.textDiffering ? result.textDiffering + ' text pixels not exact' : 'the text exact');
  if (result.sizes)
    line += ', the sizes differ: ' + result.sizes;
  if (!result.ok) {
    line += ': ' + shown(file) + ' against ' + shown(nativeFile);
    if (result.difference) {
      const differences = path.join(where.out, step.name + '-difference.png');
      pictures.writePng(differences, result.difference);
      line += ', differences in ' + shown(differences);
    }
  }
  check(result.ok, line);
}

// After the step that ends the program: the page says so, with status 0.
async function checkEnded(page, where, step) {
  const now = await session.ended(page);
  const what = step.action == 'key' ? step.words[0] : '"' + step.words[3] + '"';
  check(now.status == '0' && now.shown && now.lines[0] == 'Orbilux has ended.' &&
          now.lines.includes('Reload the page to start it again.'),
        where.engine + ': ' + what + ' ends the program: data-orbilux "ended", status ' + now.status +
        ', the page says "' + now.lines.join(' ') + '"');
}

// A right click on the top-level window's margin, where the program has no
// menu and takes no button: it changes nothing, and the page alone keeps
// the browser's own menu away. Over a view the program's menu opens under
// the pointer and may take the event itself.
async function rightClickMargin(page) {
  await page.move(5, 5);
  await page.down('right');
  await page.up('right');
}

// Runs one session's steps in a fresh page; adds what the page saw to seen.
async function runSession(engine, steps, where, seen) {
  const first = where.site.requests.length;
  const page = await engine.open(where.site.url, {width: startSize.width, height: startSize.height,
                                                  beforeLoad: '(' + session.installProbe + ')();'});
  try {
    for (let i = 0; i < steps.length; ++i) {
      const step = steps[i];
      try {
        if (step.action == 'start') {
          await session.started(page);
          // Where no script could run before the page's own.
          await page.evaluate(session.installProbe);
        } else {
          if (i + 1 == steps.length && engine.menus) {
            await rightClickMargin(page);
            seen.rightClicks++;
          }
          await session.send(page, step);
          seen.rightClicks += step.action == 'menu';
        }
        if (i + 1 == steps.length)
          await checkEnded(page, where, step);
        else
          await session.settle(page).then(() => comparePicture(page, where, step));
      } catch (error) {
        check(false, where.engine + ': ' + step.name + ': ' + error.message + '; the rest of the session is left out');
        break;
      }
    }
    const probe = await page.evaluate(() => window.orbiluxProbe || {contextMenus: 0, prevented: 0});
    seen.contextMenus += probe.contextMenus;
    seen.prevented += probe.prevented;
    seen.errors.push(...await page.errors());
  } finally {
    await page.close();
  }
  for (const request of where.site.requests.slice(first))
    if (request.status != 200)
      seen.errors.push('HTTP ' + request.status + ': ' + request.path);
}

// The first session up to its first menu step, then its last step.
function withoutMenus(steps) {
  const menu = steps.findIndex(step => step.action == 'menu');
  return menu < 0 ? steps : steps.slice(0, menu).concat([steps[steps.length - 1]]);
}

// A default model that the reader refuses: its line shows in the page.
async function checkBrokenModel(engine, where) {
  const brokenModel = "window.Module = {preRun: [() => { Module.FS.mkdir('/data'); " +
                      "Module.FS.writeFile('/data/porsche.obj', 'v 0 0 0\\nvx 1 2 3\\n'); }]};";
  const line = 'moxFirstPass(): Unknown token "vx".';
  const page = await engine.open(where.site.url, {width: startSize.width, height: startSize.height,
                                                  beforeLoad: brokenModel});
  try {
    const now = await session.ended(page);
    check(now.status == '1' && now.shown && now.lines.includes(line),
          where.engine + ': a broken default model: data-orbilux "ended", status ' + now.status +
          ', the page says "' + now.lines.join(' ') + '"');
  } finally {
    await page.close();
  }
}

// A browser with WebGL turned off gets the page's one sentence, whether it
// has no WebGL at all or gives the program's first window no context.
async function checkWithoutWebGL(name, where) {
  const sentence = 'Orbilux needs WebGL, which this browser does not offer or has turned off.';
  const engine = await engines.launch(name, {workdir: where.out, webgl: false});
  try {
    const page = await engine.open(where.site.url, startSize);
    const now = await session.ended(page);
    check(now.shown && now.lines.length == 1 && now.lines[0] == sentence,
          name + ': without WebGL the page says "' + now.lines.join(' ') + '"');
    await page.close();
  } finally {
    await engine.close();
  }
}

async function runEngine(name, where) {
  let engine;
  try {
    engine = await engines.launch(name, {workdir: where.out});
  } catch (error) {
    check(false, name + ': the browser starts (' + error.message + ')');
    return;
  }
  try {
    const sessions = session.readSessions(sessionFile);
    const seen = {rightClicks: 0, contextMenus: 0, prevented: 0, errors: []};
    for (const steps of engine.menus ? sessions : [withoutMenus(sessions[0])])
      await runSession(engine, steps, where, seen);
    check(seen.errors.length == 0, name + ': the page logged no error' +
          (seen.errors.length ? ': ' + seen.errors.slice(0, 5).join('; ') : ''));
    if (!engine.menus)
      return;
    check(seen.rightClicks > 0 && seen.contextMenus >= seen.rightClicks && seen.prevented == seen.contextMenus,
          name + ': the browser\'s own menu never opens: ' + seen.prevented + ' of ' + seen.contextMenus +
          ' contextmenu events prevented, for ' + seen.rightClicks + ' right clicks');
    await checkBrokenModel(engine, where);
  } catch (error) {
    check(false, name + ': ' + error.message);
  } finally {
    await engine.close();
  }
  if (engine.menus)
    await checkWithoutWebGL(name, where).catch(error => check(false, name + ': without WebGL: ' + error.message));
}

async function main() {
  const [siteDir, nativeDir, outDir, ...names] = process.argv.slice(2);
  if (!outDir || names.length == 0) {
    console.error('usage: node run.js SITE NATIVE OUT ENGINE...');
    process.exit(2);
  }
  const site = await serve(siteDir);
  try {
    for (const name of names) {
      const out = path.resolve(outDir, name);
      fs.rmSync(out, {recursive: true, force: true});
      fs.mkdirSync(out, {recursive: true});
      await runEngine(name, {engine: name, site: site, native: path.resolve(nativeDir), out: out});
    }
  } finally {
    await site.close();
  }
  process.exitCode = failures ? 1 : 0;
}

main().catch(error => {
  console.log('FAILED: the browser checks ran to their end (' + (error.stack || error) + ')');
  process.exitCode = 1;
});
