// scripts/private-x.sh from Node.js: a private X server (an Xvfb on a
// display nobody uses, or where asked a desktop), for a browser that needs
// one (Firefox has WebGL only with an X server; WebKitGTK's browser is a
// window). The server stops with stop(), or when this process ends.
//
//   const {startPrivateX} = require('../../tests/support/private_x');
//   const x = await startPrivateX();          // or startPrivateX(['--screen', '800x600x24'])
//   ... {env: Object.assign({}, process.env, x.env)} for a child ...
//   await x.stop();
'use strict';
const childProcess = require('child_process');
const path = require('path');

const script = path.join(__dirname, '..', '..', 'scripts', 'private-x.sh');

// NAME=VALUE lines, as the script prints its settings.
function parseSettings(text) {
  const settings = {};
  for (const line of text.split('\n')) {
    const at = line.indexOf('=');
    if (at > 0)
      settings[line.slice(0, at)] = line.slice(at + 1);
  }
  return settings;
}

// Resolves, once the server takes connections, to {display, env, pids,
// stop}: env holds DISPLAY and the desktop's settings for a child's
// environment, pids the processes the script started, and stop() resolves
// once they have ended. Rejects with the script's line when no server started.
function startPrivateX(options = []) {
  const child = childProcess.spawn(script, options, {stdio: ['pipe', 'pipe', 'pipe']});
  const ended = new Promise(resolve => child.on('exit', resolve));
  let report = '';
  let errors = '';
  child.stdout.on('data', chunk => report += chunk);
  child.stderr.on('data', chunk => errors += chunk);
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.stdout.on('end', () => {
      const settings = parseSettings(report);
      if (!settings.DISPLAY) {
        reject(new Error(errors.trim() || 'scripts/private-x.sh started no X server'));
        return;
      }
      const env = {};
      const pids = {};
      for (const [name, value] of Object.entries(settings))
        (name.startsWith('PRIVATE_X_') ? pids : env)[name] = value;
      const stop = () => {
        child.stdin.end();
        return ended;
      };
      resolve({display: settings.DISPLAY, env, pids, stop});
    });
  });
}

module.exports = {startPrivateX};
