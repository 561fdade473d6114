// The whole window on a desktop, as the window manager leaves it: at start
// and after every maximise and restore, with no input afterwards, the
// window's picture is the one the program draws on a bare server at the same
// size; and the window carries the class its menu entry names.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Waits, with no input, until the top-level window shows exactly what the
// program draws on a bare server at the window's size. On failure both
// pictures go to /tmp under the step's name.
void expect_bare_server_picture(const std::string& step)
{
    e2e::ScreenRect place;
    e2e::Image shown, expected;
    const bool same = e2e::wait_until([&] {
        place = e2e::locate_toplevel();
        if (place.width == 0)
            return false;
        if (expected.width != place.width || expected.height != place.height)
            expected = e2e::bare_server_picture(place.width, place.height);
        shown = e2e::grab(place.x, place.y, place.width, place.height);
        return e2e::differing_pixels(shown, expected) == 0;
    });
    EXPECT_TRUE(same) << step << ": " << e2e::differing_pixels(shown, expected) << " pixels of " << place.width << " x "
                      << place.height << " differ from the bare server's picture";
    if (!same) {
        shown.save_ppm("/tmp/orbilux-" + step + "-shown.ppm");
        expected.save_ppm("/tmp/orbilux-" + step + "-bare.ppm");
    }
}

struct Step {
    std::string what;
    std::function<void()> make;
};

// Starts the program and checks its first picture, then each step's: each
// must change the window's size, and end in the bare server's picture.
void check_steps(const std::vector<Step>& steps)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    expect_bare_server_picture("start");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const e2e::ScreenRect before = e2e::locate_toplevel();
        s.make();
        ASSERT_TRUE(e2e::wait_until([&] {
            const e2e::ScreenRect now = e2e::locate_toplevel();
            return now.width != before.width || now.height != before.height;
        })) << "the size never changed";
        expect_bare_server_picture(s.what);
        ASSERT_TRUE(e2e::running(program));
    }
}

}  // namespace

TEST(DesktopEndToEnd, StartAndEachMaximiseAndRestoreByRequestDrawTheWholeWindow)
{
    std::vector<Step> steps;
    for (int cycle = 1; cycle <= 4; ++cycle) {
        const std::string n = std::to_string(cycle);
        steps.push_back({"maximise-" + n, [] { e2e::maximise_toplevel(true); }});
        steps.push_back({"restore-" + n, [] { e2e::maximise_toplevel(false); }});
    }
    check_steps(steps);
}

// GNOME's own keys: super+Up maximises, super+Down restores, super+Left
// tiles to the left half. Only mutter on X11 has them; in the Wayland
// session XTest's keys stay inside Xwayland and never reach the compositor.
TEST(DesktopEndToEnd, MaximiseRestoreAndTileByGnomesKeysDrawTheWholeWindow)
{
    if (e2e::window_manager_name() != "Mutter" || e2e::wayland_session())
        GTEST_SKIP() << "needs mutter, GNOME's window manager, on X11";
    auto keys = [](const char* key) { return [key] { e2e::press_keys({"Super_L", key}); }; };
    check_steps({
        {"keys-maximise-1", keys("Up")},
        {"keys-restore-1", keys("Down")},
        {"keys-maximise-2", keys("Up")},
        {"keys-restore-2", keys("Down")},
        {"keys-tile-left", keys("Left")},
        {"keys-untile", keys("Down")},
    });
}

TEST(DesktopEndToEnd, TopLevelWindowIsOfClassOrbilux)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    EXPECT_EQ(e2e::window_class(e2e::find_window("Orbilux")), "orbilux.orbilux");
}
