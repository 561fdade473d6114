// The page around Orbilux: <html data-orbilux> says "loading", "running"
// once every window has drawn its first frame, and "ended" once the
// program has ended, with its exit status in data-orbilux-status. The page
// says so, with the line a failure wrote last, and how to start again. Without
// WebGL the page says that in one sentence instead: reloading would not help
// there. (A browser that has WebGL but gives the program no context is told
// so by the program's first window, without a test context made here first,
// which would hold up every start.)
(function() {
  'use strict';
  var html = document.documentElement;
  var message = document.getElementById('orbilux-message');
  // The last line the program printed, on either stream: a failure's line
  // is the last it prints before it ends.
  var lastLine = '';
  var startAgain = 'Reload the page to start it again.';

  function say(lines) {
    message.textContent = '';
    lines.forEach(function(line) {
      var p = document.createElement('p');
      p.textContent = line;
      message.appendChild(p);
    });
    message.hidden = false;
  }

  function ended(status, lines) {
    if (html.dataset.orbilux == 'ended')
      return;
    html.dataset.orbilux = 'ended';
    html.dataset.orbiluxStatus = String(status);
    var root = document.getElementById('orbilux');
    if (root)
      root.hidden = true;
    say(lines);
  }

  function noWebGL() {
    ended(1, ['Orbilux needs WebGL, which this browser does not offer or has turned off.']);
  }

  if (!window.WebGLRenderingContext) {
    noWebGL();
    return;
  }

  // A Module the page was given before this script (an embedding page's
  // preRun, say) keeps what this one does not set.
  var Module = window.Module || {};
  window.Module = Object.assign(Module, {
    print: function(line) {
      lastLine = line;
      console.log(line);
    },
    printErr: function(line) {
      lastLine = line;
      console.error(line);
    },
    onNoWebGL: noWebGL,
    // The windows' names, by GLUT window id, for assistive technology: the
    // page and the captions the program draws above its three windows.
    windowNames: [null, 'Orbilux', 'World-space view', 'Screen-space view', 'Command manipulation window'],
    onRunning: function() {
      window.orbiluxRunningAt = performance.now();
      html.dataset.orbilux = 'running';
    },
    // exit(): Esc, "Quit", or a model that cannot be read.
    quit: function(status, toThrow) {
      ended(status, (status == 0 ? ['Orbilux has ended.'] : ['Orbilux has stopped:', lastLine]).concat([startAgain]));
      throw toThrow;
    },
    onAbort: function(what) {
      ended(1, ['Orbilux has stopped unexpectedly:', String(what), startAgain]);
    },
  });
  // The program: orbilux.js beside the page, or, in the page that holds
  // everything (orbilux.html), the text of <script id="orbilux-program">,
  // which the browser does not run by itself.
  var script = document.createElement('script');
  var inline = document.getElementById('orbilux-program');
  if (inline) {
    script.textContent = inline.textContent;
  } else {
    script.src = 'orbilux.js';
    script.onerror = function() {
      ended(1, ['Orbilux could not be loaded: orbilux.js is missing beside this page.', startAgain]);
    };
  }
  document.body.appendChild(script);
})();
