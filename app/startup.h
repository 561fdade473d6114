// Start-up: the four windows, their callbacks and the three menus.
#pragma once

// Creates the top-level window and its three subwindows, registers every
// callback and attaches the three right-button menus.
void create_windows();
