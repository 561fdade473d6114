// Menus: where a freeglut menu window stands, which entry it shows
// highlighted, and the steps of a choice, each awaited.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/menus.h"

#include "tests/e2e/input.h"
#include "tests/e2e/pictures.h"
#include "tests/e2e/server.h"
#include "tests/e2e/waits.h"
#include "tests/e2e/windows.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <tuple>

namespace e2e {

namespace {

// A menu window as the screen has it.
struct MenuWindow {
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const MenuWindow&) const = default;
};

MenuWindow menu_window(Window w)
{
    MenuWindow m;
    XWindowAttributes a;
    Window child;
    sync();
    if (XGetWindowAttributes(display(), w, &a) && XTranslateCoordinates(display(), w, detail::root(), 0, 0, &m.x, &m.y, &child)) {
        m.viewable = a.map_state == IsViewable;
        m.width = a.width;
        m.height = a.height;
    }
    sync();
    return m;
}

std::string menu_text(const MenuWindow& m)
{
    if (!m.viewable)
        return "unmapped or gone";
    return "mapped at " + std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+" +
           std::to_string(m.y);
}

// The menu's entries stand evenly spaced inside a 2-pixel border, all on one
// colour but the entry under the pointer: freeglut on X11 draws them on grey
// (178) and that one on white; on Windows (and under Wine) on the system's
// menu grey (217) and blue (38, 38, 115). A lone entry, with no other to
// compare with, is lit when it shows one of those two.
struct MenuEntry {
    int centre_x = 0, centre_y = 0;
    int lit = 0, pixels = 0;   // pixels of the entry's band, inside the border, not of the others' colour
    bool first_drawn = false;  // another entry's band is drawn, in a colour other than black
};

// The colour most pixels of the picture have.
Rgb most_common(const Image& picture)
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Rgb& p : picture.pixels)
        ++counts[{p.r, p.g, p.b}];
    std::tuple<int, int, int> best{0, 0, 0};
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    return Rgb{uint8_t(std::get<0>(best)), uint8_t(std::get<1>(best)), uint8_t(std::get<2>(best))};
}

MenuEntry menu_entry(const MenuWindow& m, int index, int count)
{
    MenuEntry e;
    const double entry_height = (m.height - 4.0) / count;
    e.centre_x = m.x + m.width / 2;
    e.centre_y = m.y + 2 + static_cast<int>(entry_height * index + entry_height / 2);
    const int band_height = std::max(1, static_cast<int>(entry_height) - 2), band_width = std::max(1, m.width - 6);
    auto band_of = [&](int i) {
        return grab(m.x + 3, m.y + 3 + static_cast<int>(entry_height * i), band_width, band_height);
    };
    e.pixels = band_width * band_height;
    const Image band = band_of(index);
    if (count == 1) {
        const Rgb shown = most_common(band);
        e.first_drawn = !(shown == Rgb{0, 0, 0});
        e.lit = shown == Rgb{255, 255, 255} || shown == Rgb{38, 38, 115} ? band.count(shown) : 0;
        return e;
    }
    const Image other = band_of(index == 0 ? 1 : 0);
    const Rgb plain = most_common(other);
    e.first_drawn = !(plain == Rgb{0, 0, 0}) && 2 * other.count(plain) > e.pixels;
    e.lit = e.pixels - band.count(plain);
    return e;
}

// Every step of a choice waits at most this long.
constexpr double step_timeout_s = 20.0;

// Presses the right button at (x, y) until a menu window is mapped, and
// releases it; the window goes to menu.
testing::AssertionResult open_menu(int x, int y, Window& menu)
{
    move_pointer(x, y);
    button_down(3);
    const bool mapped = wait_until([&] { return (menu = find_window("freeglut menu")) != 0; }, step_timeout_s);
    button_up(3);
    if (!mapped)
        return testing::AssertionFailure() << "awaited a menu window for " << detail::seconds_text(step_timeout_s)
                                           << " after the right button went down at (" << x << ", " << y
                                           << "); none was mapped";
    return testing::AssertionSuccess();
}

