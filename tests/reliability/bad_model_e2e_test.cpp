// Bad model files in the program's own data/ directory, as a user would put
// them there: the program reads the file (and goes on, drawing it, choosing
// it again from the menu, quitting cleanly) or ends with the library's one
// line and status 1. Never a crash.
#include "windows/grid.h"
#include "tests/e2e/harness.h"
#include "tests/reliability/diagnostics.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string bad_fixtures = std::string(ORBILUX_SOURCE_DIR) + "/tests/fixtures/bad";
const std::string read_fixtures = std::string(ORBILUX_SOURCE_DIR) + "/tests/fixtures/read";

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

// A working directory of the program's own with a data/ folder; removed
// afterwards. Files are copied in as (source, name in data/).
struct Workdir {
    support::TempDir dir{"orbilux-badmodel"};
    const std::string path = dir.str();
    explicit Workdir(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::filesystem::create_directory(dir.path / "data");
        for (const auto& [source, target] : files)
            dir.copy_in(source, "data/" + target);
    }
    // data/ holds the bad file as porsche.obj, the default model.
    explicit Workdir(const BadModel& c) : Workdir(files_of(c)) {}
    static std::vector<std::pair<std::string, std::string>> files_of(const BadModel& c)
    {
        std::vector<std::pair<std::string, std::string>> files = {{bad_fixtures + "/" + c.fixture, "porsche.obj"}};
        for (const char* f : c.beside)
            files.emplace_back(bad_fixtures + "/" + f, f);
        return files;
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
               (e2e::locate_toplevel().width != 0 && e2e::pixel(sx(5), sy(5)) == e2e::Rgb{204, 204, 204} &&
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

// The program's peak address space in kilobytes, from /proc.
long peak_address_space_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stol(line.substr(7));
    return 0;
}

// triangles times "f 1 2 3" on three vertices.
void write_many_triangles(const std::string& path, long triangles)
{
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\n", file);
    std::string block;
    for (int i = 0; i < 4096; ++i)
        block += "f 1 2 3\n";
    for (long n = 0; n < triangles; n += 4096)
        std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
}

TEST(ProgramOutOfMemory, LargeModelUnderAnAddressSpaceLimitEndsWithOneLineAndStatusOne)
{
    Workdir dir({{read_fixtures + "/car.obj", "porsche.obj"}, {read_fixtures + "/car.mtl", "car.mtl"}});
    ASSERT_FALSE(dir.path.empty());
    // What the program takes with a small model: toolkit, driver, windows.
    long base_kb = 0;
    {
        e2e::Program program;
        ASSERT_TRUE(e2e::start_orbilux(program, dir.path));
        base_kb = peak_address_space_kb(program.pid);
    }
    ASSERT_GT(base_kb, 0);

    // 8 million triangles: reading takes about 40 bytes each, preparing about
    // 25 more. A limit of 50 bytes each above the small model's peak lets
    // the read through and runs out in the preparation.
    const long triangles = 8L << 20;
    write_many_triangles(dir.path + "/data/porsche.obj", triangles);
    const rlim_t limit = static_cast<rlim_t>(base_kb) * 1024 + static_cast<rlim_t>(triangles) * 50;
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program, dir.path, false, [limit] {
        const struct rlimit address_space = {limit, limit};
        setrlimit(RLIMIT_AS, &address_space);
    }));
    ASSERT_TRUE(e2e::wait_exit(program, 120.0));
    const std::string out = e2e::read_file(program.out_path), err = e2e::read_file(program.err_path);
    EXPECT_EQ(program.status, 1) << "stdout: " << out << "stderr: " << err;
    EXPECT_TRUE(err == "prepare_model(): out of memory preparing \"data/porsche.obj\".\n" ||
                err == "prepare_model(): out of memory reading \"data/porsche.obj\".\n" ||
                err == "moxReadOBJ() failed: out of memory reading \"data/porsche.obj\".\n")
        << err;
    EXPECT_EQ(out, "");
}

TEST(ProgramDiagnostics, BothStreamsInOnePipeArriveWholeAndInOrderUntilKilled)
{
    // Read, a material it cannot find (standard output); prepared, a vertex
    // without a triangle (standard error); drawn, no materials to draw with
    // (standard output, each time a 3D view is drawn).
    Workdir dir(std::vector<std::pair<std::string, std::string>>{});
    ASSERT_FALSE(dir.path.empty());
    {
        std::ofstream obj(dir.path + "/data/porsche.obj");
        obj << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nusemtl paint\nf 1 2 3\n";
    }
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    e2e::Program program;
    const testing::AssertionResult started = e2e::start_orbilux(program, dir.path, false, [&fds] {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
    });
    close(fds[1]);
    ASSERT_TRUE(started);

    const std::string found = "moxFindMaterial():  can't find material \"paint\".\n";
    const std::string lone = "moxVertexNormals(): vertex w/o a triangle\n";
    const std::string drawn = "moxDraw() warning: material render mode requested with no materials defined.\n";
    std::string text;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return n == 0;  // end of the pipe
    };
    // Each line is there as soon as it is written, while the program runs.
    EXPECT_TRUE(e2e::wait_until([&] {
        drain();
        return text.find(drawn) != std::string::npos;
    })) << text;
    ASSERT_TRUE(e2e::running(program));
    kill(program.pid, SIGTERM);
    ASSERT_TRUE(e2e::wait_exit(program));
    EXPECT_EQ(program.status, 128 + SIGTERM);
    EXPECT_TRUE(e2e::wait_until(drain));

    ASSERT_EQ(text.rfind(found + lone + drawn, 0), 0u) << text;
    const std::vector<std::string> lines = lines_of(text);
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i] + "\n", drawn) << "line " << i + 1;
    EXPECT_EQ(text.back(), '\n');
    close(fds[0]);
}

TEST(ProgramMissingModel, ChoosingAModelWhoseFileWasRemovedEndsWithTheReadersLine)
{
    Workdir dir({{read_fixtures + "/car.obj", "porsche.obj"},
                 {read_fixtures + "/car.obj", "soccerball.obj"},
                 {read_fixtures + "/car.mtl", "car.mtl"}});
    ASSERT_FALSE(dir.path.empty());
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program, dir.path));
    ASSERT_EQ(unlink((dir.path + "/data/soccerball.obj").c_str()), 0);

    // "Soccerball", the first model of the screen view's menu.
    const GridLayout g = compute_grid_layout(587, 587);
    e2e::choose_menu_entry(sx(g.screen.x + g.screen.width / 2), sy(g.screen.y + g.screen.height / 2), 2, 9);
    ASSERT_TRUE(e2e::wait_exit(program, 60.0));
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(e2e::read_file(program.err_path), "moxReadOBJ() failed: can't open data file \"data/soccerball.obj\".\n");
    EXPECT_EQ(e2e::read_file(program.out_path), "");
}

}  // namespace
