// Bad model files in the program's own data/ directory, as a user would put
// them there: the program reads the file (and goes on, drawing it, choosing
// it again from the menu, quitting cleanly) or ends with the library's one
// line and status 1. Never a crash.
#include "windows/grid.h"
#include "tests/e2e/harness.h"
#include "tests/reliability/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string bad_fixtures = std::string(ORBILUX_SOURCE_DIR) + "/tests/fixtures/bad";

struct BadModel {
    const char* name;
    const char* fixture;               // stands in data/ as porsche.obj, the default model
    std::vector<const char*> beside;   // fixtures copied beside it under their own names
    bool reads;                        // the library reads it: the program goes on
};

void PrintTo(const BadModel& c, std::ostream* os) { *os << c.name; }

const BadModel bad_models[] = {
    {"empty_file", "empty.obj", {}, true},
    {"binary_garbage", "garbage.obj", {}, true},
    {"utf16", "utf16le.obj", {"bad.mtl"}, true},
    {"lone_cr_line_ends", "cr.obj", {"bad.mtl"}, true},
    {"crlf_line_ends", "crlf.obj", {"bad.mtl"}, true},
    {"nan_and_inf", "nan-inf.obj", {}, true},
    {"numbers_out_of_float_range", "out-of-range.obj", {}, true},
    {"cut_in_a_face", "cut-in-face.obj", {}, true},
    {"face_index_zero", "index-zero.obj", {}, false},
    {"face_index_past_the_end", "index-past-end.obj", {}, false},
    {"missing_library", "missing-mtl.obj", {}, false},
    {"unknown_vertex_keyword", "unknown-vertex-keyword.obj", {}, false},
};

// A working directory of the program's own: data/ holds the bad file as
// porsche.obj; removed afterwards.
struct Workdir {
    std::string path;
    explicit Workdir(const BadModel& c)
    {
        char name[] = "/tmp/orbilux-badmodel-XXXXXX";
        if (!mkdtemp(name))
            return;
        path = name;
        std::string copy = "mkdir '" + path + "/data' && cp '" + bad_fixtures + "/" + c.fixture + "' '" + path +
                           "/data/porsche.obj'";
        for (const char* f : c.beside)
            copy += " && cp '" + bad_fixtures + "/" + f + "' '" + path + "/data/'";
        if (std::system(copy.c_str()) != 0)
            path.clear();
    }
    ~Workdir()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
};

int sx(int x) { return e2e::toplevel_x + x; }
int sy(int y) { return e2e::toplevel_y + y; }

// The leak detection of a sanitized program stays off (its GL driver is
// unloaded at exit); its other checks stay on.
void sanitizer_settings()
{
    static const std::string given = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (given + (given.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
}

// Every line the program wrote is one of the library's diagnostics.
void expect_only_diagnostics(const std::string& text, const char* which)
{
    for (const std::string& line : lines_of(text))
        EXPECT_EQ(line.rfind("mox", 0), 0u) << which << ": " << line.substr(0, 300);
}

class BadModelInProgram : public testing::TestWithParam<BadModel> {};

TEST_P(BadModelInProgram, ReadsItOrEndsWithOneLineAndStatusOne)
{
    const BadModel& c = GetParam();
    sanitizer_settings();
    Workdir dir(c);
    ASSERT_FALSE(dir.path.empty());
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program, dir.path, false));

    const GridLayout g = compute_grid_layout(587, 587);
    if (!c.reads) {
        // The default model is read at the first display of a 3D view.
        ASSERT_TRUE(e2e::wait_exit(program, 60.0));
        EXPECT_EQ(program.status, 1);
        const std::string out = e2e::read_file(program.out_path), err = e2e::read_file(program.err_path);
        EXPECT_EQ(fatal_lines(out) + fatal_lines(err), 1) << "stdout: " << out << "stderr: " << err;
        expect_only_diagnostics(out, "stdout");
        expect_only_diagnostics(err, "stderr");
        return;
    }

    // The window comes up with the command window drawn.
    ASSERT_TRUE(e2e::wait_until([&] {
        return !e2e::running(program) ||
               (e2e::find_window("Orbilux") != 0 && e2e::pixel(sx(5), sy(5)) == e2e::Rgb{204, 204, 204} &&
                e2e::pixel(sx(g.command.x + 5), sy(g.command.y + 5)) == e2e::Rgb{0, 0, 0});
    }));
    ASSERT_TRUE(e2e::running(program)) << e2e::read_file(program.out_path) << e2e::read_file(program.err_path);
    // Choose "Porsche" again: the same file is read a second time.
    EXPECT_TRUE(e2e::choose_menu_entry(sx(g.screen.x + g.screen.width - 6), sy(g.screen.y + g.screen.height - 6),
                                       7, 9));
    ASSERT_TRUE(e2e::running(program)) << e2e::read_file(program.err_path);
    e2e::move_pointer(sx(g.command.x + 20), sy(g.command.y + g.command.height - 20));
    e2e::type_key("Escape");
    ASSERT_TRUE(e2e::wait_exit(program, 60.0));
    EXPECT_EQ(program.status, 0);
    const std::string out = e2e::read_file(program.out_path), err = e2e::read_file(program.err_path);
    EXPECT_EQ(fatal_lines(out) + fatal_lines(err), 0);
    expect_only_diagnostics(out, "stdout");
    expect_only_diagnostics(err, "stderr");
}

std::string case_name(const testing::TestParamInfo<BadModel>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, BadModelInProgram, testing::ValuesIn(bad_models), case_name);

}  // namespace
