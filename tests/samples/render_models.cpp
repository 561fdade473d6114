// render-models OUTDIR: runs the program under its own Xvfb, chooses each
// sample model through the model menu and writes the screen view as
// OUTDIR/NAME.ppm, NAME being the model file's base name.
#include "scene/scene.h"
#include "tests/samples/screen_view.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-models OUTDIR\n");
        return 2;
    }
    e2e::Program program;
    if (testing::AssertionResult started = e2e::start_orbilux(program); !started) {
        std::fprintf(stderr, "render-models: %s\n", started.message());
        return 1;
    }
    e2e::wait_until([] {
        return samples::grab_screen_view().count(samples::screen_background) < samples::view_size * samples::view_size;
    });
    e2e::Image view = samples::grab_screen_view();
    for (int i = 0; i < 7; ++i) {
        e2e::Image before = view;
        // The default model shows already: leave it first, so choosing it changes the view.
        if (std::strcmp(model_table[i].path, default_model_path) == 0 &&
            !samples::choose_model(i == 0 ? 1 : 0, before, view))
            return 1;
        before = view;
        if (testing::AssertionResult chosen = samples::choose_model(i, before, view); !chosen) {
            std::fprintf(stderr, "render-models: choosing %s: %s\n", model_table[i].label, chosen.message());
            return 1;
        }
        std::string base = model_table[i].path;  // data/NAME.obj
        base = base.substr(base.rfind('/') + 1);
        base = base.substr(0, base.rfind('.'));
        std::string path = std::string(argv[1]) + "/" + base + ".ppm";
        if (!view.save_ppm(path))
            return 1;
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
