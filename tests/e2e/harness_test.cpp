// The harness's X error handler: a window of another client that closed
// before a request about it is no failure and no crash; any other X error
// fails the running test with a message that names the error and request.
#include "tests/e2e/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

// A mapped window of another connection, destroyed again; its id is stale.
unsigned long vanished_window()
{
    Display* other = XOpenDisplay(nullptr);
    Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 10, 10, 20, 20, 0, 0, 0);
    XStoreName(other, w, "vanishing");
    XMapWindow(other, w);
    XSync(other, False);
    XDestroyWindow(other, w);
    XCloseDisplay(other);
    return w;
}

void ask_about_root_with_a_bad_value()
{
    Display* d = e2e::display();
    XResizeWindow(d, DefaultRootWindow(d), 0, 0);  // a size of 0 is BadValue
    XSync(d, False);
}

}  // namespace

TEST(Harness, WindowThatVanishedIsGoneNotAFailure)
{
    Display* d = e2e::display();
    const Window w = vanished_window();
    XWindowAttributes attributes;
    EXPECT_EQ(XGetWindowAttributes(d, w, &attributes), 0);
    char* name = nullptr;
    EXPECT_EQ(XFetchName(d, w, &name), 0);
    XResizeWindow(d, w, 30, 30);
    XSync(d, False);
    EXPECT_EQ(e2e::find_window("vanishing"), 0u);
}

TEST(Harness, AnyOtherXErrorFailsTheTestAndSaysWhat)
{
    e2e::display();
    EXPECT_NONFATAL_FAILURE(ask_about_root_with_a_bad_value(), "X error BadValue");
    EXPECT_NONFATAL_FAILURE(ask_about_root_with_a_bad_value(), "X_ConfigureWindow");
}
