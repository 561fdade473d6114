// What the bench does with Orbilux's page as a user would: opens it in a
// fresh browser context at the start-up size, waits until it runs, waits
// for its frames to settle, and chooses a model from the screen view's
// right-button menu.
'use strict';

const viewport = {width: 587, height: 587};
// The screen view's middle (the view is at (306, 25), 256 × 256).
const screenView = {x: 434, y: 153};
// The sample models in the screen view's menu, in menu order.
const models = ['Soccerball', 'Figure', 'F-16 Jet', 'Dolphins', 'Flowers', 'Porsche', 'Rose'];

// A fresh context (nothing cached) with one page of the start-up size.
// Resolves to {context, page}.
async function freshPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  return {context, page};
}

// Waits until window[name] is set, or until Orbilux's page has ended (then
// throws with what the page says).
async function waitForMark(page, name) {
  await page.waitForFunction(n => window[n] !== undefined || document.documentElement.dataset.orbilux == 'ended',
                             {polling: 20, timeout: 60000}, name);
  const found = await page.evaluate(n => {
    const message = document.getElementById('orbilux-message');
    return {at: window[n], message: message ? message.textContent : ''};
  }, name);
  if (found.at === undefined)
    throw new Error('the page ended before ' + name + ': ' + found.message);
  return found.at;
}

// Loads Orbilux's page and waits until it runs; the page's own
// performance.now() at that moment.
async function openOrbilux(page, url) {
  await page.goto(url);
  return waitForMark(page, 'orbiluxRunningAt');
}

// Waits until no frame has come for quietMs (the program draws a late
// frame a while after its last input). Needs the drag probe's
// orbiluxBench.lastFrame in the page.
async function settle(page, quietMs = 300) {
  await page.waitForFunction(q => performance.now() - window.orbiluxBench.lastFrame > q,
                             {polling: 50, timeout: 30000}, quietMs);
}

// Chooses label from the screen view's right-button menu (a right click,
// then a click on the entry), and waits until the frames settle.
async function chooseModel(page, label) {
  await page.mouse.click(screenView.x, screenView.y, {button: 'right'});
  await page.waitForSelector('[role="menu"] [role="menuitem"]');
  const items = await page.$$('[role="menu"] [role="menuitem"]');
  for (const item of items) {
    if ((await item.evaluate(e => e.textContent)) == label) {
      await item.click();
      await settle(page);
      return;
    }
  }
  throw new Error('the screen view\'s menu has no entry "' + label + '"');
}

module.exports = {viewport, models, freshPage, waitForMark, openOrbilux, settle, chooseModel};
