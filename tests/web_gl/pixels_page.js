// The pixel page's side of pixels_page.cpp: reading the canvas back at once
// after drawing, and the page's result attribute.
mergeInto(LibraryManager.library, {
  // The RGBA values of a width x height block of the canvas from (x, y),
  // rows from the bottom up, copied to rgba. The canvas's WebGL context is
  // the one the GL layer's device made (getContext gives it again).
  pixels_read: function(x, y, width, height, rgba) {
    var gl = document.getElementById('pixels').getContext('webgl');
    var pixels = new Uint8Array(width * height * 4);
    gl.readPixels(x, y, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    HEAPU8.set(pixels, rgba);
  },

  pixels_finish: function(failed) {
    document.documentElement.setAttribute('data-web-gl-pixels', failed ? 'failed' : 'passed');
  },
});
