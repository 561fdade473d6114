// node run.js SITE ONE_FILE NATIVE OUT ENGINE...: the browser stage's checks
// in each engine (chromium, firefox, webkit), one line each, "ok: ..." or
// "FAILED: ...". SITE is the page's folder (build-web/orbilux-web), served
// from 127.0.0.1; ONE_FILE the page that holds everything
// (build-web/orbilux.html), opened from the file system; NATIVE holds the
// native program's pictures of session.txt (browser-reference); each
// engine's pictures go to OUT/ENGINE/ (the one file's to one-file/ there,
// a finger's to touch/, the keys' in menus to keys/, a 2x screen's to 2x/),
// with a picture of the differences beside any that fails. Exit status 1
// when a check failed.
//
// In each engine: session.txt's sessions, each picture against the native
// one (pictures.js has the tolerance; the box of the page's link to the
// lessons is left out, and must lie clear of the windows); Escape and
// "Quit" end the program; the page logs no error; the page prevents the
// browser's own menu on every right click (the menus' and one on the
// top-level window's margin before each session's last step); the title
// and the icon; a broken default model's line shows in the page; and a
// browser without WebGL gets the page's sentence. Then, in Chromium and
// Firefox: the one file from file://, through the same sessions, with the
// same title and icon and no link to lessons it has not got beside it; the
// link to the lessons and back; the menus by the keys (variants.js); a
// finger, with its pictures as the mouse's in the same engine, and the
// page neither scrolled nor zoomed by it (against a page that is); and
// a 2x screen, each picture's 2 x 2 blocks against the native pixels.
// WebKit runs the first session up to its first menu, then Escape, and the
// error check.
'use strict';
const fs = require('fs');
const path = require('path');
const engines = require('./engines');
const pageChecks = require('./page_checks');
const pictures = require('./pictures');
const session = require('./session');
const variants = require('./variants');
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

// The line of a picture's comparison, and the picture of its differences
// beside a failing one.
function pictureLine(what, result, scale, file, against, differences) {
  let line = what + ': ' + result.differing + ' of ' + result.pixels + ' pixels off (' + percent(result.fraction) +
             ', at most ' + percent(pictures.allowedFraction, 1) + '), ';
  if (scale > 1)
    line += 'by the ' + scale + ' x ' + scale + ' blocks\' means alone ' + result.averaged + ' (' +
            percent(result.averaged / result.pixels) + ', the edges finer), ';
  line += result.textDiffering ? result.textDiffering + ' text pixels not exact' :
                                 scale > 1 ? 'the text exact, doubled' : 'the text exact';
  if (result.sizes)
    line += ', the sizes differ: ' + result.sizes;
  if (!result.ok) {
    line += ': ' + shown(file) + ' against ' + shown(against);
    if (result.difference) {
      pictures.writePng(differences, result.difference);
      line += ', differences in ' + shown(differences);
    }
  }
  return line;
}

// The page's picture after a step against the native one (and, for a run
// with mouseOut, against the same engine's picture of the mouse's step),
// the link to the lessons left out where the page has it.
async function comparePicture(page, where, run, step, seen) {
  const name = step.native || step.name;
  const file = path.join(run.out, step.name + '.png');
  const shot = await page.screenshot();
  fs.writeFileSync(file, shot);
  const link = await page.evaluate(pageChecks.lessonsLink);
  seen.linkPictures += !!link;
  if (link && link.over.length)
    seen.linkOver.push(step.name + ': ' + link.over.join(', '));
  const options = {scale: run.scale || 1, leaveOut: link ? link.box : null};
  const got = pictures.decodePng(shot);
  const against = [[where.native, where.engine + (run.label ? ' ' + run.label : '')]];
  if (run.mouseOut)
    against.push([run.mouseOut, where.engine + ' ' + run.label + ' against the mouse\'s']);
  for (const [folder, what] of against) {
    const wantFile = path.join(folder, name + '.png');
    const result = pictures.compare(got, pictures.readPng(wantFile), options);
    const differences = path.join(run.out, step.name + (folder == where.native ? '' : '-mouse') + '-difference.png');
    check(result.ok, pictureLine(what + ': ' + step.name, result, options.scale, file, wantFile, differences));
  }
}

