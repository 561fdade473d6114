// The three engines behind one interface, for the browser stage:
// Debian's Chromium and Firefox ESR through puppeteer-core (Firefox over
// WebDriver BiDi), and WebKitGTK through its WebDriver (WebKitWebDriver)
// and selenium-webdriver. No tool downloads a browser: each is the system's.
//
// launch(name, {workdir, webgl}) resolves to an engine: {name, menus,
// touch, touchMovesPages, open(url, {width, height, beforeLoad, scale,
// touch}), close()}. menus is false where the driver cannot choose a menu
// entry (WebKit's sends a right button's release as a left one), touch
// where it has no touch screen (WebKit's sends touches as the mouse);
// touchMovesPages where its touches scroll and zoom a page as a user's do
// (Chromium's; Firefox's reach the page's listeners only). open loads url
// in a fresh context with a viewport of width x height CSS pixels, scale
// device pixels to a CSS pixel (devicePixelRatio, 1 by default) and, with
// touch, a touch screen; beforeLoad, a script run before the page's own. It
// resolves to a page: {move(x, y), down(button), up(button), key(name),
// resize(width, height), screenshot() (a PNG of the viewport, in device
// pixels), evaluate(f, ...args), errors(), close()} and, with a touch
// screen, finger(x, y), which puts a finger down and resolves to {move(x,
// y), lift()}; buttons are 'left' or 'right', keys a character or a key's
// name ('Escape', 'ArrowDown', 'Enter', ...).
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const {spawn} = require('child_process');

const chromiumPath = '/usr/bin/chromium';
const firefoxPath = '/usr/bin/firefox-esr';

function sleep(ms) {
  return new Promise(resolve => setTimeout(resolve, ms));
}

// A browser profile folder of its own under workdir.
function freshProfile(workdir, name) {
  fs.mkdirSync(workdir, {recursive: true});
  return fs.mkdtempSync(path.join(workdir, name + '-profile-'));
}

// puppeteer's page as the stage's page. Failed loads and errors the page
// reports (console errors, uncaught exceptions, failed requests) are kept.
function puppeteerPage(page, context, scale, touch) {
  const errors = [];
  page.on('console', message => {
    if (message.type() == 'error')
      errors.push('console error: ' + message.text());
  });
  page.on('pageerror', error => errors.push('page error: ' + (error.message || String(error))));
  page.on('requestfailed', request =>
    errors.push('request failed: ' + request.url() + ' (' + ((request.failure() || {}).errorText || '?') + ')'));
  page.on('response', response => {
    if (response.status() >= 400)
      errors.push('HTTP ' + response.status() + ': ' + response.url());
  });
  return {
    move: (x, y) => page.mouse.move(x, y),
    down: button => page.mouse.down({button: button}),
    up: button => page.mouse.up({button: button}),
    key: name => page.keyboard.press(name),
    resize: (width, height) => page.setViewport({width: width, height: height, deviceScaleFactor: scale,
                                                 hasTouch: touch}),
    finger: async (x, y) => {
      const handle = await page.touchscreen.touchStart(x, y);
      return {move: (x, y) => handle.move(x, y), lift: () => handle.end()};
    },
    screenshot: async () => Buffer.from(await page.screenshot({type: 'png'})),
    evaluate: (f, ...args) => page.evaluate(f, ...args),
    errors: async () => errors.slice(),
    close: () => context.close(),
  };
}

async function launchPuppeteer(name, options) {
  const puppeteer = require('puppeteer-core');
  const userDataDir = freshProfile(options.workdir, name);
  let browser;
  if (name == 'chromium') {
    const args = ['--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--no-first-run'];
    // Chromium's sandbox refuses to run as root.
    if (process.getuid && process.getuid() == 0)
      args.push('--no-sandbox');
    if (options.webgl === false)
      args.push('--disable-webgl', '--disable-3d-apis');
    browser = await puppeteer.launch({executablePath: chromiumPath, headless: true, args: args,
                                      userDataDir: userDataDir});
  } else {
    // Firefox has WebGL only with an X server (DISPLAY); it looks up its
    // own services' hosts unless every name resolves to this machine.
    const prefs = {'network.dns.forceResolve': '127.0.0.1'};
    if (options.webgl === false)
      prefs['webgl.disabled'] = true;
    browser = await puppeteer.launch({browser: 'firefox', executablePath: firefoxPath, headless: true,
                                      extraPrefsFirefox: prefs, userDataDir: userDataDir});
  }
  return {
    name: name,
    menus: true,
    touch: true,
    touchMovesPages: name == 'chromium',
    open: async (url, page) => {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      const wrapped = puppeteerPage(tab, context, page.scale || 1, !!page.touch);
      await wrapped.resize(page.width, page.height);
      if (page.beforeLoad)
        await tab.evaluateOnNewDocument(page.beforeLoad);
      await tab.goto(url, {waitUntil: 'load'});
      return wrapped;
    },
    close: async () => {
      await browser.close();
      fs.rmSync(userDataDir, {recursive: true, force: true});
    },
  };
}

