#include "tests/samples/screen_view.h"

namespace samples {

e2e::Image grab_screen_view() { return e2e::grab(screen_x(), screen_y(), view_size, view_size); }

namespace {

// The menu opens with its corner on the view's last pixels, and until the
// program redraws, what the menu covered stays on the screen: compare views
// without that corner.
constexpr int menu_corner = 16;

e2e::Image without_menu_corner(e2e::Image view)
{
    for (int y = view_size - menu_corner; y < view_size; ++y)
        for (int x = view_size - menu_corner; x < view_size; ++x)
            view.pixels[static_cast<size_t>(y) * view_size + x] = screen_background;
    return view;
}

e2e::Image grab_view_but_corner() { return without_menu_corner(grab_screen_view()); }

}  // namespace

bool in_menu_corner(int x, int y) { return x >= view_size - menu_corner && y >= view_size - menu_corner; }

testing::AssertionResult choose_model(int index, const e2e::Image& before, e2e::Image& after)
{
    // Entries: "Models", a blank one, then the seven models.
    if (testing::AssertionResult chosen =
            e2e::choose_menu_entry(screen_x() + view_size - 2, screen_y() + view_size - 2, 2 + index, 9);
        !chosen)
        return chosen;
    if (testing::AssertionResult changed =
            e2e::wait_for_change(grab_view_but_corner, without_menu_corner(before), after);
        !changed)
        return changed;
    // Then the whole view, the corner the menu covered included, once it holds still.
    return e2e::wait_until_still(grab_screen_view, after);
}

}  // namespace samples
