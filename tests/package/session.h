// A user's session with a program started outside the build tree (the
// installed package, or orbilux.exe under Wine), run beside the build tree's
// program and compared with it picture by picture. Each check prints one
// line, "ok: ..." or "FAILED: ...".
#pragma once

#include "tests/e2e/harness.h"

#include <string>

namespace session {

// What a session shows: both views and the command window at the start,
// after a drag on the first argument, and the screen view after choosing
// "Soccerball" from the model menu.
struct Pictures {
    e2e::Image world, screen, command;
    e2e::Image dragged_world, dragged_screen, dragged_command;
    e2e::Image soccerball;
};

extern int failures;
void check(bool ok, const std::string& what);

// Runs the program through the session: the views at start, the drag, the
// menu choice, a click into the window (it takes the keys) and Esc, which
// must end it with status 0. `who` names it in the lines. False when the
// session could not go on to its end.
bool run(e2e::Program& program, const char* who, Pictures& pictures);

// Runs the build tree's program through the session into reference, the
// pictures another program is compared with; false, with its check line
// printed, when it could not.
bool run_reference(Pictures& reference);

// Checks each picture of `got` against the reference's, allowing the few
// pixels that other compiler flags may move along an edge; a differing pair
// is saved as PPM files under /tmp, named after `who`.
void compare(const Pictures& got, const Pictures& reference, const char* who);

// Checks that the program printed nothing, and shows what it printed if it did.
void check_silent(const e2e::Program& program, const char* who);

}  // namespace session
