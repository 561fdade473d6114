// Choosing a sample model through the real model menu of the running
// program and reading back the screen view once it has settled.
#pragma once

#include "tests/e2e/harness.h"

namespace samples {

// Screen position and size of the screen view at the start-up window size.
constexpr int view_size = 256;
inline int screen_x() { return e2e::toplevel_x + 306; }
inline int screen_y() { return e2e::toplevel_y + 25; }
constexpr e2e::Rgb screen_background{51, 51, 51};

e2e::Image grab_screen_view();
// Whether a view pixel lies in the corner the model menu covers when it opens
// (those pixels may show the menu until the program redraws).
bool in_menu_corner(int x, int y);

// Opens the model menu at the view's lower-right corner (so the menu never
// covers the view), clicks model `index` (0: the first model of the table)
// and waits until the view (outside the menu's corner) has changed from
// `before` and then, whole, holds still; leaves it in after.
// Fails saying what it awaited when the menu or the view did not do it.
testing::AssertionResult choose_model(int index, const e2e::Image& before, e2e::Image& after);

}  // namespace samples
