// installed-check WORKDIR COMMAND [ARG...]: runs an installed Orbilux as a
// user meets it and compares it with the program of this build tree. Both
// run under the harness's private Xvfb. The installed one is started by
// COMMAND in WORKDIR; the default model must show in both views as the
// build tree's program shows it from the project root, choosing
// "Soccerball" from the real model menu must show that model as the build
// tree's program shows it, and Esc must end it with status 0, having
// printed nothing. Prints one line per check; exit status 0 when all hold.
#include "tests/e2e/harness.h"
#include "tests/samples/screen_view.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int world_x() { return e2e::toplevel_x + 25; }
int world_y() { return e2e::toplevel_y + 25; }
constexpr e2e::Rgb world_background{0, 0, 0};
// The package is built with other compiler flags than the build tree, which
// may move a pixel here and there along an edge: allow a few in a thousand.
constexpr int allowed_differences = samples::view_size * samples::view_size / 250;

e2e::Image grab_world_view() { return e2e::grab(world_x(), world_y(), samples::view_size, samples::view_size); }

struct Views {
    e2e::Image world, screen, soccerball;
};

int failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

int differences(const e2e::Image& a, const e2e::Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (!(a.pixels[i] == b.pixels[i]))
            ++n;
    return n;
}

// Waits until both 3D views show more than their background and hold still.
testing::AssertionResult settled_views(Views& views)
{
    const int area = samples::view_size * samples::view_size;
    if (!e2e::wait_until([&] {
            return grab_world_view().count(world_background) < area &&
                   samples::grab_screen_view().count(samples::screen_background) < area;
        }))
        return testing::AssertionFailure() << "a view never showed more than its background";
    e2e::Image both;
    if (testing::AssertionResult still = e2e::wait_until_still([] {
            return e2e::grab(world_x(), world_y(), samples::screen_x() + samples::view_size - world_x(),
                             samples::view_size);
        }, both);
        !still)
        return still;
    views.world = grab_world_view();
    views.screen = samples::grab_screen_view();
    return testing::AssertionSuccess();
}

// Runs one program through the session: start-up views, the menu choice, Esc.
bool session(e2e::Program& program, const char* who, Views& views)
{
    if (testing::AssertionResult settled = settled_views(views); !settled) {
        check(false, std::string(who) + ": both views drawn (" + settled.message() + ")");
        return false;
    }
    if (testing::AssertionResult chosen = samples::choose_model(0, views.screen, views.soccerball); !chosen) {
        check(false, std::string(who) + ": \"Soccerball\" chosen from the model menu (" + chosen.message() + ")");
        return false;
    }
    e2e::move_pointer(samples::screen_x() + 128, samples::screen_y() + 128);
    e2e::type_key("Escape");
    const bool ended = static_cast<bool>(e2e::wait_exit(program));
    check(ended && program.status == 0, std::string(who) + ": Esc ends it with status 0 (status " +
                                             std::to_string(program.status) + ")");
    return ended;
}

void compare(const e2e::Image& installed, const e2e::Image& reference, const char* what)
{
    const int n = differences(installed, reference);
    check(n <= allowed_differences, std::string(what) + " as in the build tree (" + std::to_string(n) +
                                        " pixels differ)");
    if (n > allowed_differences) {
        installed.save_ppm(std::string("/tmp/orbilux-installed-") + what + ".ppm");
        reference.save_ppm(std::string("/tmp/orbilux-reference-") + what + ".ppm");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: installed-check WORKDIR COMMAND [ARG...]\n");
        return 2;
    }
    const std::string workdir = argv[1];
    const std::vector<std::string> command(argv + 2, argv + argc);

    Views reference;
    {
        e2e::Program program;
        testing::AssertionResult started = e2e::start_orbilux(program);
        if (!started || !session(program, "build tree", reference)) {
            check(false, std::string("the build tree's program runs its session") +
                             (started ? "" : " (" + std::string(started.message()) + ")"));
            return 1;
        }
    }

    e2e::Program program;
    const testing::AssertionResult started = e2e::start_command(program, command, workdir);
    check(static_cast<bool>(started),
          std::string("the installed program shows its window") + (started ? "" : " (" + std::string(started.message()) + ")"));
    if (!started) {
        std::fprintf(stderr, "%s%s", e2e::read_file(program.out_path).c_str(),
                     e2e::read_file(program.err_path).c_str());
        return 1;
    }
    Views installed;
    if (session(program, "installed", installed)) {
        compare(installed.world, reference.world, "porsche in the world-space view");
        compare(installed.screen, reference.screen, "porsche in the screen-space view");
        compare(installed.soccerball, reference.soccerball, "soccerball in the screen-space view");
    }
    const std::string out = e2e::read_file(program.out_path);
    const std::string err = e2e::read_file(program.err_path);
    check(out.empty() && err.empty(), "the installed program printed nothing");
    if (!out.empty() || !err.empty())
        std::fprintf(stderr, "%s%s", out.c_str(), err.c_str());
    std::printf("installed-check: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