// A menu window is resized (and may be moved) to fit its entries when it is
// first shown: waits until it holds a size fit for count of them.
testing::AssertionResult await_menu_size(Window menu, int count)
{
    MenuWindow m, last;
    const bool sized = wait_until([&] {
        m = menu_window(menu);
        const bool fits = m.viewable && m.width > 6 && m.height >= 4 + 8 * count && m == last;
        last = m;
        return fits;
    }, step_timeout_s);
    if (!sized)
        return testing::AssertionFailure() << "awaited the menu window at a size for " << count << " entries for "
                                           << detail::seconds_text(step_timeout_s) << "; it was " << menu_text(m);
    return testing::AssertionSuccess();
}

// Aims at the entry (again, should the window move) until the menu shows it
// highlighted: then the program has taken the pointer's move. mutter (GNOME
// on X11) can leave the frame that freeglut draws just after mapping the
// menu off the screen: after a second without the highlight the pointer goes
// onto a neighbouring entry and back, as a user's would, and freeglut draws
// the menu again. The entry, as last seen, goes to e.
testing::AssertionResult point_at_entry(Window menu, int index, int count, const std::string& entry, MenuEntry& e)
{
    MenuWindow m, aimed;
    auto aimed_at = std::chrono::steady_clock::now();
    const bool highlighted = wait_until([&] {
        m = menu_window(menu);
        if (!m.viewable)
            return false;
        e = menu_entry(m, index, count);
        if (!(m == aimed)) {
            move_pointer(e.centre_x, e.centre_y);
            aimed = m;
            aimed_at = std::chrono::steady_clock::now();
            return false;
        }
        if (e.first_drawn && 2 * e.lit > e.pixels)
            return true;
        if (count > 1 && std::chrono::steady_clock::now() - aimed_at > std::chrono::seconds(1)) {
            const MenuEntry neighbour = menu_entry(m, index > 0 ? index - 1 : index + 1, count);
            move_pointer(neighbour.centre_x, neighbour.centre_y);
            aimed = MenuWindow{};
        }
        return false;
    }, step_timeout_s);
    if (!highlighted)
        return testing::AssertionFailure() << "awaited " << entry << " highlighted under the pointer at ("
                                           << e.centre_x << ", " << e.centre_y << ") for "
                                           << detail::seconds_text(step_timeout_s) << "; the menu window was "
                                           << menu_text(m) << ", " << e.lit << " of " << e.pixels
                                           << " pixels of the entry in another colour than the others'"
                                           << (e.first_drawn ? "" : ", the other entries not drawn");
    return testing::AssertionSuccess();
}

// Clicks the highlighted entry with the left button and waits until the
// menu window is gone.
testing::AssertionResult click_entry(Window menu, const std::string& entry, const MenuEntry& e)
{
    button_down(1);
    button_up(1);
    MenuWindow m;
    const bool closed = wait_until([&] { return !(m = menu_window(menu)).viewable; }, step_timeout_s);
    if (!closed)
        return testing::AssertionFailure() << "after the click on " << entry << " at (" << e.centre_x << ", "
                                           << e.centre_y << ") the menu window stayed " << menu_text(m) << " for "
                                           << detail::seconds_text(step_timeout_s);
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult choose_menu_entry(int x, int y, int index, int count)
{
    if (count < 1 || index < 0 || index >= count)
        return testing::AssertionFailure() << "a menu of " << count << " entries has no entry " << index;
    const std::string entry = "entry " + std::to_string(index) + " of " + std::to_string(count);
    if (const Window open = find_window("freeglut menu"))
        return testing::AssertionFailure() << "a menu window was open before the right button went down: "
                                           << menu_text(menu_window(open));
    Window menu = 0;
    MenuEntry e;
    testing::AssertionResult step = open_menu(x, y, menu);
    if (step)
        step = await_menu_size(menu, count);
    if (step)
        step = point_at_entry(menu, index, count, entry, e);
    if (step)
        step = click_entry(menu, entry, e);
    return step;
}

}  // namespace e2e
