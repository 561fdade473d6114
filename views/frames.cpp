// One more frame after a frame at a new size, and a late frame of every
// window once the frames stop.
#include "views/frames.h"

#include <GL/freeglut.h>

#include <vector>

bool refreshing_views = false;

namespace {

// The sizes of one window: the latest that GLUT gave it, and the one its
// latest frame was drawn at (0 x 0 before its first frame).
struct WindowFrames {
    int window;
    int glut_width, glut_height;
    int frame_width, frame_height;
};

std::vector<WindowFrames> windows;

// Every frame arms the late frame anew, except the late frames themselves:
// the windows in late_frames_owed still owe theirs. GLUT cannot cancel a
// timer, so each timer carries the number of its arming and only the latest
// one asks for frames.
const int late_frame_delay_ms = 100;
int late_frame_armed = 0;
std::vector<int> late_frames_owed;

void on_late_frame(int armed)
{
    if (armed != late_frame_armed)
        return;
    late_frames_owed.clear();
    for (const WindowFrames& w : windows) {
        late_frames_owed.push_back(w.window);
        glutSetWindow(w.window);
        glutPostRedisplay();
    }
}

// True, once, when the window's frame is the late frame it owed.
bool pays_late_frame(int window)
{
    for (size_t i = 0; i < late_frames_owed.size(); ++i) {
        if (late_frames_owed[i] == window) {
            late_frames_owed.erase(late_frames_owed.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

WindowFrames& frames_of(int window)
{
    for (WindowFrames& w : windows)
        if (w.window == window)
            return w;
    windows.push_back(WindowFrames{window, 0, 0, 0, 0});
    return windows.back();
}

}  // namespace

void note_glut_size(int window, int width, int height)
{
    if (refreshing_views)
        return;
    WindowFrames& w = frames_of(window);
    w.glut_width = width;
    w.glut_height = height;
}

bool frame_swapped(int window)
{
    WindowFrames& w = frames_of(window);
    const bool resized = w.frame_width != w.glut_width || w.frame_height != w.glut_height;
    w.frame_width = w.glut_width;
    w.frame_height = w.glut_height;
    return resized;
}

void note_reshape(int width, int height) { note_glut_size(glutGetWindow(), width, height); }

void swap_frame()
{
    glutSwapBuffers();
    const int window = glutGetWindow();
    if (frame_swapped(window))
        glutPostRedisplay();
    if (!pays_late_frame(window))
        glutTimerFunc(late_frame_delay_ms, on_late_frame, ++late_frame_armed);
}
