// Which frames must be followed by one more: after GLUT gives a window a new
// size, once; never after refresh_all_views' own reshape calls, a drag or a key.
#include "views/frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One step of a window's life: GLUT reshapes it, refresh_all_views re-runs
// its reshape routine, or it swaps a frame (and whether one more must follow).
struct Step {
    enum Kind { glut, refresh, frame } kind;
    // Read only for glut and refresh steps; a frame step leaves both at 0.
    int width = 0, height = 0;
    // The result expected from frame_swapped, so it counts only for frame steps.
    bool follow_up = false;
};

Step glut_size(int w, int h) { return {Step::glut, w, h}; }
Step refresh(int w, int h) { return {Step::refresh, w, h}; }
Step frame(bool follow_up) { return {Step::frame, 0, 0, follow_up}; }

struct Case {
    const char* what;
    std::vector<Step> steps;
};

}  // namespace

TEST(FramesAfterResize, OneMoreFrameExactlyAfterEachNewGlutSize)
{
    // The sizes tell a comparison with the last swapped frame from a mere "was resized" mark: 256
    // to 500 and back to 256 before the next frame expects false. A refresh at 400 x 300 must
    // leave no trace, or GLUT's own reshape to 400 x 300 would look like no change and its
    // follow-up would be lost.
    const Case cases[] = {
        {"first size, then frames", {glut_size(256, 256), frame(true), frame(false), frame(false)}},
        {"refreshes are no resize",
         {glut_size(256, 256), frame(true), refresh(256, 256), frame(false), refresh(300, 200), frame(false)}},
        {"a refresh at the new size before GLUT's reshape leaves the follow-up to it",
         {glut_size(256, 256), frame(true), refresh(400, 300), frame(false), glut_size(400, 300), frame(true),
          frame(false)}},
        {"the same size again (a move) needs none",
         {glut_size(256, 256), frame(true), glut_size(256, 256), frame(false)}},
        {"width or height alone", {glut_size(256, 256), frame(true), glut_size(257, 256), frame(true),
                                   glut_size(257, 255), frame(true), frame(false)}},
        {"a resize before the follow-up asks for another",
         {glut_size(256, 256), frame(true), glut_size(300, 300), frame(true), glut_size(320, 300), frame(true),
          frame(false)}},
        {"a run of sizes between two frames: one follow-up",
         {glut_size(256, 256), frame(true), glut_size(260, 260), glut_size(270, 270), glut_size(280, 280),
          frame(true), frame(false)}},
        {"there and back between two frames needs none",
         {glut_size(256, 256), frame(true), glut_size(500, 500), glut_size(256, 256), frame(false)}},
        {"never sized by GLUT: no frame asks for more", {frame(false), refresh(256, 256), frame(false)}},
    };
    // The first case runs on window 101 and each later one on the next id, so sizes noted in one
    // case cannot reach another, nor windows 1 and 2 of the test below.
    int window = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++window;
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            switch (s.kind) {
            case Step::glut:
                note_glut_size(window, s.width, s.height);
                break;
            case Step::refresh:
                // Both kinds of reshape make the same call; this flag alone tells them apart. It
                // must be cleared again before the next step, or a following GLUT size would count
                // as a refresh.
                refreshing_views = true;
                note_glut_size(window, s.width, s.height);
                refreshing_views = false;
                break;
            case Step::frame:
                // Asking also settles the follow-up, so each frame step calls this exactly once.
                EXPECT_EQ(frame_swapped(window), s.follow_up) << "step " << n;
                break;
            }
        }
    }
}

TEST(FramesAfterResize, WindowsKeepTheirOwnSizes)
{
    note_glut_size(1, 100, 100);
    note_glut_size(2, 200, 100);
    EXPECT_TRUE(frame_swapped(1));
    // Window 1 changes while window 2 still owes its first follow-up: neither the new size nor
    // window 1's swap may use that up.
    note_glut_size(1, 110, 100);
    EXPECT_TRUE(frame_swapped(2));
    EXPECT_FALSE(frame_swapped(2));
    EXPECT_TRUE(frame_swapped(1));
    EXPECT_FALSE(frame_swapped(1));
}
