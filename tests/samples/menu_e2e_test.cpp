// Each sample model, chosen from the real model menu of the running
// program, stands in the middle of the screen view and fills a fair part
// of it; none makes the program print anything.
#include "tests/samples/sample_models.h"
#include "tests/samples/screen_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using samples::screen_background;
using samples::view_size;

TEST(SampleModelsOnScreen, EachMenuChoiceFillsTheScreenView)
{
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    // Drawn: the background shows (an undrawn view has none of it) and so
    // does something else.
    ASSERT_TRUE(e2e::wait_until([] {
        const e2e::Image view = samples::grab_screen_view();
        return view.at(2, 2) == screen_background && view.count(screen_background) < view_size * view_size;
    })) << "the default model never showed";

    e2e::Image view = samples::grab_screen_view();
    for (int i = 0; i < 7; ++i) {
        const char* label = model_table[i].label;
        e2e::Image before = view;
        // The default model shows already: leave it first, so choosing it changes the view.
        if (std::strcmp(model_table[i].path, default_model_path) == 0) {
            ASSERT_TRUE(samples::choose_model(i == 0 ? 1 : 0, before, view));
            before = view;
        }
        ASSERT_TRUE(samples::choose_model(i, before, view)) << label;

        int left = view_size, right = -1, top = view_size, bottom = -1, pixels = 0;
        for (int y = 0; y < view_size; ++y)
            for (int x = 0; x < view_size; ++x)
                if (!samples::in_menu_corner(x, y) && !(view.at(x, y) == screen_background)) {
                    ++pixels;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Fitted into the cube from -1 to 1, the model's longest side spans
        // most of the view, and its outline is about centred.
        EXPECT_GE(pixels, view_size * view_size / 16) << label << ": " << pixels << " model pixels";
        EXPECT_GE(std::max(right - left, bottom - top), view_size * 3 / 5) << label;
        EXPECT_NEAR((left + right) / 2.0, view_size / 2.0, view_size / 8.0) << label;
        EXPECT_NEAR((top + bottom) / 2.0, view_size / 2.0, view_size / 8.0) << label;
        EXPECT_TRUE(e2e::running(program)) << label;
        if (HasFailure()) {
            view.save_ppm(std::string("/tmp/orbilux-menu-") + label + ".ppm");
            before.save_ppm(std::string("/tmp/orbilux-menu-") + label + "-before.ppm");
        }
    }
    EXPECT_EQ(e2e::read_file(program.out_path), "");
    EXPECT_EQ(e2e::read_file(program.err_path), "");
}
