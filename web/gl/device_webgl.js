// The GL layer's device: a WebGL 1 context per canvas, one shader program
// that does per vertex what OpenGL 1.x does (transform, one light with the
// lighting equation of OpenGL 1.x, or the vertex colour; bitmaps from an
// atlas), and one draw per call. Uniforms and WebGL state are set only
// where they changed since the device's last draw.
mergeInto(LibraryManager.library, {
  $WebDevice: {
    devices: [null],

    vertexShader: [
      'attribute vec3 a_position;',
      'attribute vec3 a_normal;',
      'attribute vec4 a_color;',
      'uniform int u_shading;',
      'uniform mat4 u_modelview;',
      'uniform mat4 u_projection;',
      'uniform mat3 u_normal_matrix;',
      'uniform bool u_normalize;',
      'uniform bool u_color_material;',
      'uniform bool u_light0;',
      'uniform vec4 u_light_position;',
      'uniform vec4 u_light_ambient;',
      'uniform vec4 u_light_diffuse;',
      'uniform vec4 u_light_specular;',
      'uniform vec4 u_scene_ambient;',
      'uniform vec4 u_material_ambient;',
      'uniform vec4 u_material_diffuse;',
      'uniform vec4 u_material_specular;',
      'uniform vec4 u_material_emission;',
      'uniform float u_shininess;',
      'uniform vec2 u_pixel_offset;',
      'varying vec4 v_color;',
      'varying vec2 v_atlas;',
      'void main() {',
      '  v_atlas = a_normal.xy;',
      // WebGL leaves a point's size undefined unless the shader gives it:
      // OpenGL's is one pixel.
      '  gl_PointSize = 1.0;',
      '  if (u_shading == 2) {',
      '    gl_Position = vec4(a_position, 1.0);',
      '    v_color = a_color;',
      '    return;',
      '  }',
      '  vec4 eye = u_modelview * vec4(a_position, 1.0);',
      '  gl_Position = u_projection * eye;',
      '  gl_Position.xy += u_pixel_offset * gl_Position.w;',
      '  if (u_shading == 0) {',
      '    v_color = a_color;',
      '    return;',
      '  }',
      // The lighting equation of OpenGL 1.x for one light, a viewer at
      // infinity, one-sided lighting, no spot and no attenuation.
      '  vec4 ambient = u_color_material ? a_color : u_material_ambient;',
      '  vec4 diffuse = u_color_material ? a_color : u_material_diffuse;',
      '  vec3 c = u_material_emission.rgb + u_scene_ambient.rgb * ambient.rgb;',
      '  if (u_light0) {',
      '    vec3 n = u_normal_matrix * a_normal;',
      '    if (u_normalize) {',
      '      float l = length(n);',
      '      if (l > 0.0) n /= l;',
      '    }',
      '    vec3 vp = u_light_position.w != 0.0',
      '        ? normalize(u_light_position.xyz / u_light_position.w - eye.xyz / eye.w)',
      '        : normalize(u_light_position.xyz);',
      '    c += u_light_ambient.rgb * ambient.rgb;',
      '    float n_dot_vp = dot(n, vp);',
      '    if (n_dot_vp > 0.0) {',
      '      c += n_dot_vp * u_light_diffuse.rgb * diffuse.rgb;',
      '      float n_dot_h = dot(n, normalize(vp + vec3(0.0, 0.0, 1.0)));',
      '      if (n_dot_h > 0.0) {',
      '        float s = u_shininess == 0.0 ? 1.0 : pow(n_dot_h, u_shininess);',
      '        c += s * u_light_specular.rgb * u_material_specular.rgb;',
      '      }',
      '    }',
      '  }',
      '  v_color = vec4(clamp(c, 0.0, 1.0), diffuse.a);',
      '}',
    ].join('\n'),

    fragmentShader: [
      '#ifdef GL_FRAGMENT_PRECISION_HIGH',
      'precision highp float;',
      '#else',
      'precision mediump float;',
      '#endif',
      'uniform float u_bitmap;',
      'uniform sampler2D u_atlas;',
      'varying vec4 v_color;',
      'varying vec2 v_atlas;',
      'void main() {',
      '  if (u_bitmap > 0.5 && texture2D(u_atlas, v_atlas).a < 0.5) discard;',
      '  gl_FragColor = v_color;',
      '}',
    ].join('\n'),

    // The float fields of DeviceDraw (device.h) by their position in it,
    // each with its uniform: [name, first, length].
    floatUniforms: [
      ['u_modelview', 26, 16],
      ['u_projection', 42, 16],
      ['u_normal_matrix', 58, 9],
      ['u_light_position', 67, 4],
      ['u_light_ambient', 71, 4],
      ['u_light_diffuse', 75, 4],
      ['u_light_specular', 79, 4],
      ['u_scene_ambient', 83, 4],
      ['u_material_ambient', 87, 4],
      ['u_material_diffuse', 91, 4],
      ['u_material_specular', 95, 4],
      ['u_material_emission', 99, 4],
      ['u_shininess', 103, 1],
    ],
    drawWords: 104,
    lineWidthWord: 104,

    compile: function(gl, type, source) {
      var shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      return shader;
    },

    // Whether the program compiled and linked, asked only once the page has
    // had time to draw: asking at once would hold the page until the
    // browser's GPU process has compiled it, while the first frame's other
    // work can go on meanwhile. A failure is an error of the layer's own
    // and says so in the console.
    checkLater: function(gl, program, shaders) {
      setTimeout(function() {
        if (gl.isContextLost() || gl.getProgramParameter(program, gl.LINK_STATUS))
          return;
        console.error('GL layer: the shader program does not link: ' + gl.getProgramInfoLog(program) +
                      shaders.map(function(s) { return gl.getShaderInfoLog(s); }).join(' '));
      }, 2000);
    },

    open: function(canvas) {
      var gl = canvas.getContext('webgl', {
        alpha: false, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: false, preserveDrawingBuffer: false,
      });
      if (!gl)
        return null;
      var program = gl.createProgram();
      var shaders = [WebDevice.compile(gl, gl.VERTEX_SHADER, WebDevice.vertexShader),
                     WebDevice.compile(gl, gl.FRAGMENT_SHADER, WebDevice.fragmentShader)];
      shaders.forEach(function(shader) { gl.attachShader(program, shader); });
      gl.bindAttribLocation(program, 0, 'a_position');
      gl.bindAttribLocation(program, 1, 'a_normal');
      gl.bindAttribLocation(program, 2, 'a_color');
      gl.linkProgram(program);
      WebDevice.checkLater(gl, program, shaders);
      gl.useProgram(program);
      var device = {
        gl: gl,
        locations: {},
        // What was last set, so that a draw sets only what changed.
        floats: new Float32Array(WebDevice.drawWords),
        set: {},
        buffers: [null],
        stream: gl.createBuffer(),
        bound: null,
      };
      ['u_shading', 'u_normalize', 'u_color_material', 'u_light0', 'u_bitmap', 'u_atlas', 'u_pixel_offset'].concat(
        WebDevice.floatUniforms.map(function(u) { return u[0]; })).forEach(function(name) {
        device.locations[name] = gl.getUniformLocation(program, name);
      });
      device.floats.fill(NaN);
      gl.uniform1i(device.locations.u_atlas, 0);
      // Mesa's software rasteriser does not dither; neither does this.
      gl.disable(gl.DITHER);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.enableVertexAttribArray(0);
      gl.depthFunc(gl.LESS);
      // Sent to the GPU process now, so that it compiles the program while
      // the page goes on.
      gl.flush();
      return device;
    },

    // Sets a WebGL capability or value only when it changed.
    setState: function(device, key, value, apply) {
      if (device.set[key] !== value) {
        device.set[key] = value;
        apply();
      }
    },

    // The atlas, made the first time a bitmap goes into it: a window that
    // draws no text has none.
    atlas: function(device) {
      var gl = device.gl;
      if (device.atlas)
        return;
      device.atlas = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, device.atlas);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.ALPHA, 1024, 1024, 0, gl.ALPHA, gl.UNSIGNED_BYTE, null);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    },

    // Draws; lines `width` device pixels wide are drawn width x width
    // times, each a device pixel further on in x or y (WebGL draws lines a
    // pixel wide only), so that each covers the block a pixel of the
    // window has on the screen.
    drawLines: function(device, mode, first, count, width, viewport) {
      var gl = device.gl;
      var line = mode == gl.LINES || mode == gl.LINE_STRIP || mode == gl.LINE_LOOP;
      if (!line || width <= 1) {
        gl.drawArrays(mode, first, count);
        return;
      }
      for (var i = 0; i < width; ++i) {
        for (var j = 0; j < width; ++j) {
          // In normalised device coordinates: 2 / viewport a device pixel.
          gl.uniform2f(device.locations.u_pixel_offset, (2 * i - width + 1) / viewport[2],
                       (2 * j - width + 1) / viewport[3]);
          gl.drawArrays(mode, first, count);
        }
      }
      gl.uniform2f(device.locations.u_pixel_offset, 0, 0);
    },

    bindVertices: function(device, buffer) {
      var gl = device.gl;
      if (device.bound === buffer)
        return;
      device.bound = buffer;
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 40, 0);
      gl.vertexAttribPointer(1, 3, gl.FLOAT, false, 40, 12);
      gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 40, 24);
    },
  },

  device_open__deps: ['$WebDevice'],
  device_open: function(canvas_id) {
    var canvas = document.getElementById(UTF8ToString(canvas_id));
    var device = canvas && WebDevice.open(canvas);
    if (!device)
      return 0;
    WebDevice.devices.push(device);
    return WebDevice.devices.length - 1;
  },

  device_clear__deps: ['$WebDevice'],
  device_clear: function(index, mask, color) {
    var device = WebDevice.devices[index];
    var gl = device.gl;
    var f = color >> 2;
    gl.clearColor(HEAPF32[f], HEAPF32[f + 1], HEAPF32[f + 2], HEAPF32[f + 3]);
    gl.clearDepth(1);
    gl.clear(mask & (gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT));
  },

  device_draw__deps: ['$WebDevice'],
  device_draw: function(index, draw) {
    var device = WebDevice.devices[index];
    var gl = device.gl;
    var w = draw >> 2;
    var mode = HEAP32[w], first = HEAP32[w + 1], count = HEAP32[w + 2];
    var buffer = HEAP32[w + 3], vertices = HEAP32[w + 4];
    var viewport = [HEAP32[w + 5], HEAP32[w + 6], HEAP32[w + 7], HEAP32[w + 8]];
    var depthTest = HEAP32[w + 9], blend = HEAP32[w + 10];
    var blendSource = HEAP32[w + 11], blendDestination = HEAP32[w + 12];
    var shading = HEAP32[w + 13];
    var loc = device.locations;

    WebDevice.setState(device, 'viewport', viewport.join(), function() {
      gl.viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    });
    WebDevice.setState(device, 'depth', depthTest, function() {
      if (depthTest) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
    });
    WebDevice.setState(device, 'blend', blend, function() {
      if (blend) gl.enable(gl.BLEND); else gl.disable(gl.BLEND);
    });
    WebDevice.setState(device, 'blendFunc', blendSource + ',' + blendDestination, function() {
      gl.blendFunc(blendSource, blendDestination);
    });
    WebDevice.setState(device, 'shading', shading, function() {
      gl.uniform1i(loc.u_shading, shading);
      gl.uniform1f(loc.u_bitmap, shading == 2 ? 1 : 0);
    });
    if (shading != 2) {
      var normalize = HEAP32[w + 14], colorMaterial = HEAP32[w + 15], light0 = HEAP32[w + 16];
      WebDevice.setState(device, 'normalize', normalize, function() { gl.uniform1i(loc.u_normalize, normalize); });
      WebDevice.setState(device, 'colorMaterial', colorMaterial, function() {
        gl.uniform1i(loc.u_color_material, colorMaterial);
      });
      WebDevice.setState(device, 'light0', light0, function() { gl.uniform1i(loc.u_light0, light0); });
      // A lit draw sets the lighting values too; others only the matrices.
      var uniforms = WebDevice.floatUniforms;
      var last = shading == 1 ? uniforms.length : 2;
      for (var u = 0; u < last; ++u) {
        var name = uniforms[u][0], at = uniforms[u][1], length = uniforms[u][2];
        var changed = false;
        for (var i = 0; i < length; ++i) {
          var value = HEAPF32[w + at + i];
          if (device.floats[at + i] !== value) {
            device.floats[at + i] = value;
            changed = true;
          }
        }
        if (!changed)
          continue;
        var values = HEAPF32.subarray(w + at, w + at + length);
        if (length == 16) gl.uniformMatrix4fv(loc[name], false, values);
        else if (length == 9) gl.uniformMatrix3fv(loc[name], false, values);
        else if (length == 4) gl.uniform4fv(loc[name], values);
        else gl.uniform1f(loc[name], values[0]);
      }
    }

    if (buffer) {
      WebDevice.bindVertices(device, device.buffers[buffer]);
    } else {
      WebDevice.bindVertices(device, device.stream);
      gl.bufferData(gl.ARRAY_BUFFER, HEAPU8.subarray(vertices + 40 * first, vertices + 40 * (first + count)),
                    gl.STREAM_DRAW);
      first = 0;
    }
    // Vertices that take the colour or normal current when a list is
    // called have the value constant instead of their own.
    var constantColor = HEAP32[w + 17], constantNormal = HEAP32[w + 18];
    WebDevice.setState(device, 'colorArray', constantColor, function() {
      if (constantColor) gl.disableVertexAttribArray(2); else gl.enableVertexAttribArray(2);
    });
    WebDevice.setState(device, 'normalArray', constantNormal, function() {
      if (constantNormal) gl.disableVertexAttribArray(1); else gl.enableVertexAttribArray(1);
    });
    if (constantColor)
      gl.vertexAttrib4f(2, HEAPF32[w + 19], HEAPF32[w + 20], HEAPF32[w + 21], HEAPF32[w + 22]);
    if (constantNormal)
      gl.vertexAttrib3f(1, HEAPF32[w + 23], HEAPF32[w + 24], HEAPF32[w + 25]);
    WebDevice.drawLines(device, mode, first, count, HEAP32[w + WebDevice.lineWidthWord], viewport);
  },

  device_upload__deps: ['$WebDevice'],
  device_upload: function(index, vertices, count) {
    var device = WebDevice.devices[index];
    var gl = device.gl;
    var buffer = gl.createBuffer();
    if (!buffer)
      return 0;
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    device.bound = null;
    gl.bufferData(gl.ARRAY_BUFFER, HEAPU8.subarray(vertices, vertices + 40 * count), gl.STATIC_DRAW);
    // Whether the browser had the memory is asked a second later: asking
    // now would hold the page until the GPU process has done all it was
    // given, and so would asking straight after the frame. A browser out of memory for a buffer most often loses the
    // whole context, which no fallback could draw in; where it only refuses
    // the buffer, the console says so.
    setTimeout(function() {
      if (!gl.isContextLost() && gl.getError() == gl.OUT_OF_MEMORY)
        console.error('GL layer: the browser had no memory for a display list of ' + count + ' vertices');
    }, 1000);
    device.buffers.push(buffer);
    return device.buffers.length - 1;
  },

  device_release__deps: ['$WebDevice'],
  device_release: function(index, buffer) {
    var device = WebDevice.devices[index];
    if (device.bound === device.buffers[buffer])
      device.bound = null;
    device.gl.deleteBuffer(device.buffers[buffer]);
    device.buffers[buffer] = null;
  },

  device_atlas_put__deps: ['$WebDevice'],
  device_atlas_put: function(index, x, y, width, height, alpha) {
    var device = WebDevice.devices[index];
    var gl = device.gl;
    WebDevice.atlas(device);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, width, height, gl.ALPHA, gl.UNSIGNED_BYTE,
                     HEAPU8.subarray(alpha, alpha + width * height));
  },

  device_flush__deps: ['$WebDevice'],
  device_flush: function(index) {
    WebDevice.devices[index].gl.flush();
  },
});
