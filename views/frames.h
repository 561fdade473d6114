// Frames after a resize. Mesa's software GLX sizes a window's buffers when
// the window is made current and reads the size again only after its next
// swap, so the first frame a window draws after GLUT has resized it can be
// presented at the old size, and nothing repairs it until the next input.
// Each window therefore draws one more frame after a frame at a size that
// GLUT had not given it before; frames after a drag or a key draw none.
//
// A compositor can drop frames too: mutter (GNOME's window manager) under
// X11 at times leaves a frame off the screen although the window holds it:
// one drawn a few hundredths of a second after mutter has itself resized or
// mapped the window, or the last of a quick run of frames. The screen then
// keeps the frame before until the window draws again. So 100 ms after the
// latest frame of any window, every window draws one late frame (which
// itself arms none).
#pragma once

// True while refresh_all_views re-runs the view reshape routines: those
// calls bring a view up to date at the size it has, and are no resize.
extern bool refreshing_views;

// Records that GLUT has given window (a GLUT window id) the size
// width x height. Ignored while refreshing_views is set.
void note_glut_size(int window, int width, int height);
// Records that window has drawn and swapped a frame. True when GLUT had given
// it a size other than that of its previous frame (before its first frame,
// 0 x 0): one more frame must then follow. False again at the next frame
// unless GLUT resizes it meanwhile.
bool frame_swapped(int window);

// For the reshape callbacks: note_glut_size for the current window.
void note_reshape(int width, int height);
// For the display callbacks: swaps the current window's buffers, posts one
// more redisplay when frame_swapped asks for it, and arms the late frame
// unless this frame is the window's late frame.
void swap_frame();
