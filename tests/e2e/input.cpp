// XTest's fake events on the private display, each flushed and awaited.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/input.h"

#include "tests/e2e/server.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace e2e {

void move_pointer(int x, int y)
{
    // Screen -1 means the screen the pointer is already on, so x and y are that screen's root
    // coordinates, not a window's.
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    sync();
}

void button_down(int button)
{
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    sync();
}

void button_up(int button)
{
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    sync();
}

void click(int x, int y, int button)
{
    move_pointer(x, y);
    button_down(button);
    button_up(button);
}

void drag(int from_x, int from_y, int to_x, int to_y, int button, bool release, int steps)
{
    move_pointer(from_x, from_y);
    button_down(button);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 100
        // to 125 in 10 steps gives 102, 105, 107 and so on up to 125. With steps of 0 the button
        // goes down and no motion follows.
        move_pointer(from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (release)
        button_up(button);
}

void type_key(const char* keysym_name, bool shift)
{
    Display* d = display();
    // XStringToKeysym takes names without the XK_ prefix and gives NoSymbol for one it doesn't
    // know.
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym_name));
    KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
    sync();
}

void press_keys(const std::vector<const char*>& keysym_names)
{
    Display* d = display();
    std::vector<KeyCode> codes;
    for (const char* name : keysym_names)
        codes.push_back(XKeysymToKeycode(d, XStringToKeysym(name)));
    for (KeyCode code : codes)
        XTestFakeKeyEvent(d, code, True, CurrentTime);
    // Reverse order lets the modifier go last: for Super_L then Up, Up is released while Super_L
    // is still down.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(d, *code, False, CurrentTime);
    sync();
}

}  // namespace e2e
