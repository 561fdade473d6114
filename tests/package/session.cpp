/*
 * Drives a started program through a fixed series of user actions and screen grabs, then compares
 * the pictures of two such runs. run waits for the views to settle before it grabs them, and after
 * the drag it waits for a screen view unlike the earlier one, so its steps depend on their order.
 * run_reference fills the Pictures that compare later measures another program's against. Verdicts
 * go through check, which prints a line and adds to the shared failures count that callers can
 * turn into an exit status.
 */
#include "tests/package/session.h"

#include "tests/samples/screen_view.h"
#include "windows/grid.h"

#include <cstdio>

namespace session {

int failures = 0;

namespace {

int world_x() { return e2e::toplevel_x + 25; }
int world_y() { return e2e::toplevel_y + 25; }
constexpr e2e::Rgb world_background{0, 0, 0};
// The place is relative to the toplevel window, so grabs and drags add toplevel_x and toplevel_y
// to it. It holds for a 587 by 587 window; another window size needs another layout here.
const WindowRect command_place = compute_grid_layout(587, 587).command;
// Another compiler or its flags may move a pixel here and there along an
// edge: allow a few in a thousand.
constexpr int allowed_differences = samples::view_size * samples::view_size / 250;

e2e::Image grab_world_view() { return e2e::grab(world_x(), world_y(), samples::view_size, samples::view_size); }
e2e::Image grab_command_window()
{
    return e2e::grab(e2e::toplevel_x + command_place.x, e2e::toplevel_y + command_place.y, command_place.width,
                     command_place.height);
}

int differences(const e2e::Image& a, const e2e::Image& b)
{
    // Pictures of different size count as wholly different, which also keeps the loop below from
    // indexing past the end of b.
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (!(a.pixels[i] == b.pixels[i]))
            ++n;
    return n;
}

// Waits until both 3D views show more than their background and differ
// from `unlike` (when given), then until they hold still.
testing::AssertionResult settled_views(e2e::Image& world_out, e2e::Image& screen_out,
                                       const e2e::Image* unlike = nullptr)
{
    const int area = samples::view_size * samples::view_size;
    // A view counts as drawn once at least one of its pixels is not background. Only the screen
    // view is compared with `unlike`.
    if (!e2e::wait_until([&] {
            const e2e::Image screen = samples::grab_screen_view();
            return grab_world_view().count(world_background) < area &&
                   screen.count(samples::screen_background) < area && !(unlike && screen.pixels == unlike->pixels);
        }))
        return testing::AssertionFailure() << (unlike ? "the views never changed" : "a view never showed more than its background");
    // One rectangle from the left edge of the world view to the right edge of the screen view is
    // watched, so both views must be still at the same time rather than one after the other.
    e2e::Image both;
    if (testing::AssertionResult still = e2e::wait_until_still([] {
            return e2e::grab(world_x(), world_y(), samples::screen_x() + samples::view_size - world_x(),
                             samples::view_size);
        }, both);
        !still)
        return still;
    world_out = grab_world_view();
    screen_out = samples::grab_screen_view();
    return testing::AssertionSuccess();
}

}  // namespace

void check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    // Flushed at once so that the lines keep their order beside what is written to stderr.
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

bool run(e2e::Program& program, const char* who, Pictures& pictures)
{
    const std::string name = who;
    if (testing::AssertionResult settled = settled_views(pictures.world, pictures.screen); !settled) {
        check(false, name + ": both views drawn (" + settled.message() + ")");
        return false;
    }
    pictures.command = grab_command_window();
    // glTranslatef's x, dragged 50 pixels down: -0.50.
    const int x = e2e::toplevel_x + command_place.x + 125, y = e2e::toplevel_y + command_place.y + 35;
    e2e::drag(x, y, x, y + 50);
    // Without the earlier screen picture as `unlike`, the wait could end on the old views before
    // the drag is drawn.
    if (testing::AssertionResult settled = settled_views(pictures.dragged_world, pictures.dragged_screen, &pictures.screen);
        !settled) {
        check(false, name + ": a drag on glTranslatef's x moves the model (" + settled.message() + ")");
        return false;
    }
    pictures.dragged_command = grab_command_window();
    check(differences(pictures.dragged_world, pictures.world) > 0 &&
              differences(pictures.dragged_command, pictures.command) > 0,
          name + ": the drag changes the value and both views");
    if (testing::AssertionResult chosen = samples::choose_model(0, pictures.dragged_screen, pictures.soccerball);
        !chosen) {
        check(false, name + ": \"Soccerball\" chosen from the model menu (" + chosen.message() + ")");
        return false;
    }
    e2e::click(samples::screen_x() + 128, samples::screen_y() + 128);
    e2e::type_key("Escape");
    const bool ended = static_cast<bool>(e2e::wait_exit(program));
    // A program that does not exit fails here whatever its status field holds. A wrong status is
    // counted as a failure, yet run still returns true, since the pictures are complete and can be
    // compared.
    check(ended && program.status == 0,
          name + ": Esc ends it with status 0 (status " + std::to_string(program.status) + ")");
    return ended;
}

bool run_reference(Pictures& reference)
{
    e2e::Program program;
    // run is entered only if the program started. When run itself returns false it has already
    // printed a FAILED line, so failures then grows by two or more.
    if (!e2e::start_orbilux(program) || !run(program, "build tree", reference)) {
        check(false, "the build tree's program runs its session");
        return false;
    }
    return true;
}

void compare(const Pictures& got, const Pictures& reference, const char* who)
{
    // Pointers to members let one loop pair the same picture from both sessions; the names go into
    // the check lines and the saved files.
    const struct {
        const e2e::Image Pictures::*picture;
        const char* what;
    } pictures[] = {
        {&Pictures::world, "porsche-world"},
        {&Pictures::screen, "porsche-screen"},
        {&Pictures::command, "command-window"},
        {&Pictures::dragged_world, "dragged-world"},
        {&Pictures::dragged_screen, "dragged-screen"},
        {&Pictures::dragged_command, "dragged-command-window"},
        {&Pictures::soccerball, "soccerball-screen"},
    };
    for (const auto& p : pictures) {
        // The limit comes from the area of a view, 4 pixels in 1000, and the same number is used
        // for the command window.
        const int n = differences(got.*p.picture, reference.*p.picture);
        check(n <= allowed_differences,
              std::string(who) + ": " + p.what + " as in the build tree (" + std::to_string(n) + " pixels differ)");
        if (n > allowed_differences) {
            (got.*p.picture).save_ppm(std::string("/tmp/orbilux-") + who + "-" + p.what + ".ppm");
            (reference.*p.picture).save_ppm(std::string("/tmp/orbilux-reference-") + p.what + ".ppm");
        }
    }
}

void check_silent(const e2e::Program& program, const char* who)
{
    const std::string out = e2e::read_file(program.out_path);
    const std::string err = e2e::read_file(program.err_path);
    check(out.empty() && err.empty(), std::string(who) + ": printed nothing");
    if (!out.empty() || !err.empty())
        std::fprintf(stderr, "%s%s", out.c_str(), err.c_str());
}

}  // namespace session
