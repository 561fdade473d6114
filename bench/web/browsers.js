// The browsers the bench drives: Debian's Chromium, headless, with software
// WebGL (SwiftShader), and optionally Firefox ESR, which has WebGL only with
// an X server, under a private one of the bench's own (scripts/private-x.sh).
// Neither is ever downloaded: puppeteer-core is pointed at the system's
// binaries.
'use strict';
const childProcess = require('child_process');
const {startPrivateX} = require('../../tests/support/private_x');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const chromiumPath = '/usr/bin/chromium';
const firefoxPath = '/usr/bin/firefox-esr';

function chromiumArgs(profile) {
  const args = [
    '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--user-data-dir=' + profile,
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() == 0)
    args.push('--no-sandbox');
  return args;
}

// Resolves to {browser, close()}; the profile is a fresh folder, removed on
// close.
async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbilux-bench-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs(profile),
    defaultViewport: null,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

function firefoxAvailable() {
  return fs.existsSync(firefoxPath) && childProcess.spawnSync('sh', ['-c', 'command -v Xvfb']).status == 0;
}

// Firefox ESR over WebDriver BiDi, headless, its DISPLAY an Xvfb of its own.
// Its own services' hosts all resolve to 127.0.0.1, so it reaches nothing
// else.
async function launchFirefox() {
  const x = await startPrivateX();
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: firefoxPath,
      headless: true,
      defaultViewport: null,
      env: Object.assign({}, process.env, x.env),
      extraPrefsFirefox: {'network.dns.forceResolve': '127.0.0.1'},
    });
    return {
      browser,
      close: async () => {
        await browser.close();
        await x.stop();
      },
    };
  } catch (error) {
    await x.stop();
    throw error;
  }
}

module.exports = {launchChromium, launchFirefox, firefoxAvailable};
