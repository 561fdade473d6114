// Put into Orbilux's page before its own scripts, in the runs that show
// where the start's time goes (never in the timed runs): notes in
// window.orbiluxStartMarks, as performance.now(), when the WebAssembly
// module is compiled and instantiated, when the runtime is ready and main()
// starts and returns, when the first sample model is made and when it is
// first uploaded, and each frame up to the one in which the page runs; and
// sums the time spent creating WebGL contexts and in the WebGL calls that
// wait for the GPU process (compile and link status, uniform locations,
// errors).
(function() {
  'use strict';
  var marks = window.orbiluxStartMarks = {
    contexts: [],   // [start, milliseconds] of each getContext('webgl')
    waits: {},      // WebGL call -> [calls, milliseconds]
    frames: [],     // [start, end] of each frame before running
  };
  var depth = 0;    // nested FS.open calls (a sample model is written from inside one)

  function note(name) {
    if (!(name in marks))
      marks[name] = performance.now();
  }

  // f, with its first call's start and its promise's result noted.
  function noteAround(f, before, after) {
    return function() {
      note(before);
      return f.apply(this, arguments).then(function(result) {
        note(after);
        return result;
      });
    };
  }
  WebAssembly.instantiateStreaming = noteAround(WebAssembly.instantiateStreaming, 'wasmStart', 'wasmReady');
  WebAssembly.instantiate = noteAround(WebAssembly.instantiate, 'wasmStart', 'wasmReady');

  var getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(kind) {
    var start = performance.now();
    var context = getContext.apply(this, arguments);
    if (kind == 'webgl')
      marks.contexts.push([start, performance.now() - start]);
    return context;
  };

  ['getShaderParameter', 'getProgramParameter', 'getUniformLocation', 'getError'].forEach(function(name) {
    var call = WebGLRenderingContext.prototype[name];
    var sum = marks.waits[name] = [0, 0];
    WebGLRenderingContext.prototype[name] = function() {
      var start = performance.now();
      var result = call.apply(this, arguments);
      sum[0] += 1;
      sum[1] += performance.now() - start;
      return result;
    };
  });

  // The first upload of a model's vertices (a display list's buffer) after
  // the model was made: the model is then read and prepared, and its first
  // list made. (Reading and preparing are calls inside the module, which
  // the page does not see apart.)
  var bufferData = WebGLRenderingContext.prototype.bufferData;
  WebGLRenderingContext.prototype.bufferData = function(target, data, usage) {
    if (usage == this.STATIC_DRAW && 'modelMade' in marks)
      note('firstUpload');
    return bufferData.apply(this, arguments);
  };

  // Opening the model: the outermost FS.open of an .obj file, which makes
  // the sample model first. Whatever the program later puts in FS.open is
  // wrapped as it is put there, so this one is always outermost.
  function timedOpen(open) {
    return function(path) {
      var model = depth == 0 && typeof path == 'string' && /\.obj$/.test(path);
      if (model)
        note('modelOpen');
      ++depth;
      try {
        return open.apply(this, arguments);
      } finally {
        --depth;
        if (model)
          note('modelMade');
      }
    };
  }

  function hookFileSystem() {
    var FS = window.Module.FS;
    var open = timedOpen(FS.open);
    Object.defineProperty(FS, 'open', {
      configurable: true,
      get: function() { return open; },
      set: function(f) { open = timedOpen(f); },
    });
  }

  window.Module = {
    preRun: [function() { note('preRun'); hookFileSystem(); }],
    onRuntimeInitialized: function() { note('mainStart'); },
    postRun: [function() { note('mainReturned'); }],
  };

  // The frames up to the one in which the page says it runs.
  document.addEventListener('orbilux-frame', function(event) {
    if ('running' in marks)
      return;
    marks.frames.push([event.detail.start, event.detail.end]);
    if (window.orbiluxRunningAt !== undefined)
      marks.running = window.orbiluxRunningAt;
  });
})();
