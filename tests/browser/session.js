// The session of session.txt, run in a browser page through real input
// events (engines.js), and the page's side of watching it: a probe that
// notes the program's frames, the contextmenu events and the errors the
// page reports.
'use strict';
const fs = require('fs');
const {sleep} = require('./engines');

// The sessions of session.txt: [[{name, action, words}]], each session
// beginning with a start step; a "quoted label" is one word.
function readSessions(file) {
  const sessions = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const words = [...line.matchAll(/"([^"]*)"|(\S+)/g)].map(m => m[1] !== undefined ? m[1] : m[2]);
    if (words.length < 2 || words[0].startsWith('#'))
      continue;
    const step = {name: words[0], action: words[1], words: words.slice(2)};
    if (step.action == 'start' || sessions.length == 0)
      sessions.push([]);
    sessions[sessions.length - 1].push(step);
  }
  return sessions;
}

// Runs in the page before its own scripts (or, where the driver cannot do
// that, once it has loaded): window.orbiluxProbe keeps the end of the
// program's last frame, the contextmenu events that reached the window and
// how many of them the page had prevented, and the errors the page reported.
function installProbe() {
  if (window.orbiluxProbe)
    return;
  var probe = window.orbiluxProbe = {lastFrame: 0, contextMenus: 0, prevented: 0, errors: []};
  document.addEventListener('orbilux-frame', function(event) { probe.lastFrame = event.detail.end; });
  // Listened to on the window, the last place an event bubbles to: the
  // page's own listeners have had it by then.
  window.addEventListener('contextmenu', function(event) {
    probe.contextMenus++;
    if (event.defaultPrevented)
      probe.prevented++;
  });
  window.addEventListener('error', function(event) { probe.errors.push('page error: ' + event.message); });
  window.addEventListener('unhandledrejection', function(event) {
    probe.errors.push('unhandled rejection: ' + event.reason);
  });
  var consoleError = console.error;
  console.error = function() {
    probe.errors.push('console error: ' + Array.prototype.join.call(arguments, ' '));
    return consoleError.apply(console, arguments);
  };
}

// Waits until no frame of the program has come for 300 ms since now: the
// program draws its frames at once and one late frame 100 ms after its
// last.
async function settle(page, timeoutMs = 20000) {
  const since = await page.evaluate(() => performance.now());
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const quiet = await page.evaluate(since => performance.now() - Math.max(since, window.orbiluxProbe.lastFrame),
                                      since);
    if (quiet >= 300)
      return;
    if (Date.now() > deadline)
      throw new Error('frames kept coming for ' + timeoutMs / 1000 + ' s');
    await sleep(Math.max(20, 300 - quiet));
  }
}

// Polls f(...args) in the page until it gives a true value, which it
// returns; fails saying what it awaited.
async function waitInPage(page, what, f, ...args) {
  const timeoutMs = 20000;
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(f, ...args);
    if (value)
      return value;
    if (Date.now() > deadline)
      throw new Error('awaited ' + what + ' for ' + timeoutMs / 1000 + ' s');
    await sleep(50);
  }
}

function pageState() {
  var html = document.documentElement;
  var message = document.getElementById('orbilux-message');
  return {
    state: html.dataset.orbilux,
    status: html.dataset.orbiluxStatus,
    shown: !!message && !message.hidden,
    lines: message ? Array.prototype.map.call(message.querySelectorAll('p'), function(p) { return p.textContent; }) : [],
  };
}

// Waits until the page says "ended"; resolves to its pageState().
async function ended(page) {
  await waitInPage(page, 'the page to say "ended"', () => document.documentElement.dataset.orbilux == 'ended');
  return page.evaluate(pageState);
}

// Waits until the page has left "loading"; fails unless it is "running".
async function started(page) {
  await waitInPage(page, 'the page to leave "loading"', () => document.documentElement.dataset.orbilux != 'loading');
  const now = await page.evaluate(pageState);
  if (now.state != 'running')
    throw new Error('the page is "' + now.state + '", status ' + now.status + ': ' + now.lines.join(' '));
}

async function drag(page, x, y, dy) {
  await page.move(x, y);
  await page.down('left');
  for (let i = 1; i <= 10; ++i)
    await page.move(x, y + Math.round(dy * i / 10));
  await page.up('left');
}

// The centre of the open menu's entry labelled label, or null.
function menuEntry(label) {
  var items = document.querySelectorAll('[role=menu] [role=menuitem]');
  for (var i = 0; i < items.length; ++i) {
    if (items[i].textContent === label) {
      var r = items[i].getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
    }
  }
  return null;
}

// A right click at (x, y) opens the menu; a left click chooses the entry.
async function chooseMenu(page, x, y, label) {
  await page.move(x, y);
  await page.down('right');
  await page.up('right');
  const entry = await waitInPage(page, 'a menu with the entry "' + label + '"', menuEntry, label);
  await page.move(entry[0], entry[1]);
  await page.down('left');
  await page.up('left');
  await waitInPage(page, 'the menu to close', () => !document.querySelector('[role=menu]'));
}

// Sends one step's input (not start's, which is a page load).
async function send(page, step) {
  const w = step.words;
  if (step.action == 'drag')
    return drag(page, +w[0], +w[1], +w[2]);
  if (step.action == 'key') {
    // Where the native session's pointer rests for keys: the top-level window's margin.
    await page.move(5, 5);
    return page.key(w[0]);
  }
  if (step.action == 'menu')
    return chooseMenu(page, +w[0], +w[1], w[3]);
  if (step.action == 'resize')
    return page.resize(+w[0], +w[1]);
  throw new Error('no such action: ' + step.action);
}

module.exports = {readSessions, installProbe, settle, started, ended, send};
