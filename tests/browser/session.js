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
// returns; fails saying what it awaited. A page that is being left for
// another (a link followed) is asked again once the next has come.
async function waitInPage(page, what, f, ...args) {
  const timeoutMs = 20000;
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(f, ...args).catch(() => null);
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

// A finger's drag: down at (x, y), DY pixels vertically in ten steps, lifted.
async function touchDrag(page, x, y, dy) {
  const finger = await page.finger(x, y);
  for (let i = 1; i <= 10; ++i)
    await finger.move(x, y + Math.round(dy * i / 10));
  await finger.lift();
}

// Two fingers down 40 pixels apart about (x, y), spread to 160 pixels
// apart in ten steps, lifted: the gesture that zooms a page.
async function pinch(page, x, y) {
  const fingers = [await page.finger(x - 20, y), await page.finger(x + 20, y)];
  for (let i = 1; i <= 10; ++i) {
    await fingers[0].move(x - 20 - 6 * i, y);
    await fingers[1].move(x + 20 + 6 * i, y);
  }
  await fingers[0].lift();
  await fingers[1].lift();
}

// The menus' names, and their entries as the program adds them ('' a gap).
const menus = {
  world: {name: 'World-space view menu', entries: ['Toggle model']},
  screen: {name: 'Screen-space view menu',
           entries: ['Models', '', 'Soccerball', 'Figure', 'F-16 Jet', 'Dolphins', 'Flowers', 'Porsche', 'Rose']},
  command: {name: 'Command manipulation window menu',
            entries: ['Projection', '', '[s]  Swap translate/rotate', '[r]  Reset parameters', '', 'Quit']},
};

// The open menu as assistive technology and the keys see it, or null: its
// name, its entries (a separator's label ''; anything else '?'), the
// labels of the entries highlighted and of those aria-selected, whether it
// has the focus, and its box [left, top, right, bottom].
function menuState() {
  var menu = document.querySelector('[role=menu]');
  if (!menu)
    return null;
  var labels = function(selector) {
    return Array.prototype.map.call(menu.querySelectorAll(selector), function(item) { return item.textContent; });
  };
  var r = menu.getBoundingClientRect();
  return {
    name: menu.getAttribute('aria-label'),
    entries: Array.prototype.map.call(menu.children, function(item) {
      var role = item.getAttribute('role');
      return role == 'menuitem' && item.textContent ? item.textContent : role == 'separator' ? '' : '?';
    }),
    active: labels('.orbilux-menu-item-active'),
    selected: labels('[aria-selected=true]'),
    focused: menu.contains(document.activeElement),
    box: [r.left, r.top, r.right, r.bottom],
  };
}

// Fails unless the open menu (state) is the menu named menu, whole.
function expectMenu(state, menu) {
  const want = menus[menu];
  if (state.name != want.name || state.entries.join('|') != want.entries.join('|'))
    throw new Error('the menu "' + state.name + '" with the entries "' + state.entries.join('|') + '" opened, not "' +
                    want.name + '" with "' + want.entries.join('|') + '"');
}

// A finger held still at (x, y) until the window's menu opens, then lifted:
// the menu is MENU, under the finger, and stays open; a tap then chooses
// label.
async function longPressMenu(page, x, y, menu, label) {
  const finger = await page.finger(x, y);
  let opened, under;
  try {
    opened = await waitInPage(page, 'a menu to open under the finger held still', menuState);
    under = await page.evaluate((x, y) => {
      var item = document.elementFromPoint(x, y);
      return item && item.getAttribute('role') == 'menuitem' ? item.textContent : 'no entry';
    }, x, y);
  } finally {
    await finger.lift();
  }
  expectMenu(opened, menu);
  const b = opened.box;
  if (x < b[0] || x >= b[2] || y < b[1] || y >= b[3])
    throw new Error('the menu opened at ' + b.join(', ') + ', away from the finger at ' + x + ', ' + y);
  await settle(page);
  if (!await page.evaluate(menuState))
    throw new Error('lifting the finger that opened the menu closed it, over ' +
                    (under == 'no entry' ? under : 'the entry "' + under + '"') + ' (the page is "' +
                    (await page.evaluate(pageState)).state + '")');
  const entry = await waitInPage(page, 'the entry "' + label + '"', menuEntry, label);
  await (await page.finger(entry[0], entry[1])).lift();
  await waitInPage(page, 'the menu to close', () => !document.querySelector('[role=menu]'));
}

// The right button at (x, y) opens MENU, which takes the focus; then each
// of keys, [name, label]: the key pressed, and then the entry label alone
// highlighted and aria-selected, or, for a key without a label (Enter,
// the space bar, Esc), the menu closed and the focus back on the page.
async function menuKeys(page, x, y, menu, keys) {
  await page.move(x, y);
  await page.down('right');
  await page.up('right');
  const opened = await waitInPage(page, 'the ' + menu + ' menu', menuState);
  expectMenu(opened, menu);
  if (!opened.focused)
    throw new Error('the open menu does not have the focus');
  for (const [key, label] of keys) {
    await page.key(key);
    if (label === undefined) {
      await waitInPage(page, 'the menu to close after ' + key, () => !document.querySelector('[role=menu]'));
      const focus = await page.evaluate(() => document.activeElement == document.body ? 'body' :
                                        String(document.activeElement && document.activeElement.outerHTML));
      if (focus != 'body')
        throw new Error('after ' + key + ' the focus is on ' + focus.slice(0, 80) + ', not the page');
      continue;
    }
    const now = await page.evaluate(menuState);
    if (!now || now.active.join('|') != label || now.selected.join('|') != label)
      throw new Error('after ' + key + ' the highlighted entries are "' + (now ? now.active.join('|') : 'none') +
                      '", aria-selected "' + (now ? now.selected.join('|') : 'none') + '", not "' + label + '"');
  }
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

// Sends one step's input (not start's, which is a page load). Besides
// session.txt's actions: touch-drag X Y DY, a finger's drag; long-press X Y
// MENU LABEL, a finger held still opening MENU, and a tap on LABEL; pinch X
// Y, two fingers spread; and menu-keys X Y MENU, MENU opened with the right
// button and then step.keys typed (menuKeys).
async function send(page, step) {
  const w = step.words;
  if (step.action == 'drag')
    return drag(page, +w[0], +w[1], +w[2]);
  if (step.action == 'touch-drag')
    return touchDrag(page, +w[0], +w[1], +w[2]);
  if (step.action == 'long-press')
    return longPressMenu(page, +w[0], +w[1], w[2], w[3]);
  if (step.action == 'pinch')
    return pinch(page, +w[0], +w[1]);
  if (step.action == 'menu-keys')
    return menuKeys(page, +w[0], +w[1], w[2], step.keys);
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

module.exports = {readSessions, installProbe, settle, waitInPage, started, ended, send, touchDrag, pinch};
