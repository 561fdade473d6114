#include "tests/samples/screen_view.h"

namespace samples {

e2e::Image grab_screen_view() { return e2e::grab(screen_x, screen_y, view_size, view_size); }

bool choose_model(int index, const e2e::Image& before, e2e::Image& after)
{
    // Entries: "Models", a blank one, then the seven models.
    if (!e2e::choose_menu_entry(screen_x + view_size - 2, screen_y + view_size - 2, 2 + index, 9))
        return false;
    e2e::Image last = before;
    int same = 0;
    return e2e::wait_until([&] {
        e2e::Image now = grab_screen_view();
        if (now.pixels == before.pixels) {
            same = 0;
            return false;
        }
        same = now.pixels == last.pixels ? same + 1 : 0;
        last = now;
        after = now;
        return same >= 5;
    });
}

}  // namespace samples
