// The page's side of GLUT in the browser: the top-level window is the
// element #orbilux (the whole viewport), each window a canvas in it; the
// browser's events become GLUT's callbacks, menus are HTML elements, and
// windows are reshaped and drawn in animation frames.
mergeInto(LibraryManager.library, {
  $WebGlut: {
    ended: false,
    root: null,
    canvases: [null],       // by window id
    frameRequested: false,
    menus: [null],          // by menu id: [{label, value}]
    openMenu: null,         // {element, window, menu, moved}
    drag: null,             // {window, buttons}: the window a press went to
    pointer: {window: 1, x: 0, y: 0},  // the window under the pointer, for keys

    // Calls into the program. Once it has ended (exit() throws ExitStatus
    // through here) nothing more is passed on.
    call: function(f) {
      if (WebGlut.ended)
        return 0;
      try {
        return f();
      } catch (e) {
        WebGlut.ended = true;
        WebGlut.closeMenu();
        if (e instanceof ExitStatus || e === 'unwind')
          return 0;
        throw e;
      }
    },

    windowOf: function(element) {
      for (var id = 1; id < WebGlut.canvases.length; ++id)
        if (WebGlut.canvases[id] === element)
          return id;
      return 0;
    },

    // A point of the page in window id's coordinates (whole pixels from its
    // top left corner).
    local: function(id, event) {
      var r = WebGlut.canvases[id].getBoundingClientRect();
      return [Math.floor(event.clientX - r.left), Math.floor(event.clientY - r.top)];
    },

    // GLUT's key for a keydown, or 0 for a key it has no character for
    // (and for the browser's own shortcuts, which stay the browser's).
    key: function(event) {
      if (event.ctrlKey || event.metaKey || event.altKey)
        return 0;
      var k = event.key;
      if (k.length == 1)
        return k.charCodeAt(0) < 256 ? k.charCodeAt(0) : 0;
      return {Escape: 27, Enter: 13, Backspace: 8, Tab: 9, Delete: 127}[k] || 0;
    },

    onMouseDown: function(event) {
      if (WebGlut.openMenu) {
        if (!WebGlut.openMenu.element.contains(event.target))
          WebGlut.closeMenu();
        return;
      }
      var id = WebGlut.windowOf(event.target);
      if (!id)
        return;
      event.preventDefault();
      // Presses and releases go to the window the first press was in, as
      // an X server's implicit grab sends them, until every button is up.
      if (WebGlut.drag && WebGlut.drag.window != id)
        id = WebGlut.drag.window;
      var p = WebGlut.local(id, event);
      var button = event.button;
      var menu = WebGlut.call(function() { return _web_glut_mouse(id, button, 0, p[0], p[1]); });
      if (menu)
        return;
      if (!WebGlut.drag)
        WebGlut.drag = {window: id, buttons: {}};
      WebGlut.drag.buttons[button] = true;
    },

    onMouseUp: function(event) {
      var drag = WebGlut.drag;
      // A release is taken from its own event, and only for a button whose
      // press went to the program (a menu's button is the menu's).
      if (!drag || !drag.buttons[event.button])
        return;
      delete drag.buttons[event.button];
      if (Object.keys(drag.buttons).length == 0)
        WebGlut.drag = null;
      var p = WebGlut.local(drag.window, event);
      WebGlut.call(function() { _web_glut_mouse(drag.window, event.button, 1, p[0], p[1]); });
    },

    onMouseMove: function(event) {
      if (WebGlut.openMenu)
        WebGlut.openMenu.moved = true;
      var under = WebGlut.windowOf(event.target);
      if (WebGlut.drag) {
        var id = WebGlut.drag.window;
        var p = WebGlut.local(id, event);
        WebGlut.pointer = {window: id, x: p[0], y: p[1]};
        WebGlut.call(function() { _web_glut_motion(id, p[0], p[1]); });
      } else if (under) {
        var q = WebGlut.local(under, event);
        WebGlut.pointer = {window: under, x: q[0], y: q[1]};
      }
    },

    onKeyDown: function(event) {
      if (WebGlut.openMenu) {
        if (event.key == 'Escape') {
          event.preventDefault();
          WebGlut.closeMenu();
        }
        return;
      }
      var key = WebGlut.key(event);
      if (!key)
        return;
      event.preventDefault();
      var p = WebGlut.pointer;
      WebGlut.call(function() { _web_glut_key(p.window, key, p.x, p.y); });
    },

    onResize: function() {
      WebGlut.closeMenu();
      var root = WebGlut.root;
      WebGlut.call(function() { _web_glut_page_resized(root.clientWidth, root.clientHeight); });
    },

    // Tells the program when devicePixelRatio changes: a media query on the
    // present ratio stops matching.
    watchPixelRatio: function() {
      if (!window.matchMedia)
        return;
      var ratio = window.devicePixelRatio || 1;
      var query = window.matchMedia('(resolution: ' + ratio + 'dppx)');
      var changed = function() {
        query.removeEventListener('change', changed);
        var now = window.devicePixelRatio || 1;
        WebGlut.call(function() { _web_glut_pixel_ratio_changed(now); });
        WebGlut.watchPixelRatio();
      };
      query.addEventListener('change', changed);
    },

    closeMenu: function() {
      var open = WebGlut.openMenu;
      if (!open)
        return;
      WebGlut.openMenu = null;
      open.element.remove();
    },

    choose: function(open, value) {
      WebGlut.closeMenu();
      WebGlut.call(function() { _web_glut_menu_chosen(open.window, open.menu, value); });
    },
  },

  glut_dom_init__deps: ['$WebGlut'],
  glut_dom_init: function() {
    var root = document.getElementById('orbilux');
    if (!root) {
      root = document.createElement('div');
      root.id = 'orbilux';
      document.body.appendChild(root);
    }
    WebGlut.root = root;
    root.addEventListener('mousedown', WebGlut.onMouseDown);
    // Releases and moves count wherever the pointer is once a button is down.
    window.addEventListener('mouseup', WebGlut.onMouseUp);
    window.addEventListener('mousemove', WebGlut.onMouseMove);
    // A press outside an open menu closes it, wherever it lands.
    document.addEventListener('mousedown', function(event) {
      if (WebGlut.openMenu && !root.contains(event.target))
        WebGlut.onMouseDown(event);
    });
    // The right button is the program's: the browser's own menu never opens.
    root.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    window.addEventListener('keydown', WebGlut.onKeyDown);
    window.addEventListener('resize', WebGlut.onResize);
    WebGlut.watchPixelRatio();
  },

  glut_dom_set_title__deps: ['$WebGlut'],
  glut_dom_set_title: function(title) {
    document.title = UTF8ToString(title);
  },

  glut_dom_page_size__deps: ['$WebGlut'],
  glut_dom_page_size: function(width, height) {
    HEAP32[width >> 2] = WebGlut.root.clientWidth;
    HEAP32[height >> 2] = WebGlut.root.clientHeight;
  },

  glut_dom_create_canvas__deps: ['$WebGlut'],
  glut_dom_create_canvas: function(id, parent) {
    var canvas = document.createElement('canvas');
    canvas.id = 'orbilux-window-' + id;
    canvas.className = 'orbilux-window';
    // Later windows lie above earlier ones, subwindows above the top level.
    canvas.style.zIndex = String(id);
    WebGlut.canvases[id] = canvas;
    WebGlut.root.appendChild(canvas);
  },

  glut_dom_place_canvas__deps: ['$WebGlut'],
  glut_dom_place_canvas: function(id, x, y, width, height, deviceWidth, deviceHeight) {
    var canvas = WebGlut.canvases[id];
    canvas.style.left = x + 'px';
    canvas.style.top = y + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    if (canvas.width != deviceWidth)
      canvas.width = deviceWidth;
    if (canvas.height != deviceHeight)
      canvas.height = deviceHeight;
  },

  glut_dom_pixel_ratio__deps: ['$WebGlut'],
  glut_dom_pixel_ratio: function() {
    return window.devicePixelRatio || 1;
  },

  glut_dom_request_frame__deps: ['$WebGlut'],
  glut_dom_request_frame: function() {
    if (WebGlut.frameRequested || WebGlut.ended)
      return;
    WebGlut.frameRequested = true;
    requestAnimationFrame(function() {
      WebGlut.frameRequested = false;
      var start = performance.now();
      WebGlut.call(function() { _web_glut_frame(); });
      // For whoever watches the program's frames (the tests, the bench).
      document.dispatchEvent(new CustomEvent('orbilux-frame', {detail: {start: start, end: performance.now()}}));
    });
  },

  glut_dom_running__deps: ['$WebGlut'],
  glut_dom_running: function() {
    if (Module['onRunning'])
      Module['onRunning']();
  },

  glut_dom_no_webgl__deps: ['$WebGlut'],
  glut_dom_no_webgl: function() {
    if (Module['onNoWebGL'])
      Module['onNoWebGL']();
  },

  glut_dom_create_menu__deps: ['$WebGlut'],
  glut_dom_create_menu: function(menu) {
    WebGlut.menus[menu] = [];
  },

  glut_dom_add_menu_entry__deps: ['$WebGlut'],
  glut_dom_add_menu_entry: function(menu, label, value) {
    WebGlut.menus[menu].push({label: UTF8ToString(label), value: value});
  },

  glut_dom_open_menu__deps: ['$WebGlut'],
  glut_dom_open_menu: function(menu, window_id, x, y) {
    WebGlut.closeMenu();
    var element = document.createElement('div');
    element.className = 'orbilux-menu';
    element.setAttribute('role', 'menu');
    var open = {element: element, window: window_id, menu: menu, moved: false};
    WebGlut.menus[menu].forEach(function(entry) {
      var item = document.createElement('div');
      item.className = 'orbilux-menu-item';
      item.setAttribute('role', 'menuitem');
      item.textContent = entry.label;
      // A click chooses; so does releasing a button over the entry after
      // moving there with it held, as GLUT's menus let one do.
      item.addEventListener('click', function() { WebGlut.choose(open, entry.value); });
      item.addEventListener('mouseup', function(event) {
        if (event.button != 0 && open.moved)
          WebGlut.choose(open, entry.value);
      });
      element.appendChild(item);
    });
    element.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    WebGlut.root.appendChild(element);
    // Its top left corner at the pointer, kept inside the page.
    var r = WebGlut.canvases[window_id].getBoundingClientRect();
    var left = Math.min(r.left + x, WebGlut.root.clientWidth - element.offsetWidth);
    var top = Math.min(r.top + y, WebGlut.root.clientHeight - element.offsetHeight);
    element.style.left = Math.max(0, left) + 'px';
    element.style.top = Math.max(0, top) + 'px';
    WebGlut.openMenu = open;
  },

  glut_dom_start_timer__deps: ['$WebGlut'],
  glut_dom_start_timer: function(slot, milliseconds) {
    setTimeout(function() { WebGlut.call(function() { _web_glut_timer(slot); }); }, milliseconds);
  },
});
