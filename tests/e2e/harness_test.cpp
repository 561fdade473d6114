// The harness's X error handler: a window of another client that closed
// before a request about it is no failure and no crash; any other X error
// fails the running test with a message that names the error and request.
// Its picture waits: a picture that keeps changing is never taken as still,
// and a wait that fails says what it awaited and what it saw.
#include "tests/e2e/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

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

namespace {

e2e::Image plain(e2e::Rgb c)
{
    e2e::Image image;
    image.width = image.height = 8;
    image.pixels.assign(64, c);
    return image;
}

bool says(const testing::AssertionResult& result, const std::string& part)
{
    return std::string(result.message()).find(part) != std::string::npos;
}

}  // namespace

TEST(Harness, PictureWaitsTellStillFromChangingAndSayWhatTheySaw)
{
    e2e::display();  // the X server, whose sleep the waits await too
    const e2e::Image black = plain({0, 0, 0}), white = plain({255, 255, 255});
    e2e::Image picture;

    EXPECT_TRUE(e2e::wait_until_still([&] { return black; }, picture, 5.0));
    EXPECT_EQ(picture.pixels, black.pixels);

    int polls = 0;
    const testing::AssertionResult flickering =
        e2e::wait_until_still([&] { return ++polls % 2 ? black : white; }, picture, 0.5);
    EXPECT_FALSE(flickering);
    EXPECT_TRUE(says(flickering, "64 pixels changed since the poll before")) << flickering.message();

    const testing::AssertionResult unchanged = e2e::wait_for_change([&] { return black; }, black, picture, 5, 0.3);
    EXPECT_FALSE(unchanged);
    EXPECT_TRUE(says(unchanged, "awaited a change of at least 5 pixels")) << unchanged.message();
    EXPECT_TRUE(says(unchanged, "; 0 changed")) << unchanged.message();

    EXPECT_TRUE(e2e::wait_for_change([&] { return white; }, black, picture, 64, 5.0));
    EXPECT_EQ(picture.pixels, white.pixels);
}
