// End-to-end harness: a private Xvfb per test process, the program under test
// started from the project root, real input through XTest, pixels read back
// from the screen. Every wait polls for what it expects up to a deadline,
// never sleeps for a fixed time instead; a wait that fails says what it
// awaited and what it saw.
//
// Deadlines are generous, for a machine busy with other work; every one of
// them is multiplied by ORBILUX_E2E_TIME_SCALE (a number, 1 when unset) for
// a machine slower still.
//
// Screen coordinates: a point (x, y) of the top-level window's client area is
// (toplevel_x + x, toplevel_y + y) on the screen. With no window manager the
// client area starts at (50, 50); under one, wherever the manager put it
// (locate_toplevel finds it).
//
// Desktop: when ORBILUX_E2E_WM names a window manager (a command line, e.g.
// "openbox" or "mutter --x11 --replace"), the harness runs it on the private
// display, and then the compositor that ORBILUX_E2E_COMPOSITOR names (e.g.
// "picom"), if any. GNOME's Wayland session: when ORBILUX_E2E_WAYLAND names a
// Wayland compositor that runs a command after "--" with its Xwayland
// ("mutter --headless --wayland --virtual-monitor 1280x1024"), the harness
// runs that instead of Xvfb and uses its Xwayland; the root window cannot be
// read there, so pictures are read from the program's window, as `xwd -id`
// does. Each desktop gets a D-Bus session bus and runtime folder of its own.
// The test process's own GL windows stand on a second private server.
//
// One header for every part, each part a file of its own:
//   server.h      the private X servers and the connection to the first
//   waits.h       deadlines, and waiting until every process is idle
//   program.h     the program under test: started, awaited, ended
//   windows.h     finding the top-level window and the others
//   input.h       pointer and keys through XTest
//   pictures.h    screen pixels, and waiting for a still or changed picture
//   references.h  pictures to compare with: the bare server's, text drawn
//                 by the program's own routine, the test's GL windows
//   menus.h       choosing a right-button menu entry
//   desktop.h     what a window manager does: resize, maximise, close
#pragma once

#include "tests/e2e/desktop.h"
#include "tests/e2e/input.h"
#include "tests/e2e/menus.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/program.h"
#include "tests/e2e/references.h"
#include "tests/e2e/server.h"
#include "tests/e2e/waits.h"
#include "tests/e2e/windows.h"
