// Right-button menus (freeglut's "freeglut menu" windows), chosen as a user
// chooses: open with the right button, point at the entry, click it.
#pragma once

#include <gtest/gtest.h>

namespace e2e {

// Opens the right-button menu at screen point (x, y) and waits until its
// window is mapped at a size for `count` entries; moves the pointer onto
// entry `index` (0-based) and waits until the menu shows it highlighted;
// clicks it with the left button and waits until the menu window is gone.
// A failure gives the menu window's state when the wait ended. What the
// choice does to the picture, the caller awaits (wait_for_change).
testing::AssertionResult choose_menu_entry(int x, int y, int index, int count);

}  // namespace e2e
