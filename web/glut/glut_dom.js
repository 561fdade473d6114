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
    openMenu: null,         // {element, window, menu, moved, items, active}
    drag: null,             // {window, buttons}: the window a press went to
    pointer: {window: 1, x: 0, y: 0},  // the window under the pointer, for keys
    // The finger on the program: {pointerId, window, start, last, pressed,
    // held, timer}. One finger is the left button; held still for
    // longPressMs it opens the window's menu instead.
    touch: null,
    liftedAt: null,         // {time, x, y}: where that finger left the menu it opened
    longPressMs: 500,
    // How far a finger may wander (CSS pixels) and still be held still: a
    // finger is never quite still. Moved further, it presses where it
    // started and drags from there, so no pixel of the move is lost.
    touchSlop: 8,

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

    // Touch: a finger down on a window, which becomes the left button's
    // press once it moves, or a press and release where it lifts (a tap);
    // held still, it opens the window's menu.
    onPointerDown: function(event) {
      if (event.pointerType != 'touch')
        return;
      // No mouse events after the touch's own (a tap's click still comes).
      event.preventDefault();
      if (WebGlut.openMenu) {
        if (!WebGlut.openMenu.element.contains(event.target))
          WebGlut.closeMenu();
        return;
      }
      var id = WebGlut.windowOf(event.target);
      if (WebGlut.touch || !id)
        return;
      var p = WebGlut.local(id, event);
      var touch = {pointerId: event.pointerId, window: id, start: p, last: p, pressed: false, held: false};
      touch.timer = setTimeout(function() {
        touch.held = true;
        WebGlut.call(function() { _web_glut_long_press(id, p[0], p[1]); });
      }, WebGlut.longPressMs);
      WebGlut.touch = touch;
      try {
        event.target.setPointerCapture(event.pointerId);
      } catch (e) {
      }
    },

    // Whether a click is the lifting of the finger whose long press opened
    // the menu (the same place, at once) rather than a tap of its own.
    liftOf: function(event) {
      var lift = WebGlut.liftedAt;
      WebGlut.liftedAt = null;
      return !!lift && performance.now() - lift.time < 1000 &&
             Math.abs(event.clientX - lift.x) <= WebGlut.touchSlop && Math.abs(event.clientY - lift.y) <= WebGlut.touchSlop;
    },

    touchPress: function(touch, state, p) {
      WebGlut.call(function() { _web_glut_mouse(touch.window, 0, state, p[0], p[1]); });
    },

    onPointerMove: function(event) {
      var touch = WebGlut.touch;
      if (!touch || event.pointerId != touch.pointerId || touch.held)
        return;
      event.preventDefault();
      var p = WebGlut.local(touch.window, event);
      touch.last = p;
      if (!touch.pressed) {
        if (Math.abs(p[0] - touch.start[0]) <= WebGlut.touchSlop &&
            Math.abs(p[1] - touch.start[1]) <= WebGlut.touchSlop)
          return;
        clearTimeout(touch.timer);
        touch.pressed = true;
        WebGlut.touchPress(touch, 0, touch.start);
      }
      WebGlut.pointer = {window: touch.window, x: p[0], y: p[1]};
      WebGlut.call(function() { _web_glut_motion(touch.window, p[0], p[1]); });
    },

    onPointerUp: function(event) {
      var touch = WebGlut.touch;
      if (!touch || event.pointerId != touch.pointerId)
        return;
      WebGlut.touch = null;
      clearTimeout(touch.timer);
      if (touch.held) {
        // The browser may take the lifting of the finger that opened the
        // menu for a tap on the entry now under it: that one chooses nothing.
        WebGlut.liftedAt = {time: performance.now(), x: event.clientX, y: event.clientY};
        return;
      }
      if (!touch.pressed && event.type == 'pointerup')
        WebGlut.touchPress(touch, 0, touch.start);
      if (touch.pressed || event.type == 'pointerup')
        WebGlut.touchPress(touch, 1, event.type == 'pointerup' ? WebGlut.local(touch.window, event) : touch.last);
    },

    // Keys in an open menu: the arrows, Home and End move over its entries,
    // Enter or the space bar chooses, Esc closes it. No key reaches the
    // program meanwhile.
    onMenuKey: function(event) {
      var open = WebGlut.openMenu;
      var n = open.items.length;
      var moves = {ArrowDown: 1, ArrowUp: -1};
      if (event.key in moves) {
        var from = open.active < 0 ? (moves[event.key] > 0 ? -1 : 0) : open.active;
        WebGlut.highlight(open, n ? (from + moves[event.key] + n) % n : -1);
      } else if (event.key == 'Home' || event.key == 'End') {
        WebGlut.highlight(open, n ? (event.key == 'Home' ? 0 : n - 1) : -1);
      } else if ((event.key == 'Enter' || event.key == ' ') && open.active >= 0) {
        WebGlut.choose(open, open.items[open.active].value);
      } else if (event.key == 'Escape') {
        WebGlut.closeMenu();
      } else {
        return;
      }
      event.preventDefault();
    },

    // Shows entry `index` of the menu's labelled entries as the one the
    // keys would choose (-1: none).
    highlight: function(open, index) {
      if (open.active >= 0) {
        open.items[open.active].element.classList.remove('orbilux-menu-item-active');
        open.items[open.active].element.setAttribute('aria-selected', 'false');
      }
      open.active = index;
      if (index < 0) {
        open.element.removeAttribute('aria-activedescendant');
        return;
      }
      var item = open.items[index].element;
      item.classList.add('orbilux-menu-item-active');
      item.setAttribute('aria-selected', 'true');
      open.element.setAttribute('aria-activedescendant', item.id);
    },

    // A window's name, as the page gives it (Module.windowNames), for the
    // names assistive technology reads out.
    windowName: function(id) {
      var names = Module['windowNames'];
      return (names && names[id]) || 'Orbilux';
    },

    onKeyDown: function(event) {
      if (WebGlut.openMenu) {
        WebGlut.onMenuKey(event);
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
      // The focus goes back to the page, whose keys are the program's.
      var focused = open.element.contains(document.activeElement);
      open.element.remove();
      if (focused && document.activeElement && document.activeElement.blur)
        document.activeElement.blur();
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
    root.addEventListener('pointerdown', WebGlut.onPointerDown);
    root.addEventListener('pointermove', WebGlut.onPointerMove);
    root.addEventListener('pointerup', WebGlut.onPointerUp);
    root.addEventListener('pointercancel', WebGlut.onPointerUp);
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
    canvas.setAttribute('aria-label', WebGlut.windowName(id));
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
    element.setAttribute('aria-label', WebGlut.windowName(window_id) + ' menu');
    element.tabIndex = -1;
    var open = {element: element, window: window_id, menu: menu, moved: false, items: [], active: -1};
    WebGlut.menus[menu].forEach(function(entry, index) {
      var item = document.createElement('div');
      item.className = 'orbilux-menu-item';
      item.id = 'orbilux-menu-entry-' + index;
      item.textContent = entry.label;
      // A click chooses; so does releasing a button over the entry after
      // moving there with it held, as GLUT's menus let one do.
      item.addEventListener('click', function(event) {
        if (!WebGlut.liftOf(event))
          WebGlut.choose(open, entry.value);
      });
      item.addEventListener('mouseup', function(event) {
        if (event.button != 0 && open.moved)
          WebGlut.choose(open, entry.value);
      });
      if (entry.label) {
        item.setAttribute('role', 'menuitem');
        item.setAttribute('aria-selected', 'false');
        var at = open.items.length;
        open.items.push({element: item, value: entry.value});
        item.addEventListener('mousemove', function() {
          if (open.active != at)
            WebGlut.highlight(open, at);
        });
      } else {
        // An entry without a label is a gap in the menu, as natively.
        item.setAttribute('role', 'separator');
      }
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
    // Its keys are the menu's now.
    element.focus({preventScroll: true});
  },

  glut_dom_start_timer__deps: ['$WebGlut'],
  glut_dom_start_timer: function(slot, milliseconds) {
    setTimeout(function() { WebGlut.call(function() { _web_glut_timer(slot); }); }, milliseconds);
  },
});
