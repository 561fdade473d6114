// The page's side of GLUT in the browser (glut_dom.js): canvases, the
// browser's events, menus as HTML elements, timers, animation frames.
#pragma once

#include <string>

extern "C" {
// Starts listening to the page's input and size.
void glut_dom_init();
void glut_dom_set_title(const char* title);
// The top-level window's size: the page's viewport, in CSS pixels.
void glut_dom_page_size(int* width, int* height);
// A canvas for window id (inside parent's, 0 for the page) with the element
// id "orbilux-window-ID".
void glut_dom_create_canvas(int id, int parent);
// The canvas at (x, y) of its parent, width x height CSS pixels, its
// drawing buffer device_width x device_height.
void glut_dom_place_canvas(int id, int x, int y, int width, int height, int device_width, int device_height);
// The screen's device pixels to each CSS pixel (devicePixelRatio); the
// page calls web_glut_pixel_ratio_changed when it changes.
double glut_dom_pixel_ratio();
// Asks for an animation frame (web_glut_frame), once however often asked.
void glut_dom_request_frame();
// Every window has drawn its first frame.
void glut_dom_running();
// The browser gives the program no WebGL context: the page says so.
void glut_dom_no_webgl();
void glut_dom_create_menu(int menu);
void glut_dom_add_menu_entry(int menu, const char* label, int value);
// Opens menu over window with its top left corner at (x, y) of the window.
void glut_dom_open_menu(int menu, int window, int x, int y);
// Calls web_glut_timer(slot) after milliseconds.
void glut_dom_start_timer(int slot, int milliseconds);
}

// The canvas element id of window id.
inline std::string glut_canvas_id(int id)
{
    return "orbilux-window-" + std::to_string(id);
}
