// Put into Orbilux's page before its own scripts: records, while
// orbiluxBench.recording is set, every mouse motion (its timeStamp, and
// performance.now() when the page got it) and every frame of the program
// (the orbilux-frame event's start and end). With orbiluxBench.waitForGpu
// set, each frame is also followed by a read of one pixel from every
// window's canvas, which returns only once the GPU process has carried out
// the frame's drawing, and that moment is recorded too.
(function() {
  'use strict';
  var bench = window.orbiluxBench = {
    recording: false,
    waitForGpu: false,
    motions: [],    // [timeStamp, seen]
    frames: [],     // [start, end, drawn]
    lastFrame: 0,   // performance.now() after the last frame
  };
  var pixel = new Uint8Array(4);

  function drawn() {
    var canvases = document.querySelectorAll('#orbilux canvas');
    for (var i = 0; i < canvases.length; ++i) {
      var gl = canvases[i].getContext('webgl');
      if (gl)
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    return performance.now();
  }

  // Capturing on window, added first: it runs before the program's own
  // handler, so the program's redisplay is requested after "seen".
  window.addEventListener('mousemove', function(event) {
    if (bench.recording)
      bench.motions.push([event.timeStamp, performance.now()]);
  }, true);

  document.addEventListener('orbilux-frame', function(event) {
    var detail = event.detail;
    var done = bench.waitForGpu ? drawn() : detail.end;
    bench.lastFrame = performance.now();
    if (bench.recording)
      bench.frames.push([detail.start, detail.end, done]);
  });
})();
