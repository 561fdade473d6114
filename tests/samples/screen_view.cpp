#include "tests/samples/screen_view.h"

namespace samples {

e2e::Image grab_screen_view() { return e2e::grab(screen_x(), screen_y(), view_size, view_size); }

namespace {

// The menu opens with its corner on the view's last pixels, and until the
// program redraws, what the menu covered stays on the screen: compare views
// without that corner.
constexpr int menu_corner = 16;

bool same_view(const e2e::Image& a, const e2e::Image& b)
{
    for (int y = 0; y < view_size; ++y)
        for (int x = 0; x < view_size; ++x)
            if ((x < view_size - menu_corner || y < view_size - menu_corner) && !(a.at(x, y) == b.at(x, y)))
                return false;
    return true;
}

}  // namespace

bool in_menu_corner(int x, int y) { return x >= view_size - menu_corner && y >= view_size - menu_corner; }

bool choose_model(int index, const e2e::Image& before, e2e::Image& after)
{
    // Entries: "Models", a blank one, then the seven models.
    if (!e2e::choose_menu_entry(screen_x() + view_size - 2, screen_y() + view_size - 2, 2 + index, 9))
        return false;
    e2e::Image last = before;
    int same = 0;
    const bool changed = e2e::wait_until([&] {
        e2e::Image now = grab_screen_view();
        if (same_view(now, before)) {
            same = 0;
            return false;
        }
        same = same_view(now, last) ? same + 1 : 0;
        last = now;
        return same >= 5;
    });
    if (!changed)
        return false;
    // Then the whole view, the corner the menu covered included, once it holds still.
    same = 0;
    return e2e::wait_until([&] {
        e2e::Image now = grab_screen_view();
        same = now.pixels == last.pixels ? same + 1 : 0;
        last = now;
        after = now;
        return same >= 5;
    });
}

}  // namespace samples
