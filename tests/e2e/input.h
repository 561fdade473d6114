// Input through XTest, as real events: presses, releases and motion reach
// the window under the pointer, and so do keys (focus follows the pointer
// on a bare server). Buttons: 1 left, 2 middle, 3 right.
#pragma once

#include <vector>

namespace e2e {

void move_pointer(int x, int y);
void button_down(int button);
void button_up(int button);
void click(int x, int y, int button = 1);
// Press at from, move vertically/horizontally in steps to to, keep the button
// held (release with button_up) unless release is true.
void drag(int from_x, int from_y, int to_x, int to_y, int button = 1, bool release = true, int steps = 10);
// Types one key; the pointer decides which window gets it (move it first).
void type_key(const char* keysym_name, bool shift = false);  // e.g. "Escape", "r"
// Presses the keys in order and releases them in reverse: a window manager's
// shortcut, e.g. {"Super_L", "Up"}.
void press_keys(const std::vector<const char*>& keysym_names);

}  // namespace e2e