// After the step that ends the program: the page says so, with status 0.
async function checkEnded(page, where, run, step) {
  const now = await session.ended(page);
  const what = step.ends || (step.action == 'key' ? step.words[0] : '"' + step.words[3] + '"');
  check(now.status == '0' && now.shown && now.lines[0] == 'Orbilux has ended.' &&
          now.lines.includes('Reload the page to start it again.'),
        where.engine + (run.label ? ' ' + run.label : '') + ': ' + what + ' ends the program: data-orbilux "ended", ' +
        'status ' + now.status + ', the page says "' + now.lines.join(' ') + '"');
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

// One step of a run; its picture, or the check that it ended the program.
async function runStep(engine, page, where, run, steps, i, seen) {
  const step = steps[i];
  if (step.action == 'start') {
    await session.started(page);
    // Where no script could run before the page's own.
    await page.evaluate(session.installProbe);
    if (run.afterStart)
      await run.afterStart(page);
  } else {
    if (i + 1 == steps.length && engine.menus && !run.touch) {
      await rightClickMargin(page);
      seen.rightClicks++;
    }
    await session.send(page, step);
    seen.rightClicks += step.action == 'menu' || step.action == 'menu-keys';
  }
  if (run.afterStep)
    await run.afterStep(page, step, seen);
  if (i + 1 == steps.length)
    await checkEnded(page, where, run, step);
  else
    await session.settle(page).then(() => comparePicture(page, where, run, step, seen));
}

// Runs one session's steps in a fresh page of the run's site (its url, with
// a touch screen or another scale where the run says); adds what the page
// saw to seen.
async function runSession(engine, steps, where, run, seen) {
  const first = where.site.requests.length;
  fs.mkdirSync(run.out, {recursive: true});
  const page = await engine.open(where.site.url, {width: startSize.width, height: startSize.height,
                                                  scale: run.scale, touch: run.touch,
                                                  beforeLoad: '(' + session.installProbe + ')();'});
  try {
    for (let i = 0; i < steps.length; ++i) {
      try {
        await runStep(engine, page, where, run, steps, i, seen);
      } catch (error) {
        check(false, where.engine + (run.label ? ' ' + run.label : '') + ': ' + steps[i].name + ': ' + error.message +
              '; the rest of the session is left out');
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

function newSeen() {
  return {rightClicks: 0, contextMenus: 0, prevented: 0, errors: [], linkPictures: 0, linkOver: [], touchSteps: 0,
          moved: []};
}

// What a site's sessions saw, checked: no error, the browser's own menu
// prevented, and the link to the lessons (the folder's) beside the windows.
function checkSeen(engine, where, seen) {
  const what = engine.name + (where.site.name == 'the folder' ? '' : ': ' + where.site.name);
  check(seen.errors.length == 0, what + ': the page logged no error' +
        (seen.errors.length ? ': ' + seen.errors.slice(0, 5).join('; ') : ''));
  if (engine.menus)
    check(seen.rightClicks > 0 && seen.contextMenus >= seen.rightClicks && seen.prevented == seen.contextMenus,
          what + ': the browser\'s own menu never opens: ' + seen.prevented + ' of ' + seen.contextMenus +
          ' contextmenu events prevented, for ' + seen.rightClicks + ' right clicks');
  if (where.site.name == 'the folder')
    check(seen.linkPictures > 0 && seen.linkOver.length == 0,
          what + ': the link to the lessons lies in the margin, clear of the three windows, in ' + seen.linkPictures +
          ' pictures (its box left out of each)' + (seen.linkOver.length ? '; it covers ' + seen.linkOver.join('; ') : ''));
  else
    check(seen.linkPictures == 0, what + ': no link to lessons that are not beside it (' + seen.linkPictures +
          ' pictures with one)');
}

// After a finger's step: where the page is scrolled or zoomed, noted.
async function noteViewport(page, step, seen) {
  const v = await page.evaluate(pageChecks.viewport);
  seen.touchSteps++;
  if (!pageChecks.still(v))
    seen.moved.push(step.name + ': ' + pageChecks.shownViewport(v));
}

// The runs of a site in an engine: session.txt's sessions and, for the
// folder in an engine with menus, the variants (the first session by a
// finger, by the keys in menus, and on a 2x screen).
function runsOf(engine, where) {
  const sessions = session.readSessions(sessionFile);
  const folder = where.site.name == 'the folder';
  const out = folder ? where.out : path.join(where.out, 'one-file');
  const rest = {out: out, label: folder ? '' : 'one file'};
  const first = {...rest, afterStart: page => pageChecks.checkTitleAndIcon(page, where, check)};
  if (!engine.menus)
    return [[withoutMenus(sessions[0]), first]];
  const runs = sessions.map((steps, i) => [steps, i == 0 ? first : rest]);
  if (!folder)
    return runs;
  runs.push([variants.menuKeys, {out: path.join(out, 'keys'), label: 'menus by the keys',
                                 afterStart: page => pageChecks.lessonsAndBack(page, where, check)}]);
  runs.push([variants.twice, {out: path.join(out, '2x'), label: 'at 2x', scale: 2}]);
  if (engine.touch)
    runs.push([variants.touch, {out: path.join(out, 'touch'), label: 'by a finger', touch: true, mouseOut: out,
                                afterStep: noteViewport}]);
  return runs;
}

// Every run of one site (the folder served, or the one file) in an engine.
async function runSite(engine, where) {
  const seen = newSeen();
  const runs = runsOf(engine, where);
  for (const [steps, run] of runs)
    await runSession(engine, steps, where, run, seen);
  checkSeen(engine, where, seen);
  if (runs.some(([, run]) => run.touch))
    await pageChecks.checkTouchLeavesThePage(engine, where, seen.moved, seen.touchSteps, check);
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
    await runSite(engine, where);
    if (engine.menus) {
      await checkBrokenModel(engine, where);
      await runSite(engine, {...where, site: where.oneFile});
    }
  } catch (error) {
    check(false, name + ': ' + error.message);
  } finally {
    await engine.close();
  }
  if (engine.menus)
    await checkWithoutWebGL(name, where).catch(error => check(false, name + ': without WebGL: ' + error.message));
}

async function main() {
  const [siteDir, oneFile, nativeDir, outDir, ...names] = process.argv.slice(2);
  if (!outDir || names.length == 0) {
    console.error('usage: node run.js SITE ONE_FILE NATIVE OUT ENGINE...');
    process.exit(2);
  }
  const site = await serve(siteDir);
  site.name = 'the folder';
  const file = {name: 'the one file', url: 'file://' + path.resolve(oneFile), requests: []};
  try {
    for (const name of names) {
      const out = path.resolve(outDir, name);
      fs.rmSync(out, {recursive: true, force: true});
      fs.mkdirSync(out, {recursive: true});
      await runEngine(name, {engine: name, site: site, oneFile: file, native: path.resolve(nativeDir), out: out});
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