// A port nobody listens on at the moment.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
  });
}

// Resolves once the WebDriver at port answers its status request.
async function driverReady(port, driver) {
  for (let i = 0; i < 100; ++i) {
    if (driver.exitCode !== null)
      throw new Error('WebKitWebDriver ended with status ' + driver.exitCode);
    const up = await new Promise(resolve => {
      http.get('http://127.0.0.1:' + port + '/status', response => {
        response.resume();
        resolve(response.statusCode == 200);
      }).on('error', () => resolve(false));
    });
    if (up)
      return;
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not answer on port ' + port);
}

// selenium's session as the stage's page: one browser per page. The page's
// errors are those its probe saw (a WebDriver classic session has no log
// of the console): see session.js.
function webkitPage(driver) {
  const {Button, Key, Origin} = require('selenium-webdriver');
  const buttons = {left: Button.LEFT, right: Button.RIGHT};
  const keys = {Escape: Key.ESCAPE};
  const act = () => driver.actions({async: true});
  const evaluate = (f, ...args) => driver.executeScript('return (' + f.toString() + ').apply(null, arguments);', ...args);
  return {
    move: (x, y) => act().move({x: x, y: y, origin: Origin.VIEWPORT, duration: 0}).perform(),
    down: button => act().press(buttons[button]).perform(),
    up: button => act().release(buttons[button]).perform(),
    key: name => act().keyDown(keys[name] || name).keyUp(keys[name] || name).perform(),
    resize: (width, height) => sizeViewport(driver, width, height),
    screenshot: async () => Buffer.from(await driver.takeScreenshot(), 'base64'),
    evaluate: evaluate,
    errors: () => evaluate(() => window.orbiluxProbe ? window.orbiluxProbe.errors.slice() : ['the probe is missing']),
    close: () => driver.quit(),
  };
}

// Sizes the window so that the viewport is width x height: the window's
// own chrome is what lies between its outer and inner sizes.
async function sizeViewport(driver, width, height) {
  const inner = await driver.executeScript('return [innerWidth, innerHeight];');
  const rect = await driver.manage().window().getRect();
  await driver.manage().window().setRect({width: width + rect.width - inner[0],
                                          height: height + rect.height - inner[1]});
  const now = await driver.executeScript('return [innerWidth, innerHeight];');
  if (now[0] != width || now[1] != height)
    throw new Error('the viewport came out ' + now[0] + 'x' + now[1] + ', not ' + width + 'x' + height);
}

async function launchWebKit() {
  const {Builder} = require('selenium-webdriver');
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', ['--port=' + port, '--host=127.0.0.1'], {stdio: ['ignore', 'ignore', 'pipe']});
  let driverErrors = '';
  driver.stderr.on('data', data => { driverErrors += data; });
  try {
    await driverReady(port, driver);
  } catch (error) {
    driver.kill();
    throw new Error(error.message + (driverErrors ? ': ' + driverErrors.trim().split('\n').pop() : ''));
  }
  return {
    name: 'webkit',
    menus: false,
    touch: false,
    touchMovesPages: false,
    open: async (url, page) => {
      const session = await new Builder().usingServer('http://127.0.0.1:' + port)
        .withCapabilities({browserName: 'MiniBrowser'}).build();
      await session.get('about:blank');
      await sizeViewport(session, page.width, page.height);
      await session.get(url);
      return webkitPage(session);
    },
    close: async () => {
      driver.kill();
      await new Promise(resolve => driver.exitCode !== null ? resolve() : driver.on('exit', resolve));
    },
  };
}

function launch(name, options) {
  return name == 'webkit' ? launchWebKit(options) : launchPuppeteer(name, options);
}

module.exports = {launch, sleep};
