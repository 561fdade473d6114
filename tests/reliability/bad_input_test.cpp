// Model files a user might put in data/: empty, cut short, binary, in another
// encoding, with odd line ends, overlong tokens, numbers out of range, face
// indices out of range, thousands of groups and materials, missing or
// unreadable libraries. Each must end with the library's outcome, a prepared
// model or one fatal line and status 1, never a crash or a sanitizer report.
// Every case runs twice: in this process (so the sanitizers watch the
// library) and through moxinfo, which turns the failure into the exit.
#include "tests/reliability/diagnostics.h"
#include "tests/reliability/model_pipeline.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// `either` is for files where a model and a failure are both acceptable. The test then skips the
// comparison with the expected outcome but still demands well-formed diagnostics and the same
// result from moxinfo.
enum class Outcome { model, failure, either };

// A fatal line on its stream, with @DIR@ standing for the case's directory.
struct FatalLine {
    // Chooses the stream whose last line is compared; the count of fatal lines covers both
    // streams.
    bool on_stderr;
    std::string text;
};

// One row of the table. make runs first and yields the path, both runs read that path, and
// expected, fatal, check and warning then judge the results.
struct BadCase {
    const char* name;
    // Writes the case's files into dir and returns the path to read; fixture
    // cases return the fixture's own path.
    std::function<std::string(const std::string& dir)> make;
    Outcome expected;
    FatalLine fatal;  // empty text: not checked
    // Called on the in-process model only, since the separate process hands back nothing but its
    // streams and status.
    std::function<void(const MoxModel&)> check;  // for a model outcome, may be empty
    std::string warning = "";  // a line standard output must hold, with @DIR@ as above
};

// GoogleTest finds this by argument type and prints the case's name in failure messages instead of
// the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Defined ahead of bad_cases on purpose: globals of one source file are initialised in order, and
// the table's rows build paths from this string.
const std::string bad_fixtures = std::string(ORBILUX_FIXTURES) + "/bad";

using support::read_file;
using support::write_file;

std::string replace_dir(std::string text, const std::string& dir)
{
    const std::string mark = "@DIR@";
    // The search goes on behind the inserted directory, so a directory that itself contained the
    // mark would not be expanded again. With dir "/tmp/x", "@DIR@/a" becomes "/tmp/x/a".
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + dir.size()))
        text.replace(at, mark.size(), dir);
    return text;
}

// --- Cases whose files are made here rather than committed: large ones.

std::string triangle_lines() { return "v 0 0 0\nv 1 0 0\nv 0 1 0\n"; }

// Writes the model under a fixed name, and a library beside it when mtl_name is given. The name
// must be the one that the mtllib line in obj uses.
std::string made(const std::string& dir, const std::string& obj, const std::string& mtl_name = "",
                 const std::string& mtl = "")
{
    write_file(dir + "/model.obj", obj);
    if (!mtl_name.empty())
        write_file(dir + "/" + mtl_name, mtl);
    return dir + "/model.obj";
}

// The 3000 groups each hold one triangle over the same three vertices. With the default group the
// model has 3001 groups, as counts(3, 3000, 3001) expects.
std::string thousands_of_groups(const std::string& dir)
{
    std::string obj = triangle_lines();
    for (int g = 0; g < 3000; ++g)
        obj += "g part" + std::to_string(g) + "\nf 1 2 3\n";
    return made(dir, obj);
}

// Material m lands in slot m + 1 because slot 0 is the default material; the check on " part2017"
// therefore expects index 2018.
std::string thousands_of_materials(const std::string& dir)
{
    std::string mtl, obj = "mtllib many.mtl\n" + triangle_lines();
    for (int m = 0; m < 3000; ++m) {
        mtl += "newmtl m" + std::to_string(m) + "\nKd 0.5 0.5 0.5\nNs 10\n";
        obj += "g part" + std::to_string(m) + "\nusemtl m" + std::to_string(m) + "\nf 1 2 3\n";
    }
    return made(dir, obj, "many.mtl", mtl);
}

// A single face that names each of the 10000 vertices once. Split into triangles, a face of n
// corners gives n - 2 of them, here 9998. The coordinates repeat every 7 * 5 * 3 = 105 vertices,
// so many corners share a place.
std::string many_corners(const std::string& dir)
{
    std::string obj;
    for (int v = 0; v < 10000; ++v)
        obj += "v " + std::to_string(v % 7) + " " + std::to_string(v % 5) + " " + std::to_string(v % 3) + "\n";
    obj += "f";
    for (int v = 1; v <= 10000; ++v)
        obj += " " + std::to_string(v);
    return made(dir, obj + "\n");
}

std::string huge_file(const std::string& dir)
{
    std::string obj;
    obj.reserve(8 << 20);
    const int n = 200000;
    char line[96];
    for (int v = 0; v < n; ++v) {
        std::snprintf(line, sizeof line, "v %d.25 %d.5 -%d.75\nvn 0 0 1\n", v % 101, v % 103, v % 107);
        obj += line;
    }
    // t takes the odd numbers 1 to 199997, which makes 99999 triangles, and t + 2 never passes the
    // last vertex. Each corner uses the same index for vertex and normal, as the loop above writes
    // one normal per vertex.
    for (int t = 1; t + 2 <= n; t += 2) {
        std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", t, t, t + 1, t + 1, t + 2, t + 2);
        obj += line;
    }
    return made(dir, obj);
}

// The first word is one unknown token of 10000 characters, and its line must be passed over whole.
// The three vertices and the one real face are what should remain.
std::string long_token(const std::string& dir)
{
    return made(dir, triangle_lines() + std::string(10000, 'x') + " 1 2 3\nf 1 2 3\n");
}

std::string long_comment_line(const std::string& dir)
{
    std::string comment = "#";
    // Grows by 22 characters a turn until it reaches at least 100000. If the reader split the
    // line, the "v" and "f" inside would add to the expected 3 vertices and 1 triangle.
    while (comment.size() < 100000)
        comment += " v 1 2 3 f 1 2 3 g x";  // keywords inside the comment must stay comment
    return made(dir, triangle_lines() + comment + "\nf 1 2 3\n");
}

// The first coordinate is a token of 5003 characters with a value next to 1. Were it cut, its tail
// would be read as further coordinates and the line would no longer hold three numbers.
std::string long_number(const std::string& dir)
{
    return made(dir, "v 1." + std::string(5000, '0') + "1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n");
}

// An index of 3000 nines fits no integer type. It must be refused as out of range, not wrapped
// round to a slot that exists, and the good face after it does not save the file.
std::string long_face_index(const std::string& dir)
{
    return made(dir, triangle_lines() + "f 1 2 " + std::string(3000, '9') + "\nf 1 2 3\n");
}

// The second, short group shows that reading goes on properly after the long name: default, long
// and short make the three groups expected.
std::string long_group_name(const std::string& dir)
{
    return made(dir, triangle_lines() + "g " + std::string(5000, 'n') + "\nf 1 2 3\ng short\nf 1 2 3\n");
}

// The same 3000 characters stand in the library and in usemtl, so the lookup works only if both
// are kept alike. The material red after it shows that the library is read on past the long name.
std::string long_material_names(const std::string& dir)
{
    const std::string name(3000, 'm');
    return made(dir, "mtllib long.mtl\n" + triangle_lines() + "usemtl " + name + "\nf 1 2 3\n", "long.mtl",
                "newmtl " + name + "\nKd 1 0 0\nnewmtl red\nKd 1 0 0\n");
}

// Common file systems limit a name to 255 bytes, and no such library is written anyway, so opening
// it must end in the library's failure.
std::string long_library_name(const std::string& dir)
{
    return made(dir, "mtllib " + std::string(3000, 'l') + ".mtl\n" + triangle_lines() + "f 1 2 3\n");
}

// A relative name that climbs from any case directory to the root.
std::string up_to_root()
{
    std::string up;
    // At the root, ".." stays at the root, so surplus steps do no harm and 32 levels serve any
    // directory up to that depth.
    for (int level = 0; level < 32; ++level)
        up += "../";
    return up;
}

// A library name that leads to /dev/zero, which never ends.
std::string library_is_a_device(const std::string& dir)
{
    // The library name is joined to the model's directory, as the expected message "@DIR@/../"
    // shows, so the device has to be reached by a relative path.
    return made(dir, "mtllib " + up_to_root() + "dev/zero\n" + triangle_lines() + "f 1 2 3\n");
}

std::string fixture(const char* name) { return bad_fixtures + "/" + name; }

std::function<std::string(const std::string&)> fixture_file(const char* name)
{
    // The case directory is ignored because the fixture is read in place. The lambda keeps just
    // the pointer, so name must outlive it, as the string literals in the table do.
    return [name](const std::string&) { return fixture(name); };
}

// --- Checks of models whose content the format decides.

void is_cube(const MoxModel& m)
{
    // Shared by cube.obj and crlf.obj, so Windows line ends must give the same model as plain
    // ones. The three groups and three materials include the default of each.
    EXPECT_EQ(m.vertex_count, 8u);
    EXPECT_EQ(m.triangle_count, 8u);
    EXPECT_EQ(m.group_count, 3u);
    EXPECT_EQ(m.material_count, 3u);
    // Group names keep the blank that follows "g", hence " lid" and not "lid". The const_cast is
    // there because moxLookupGroup takes a pointer to a non-const model.
    const MoxGroup* lid = moxLookupGroup(const_cast<MoxModel*>(&m), " lid");
    const MoxGroup* box = moxLookupGroup(const_cast<MoxModel*>(&m), " box");
    ASSERT_TRUE(lid && box) << "group names must not keep the line end";
    EXPECT_EQ(box->material_index, 1u);
    EXPECT_EQ(lid->material_index, 2u);
}

void is_empty(const MoxModel& m)
{
    EXPECT_EQ(m.vertex_count, 0u);
    EXPECT_EQ(m.triangle_count, 0u);
    // Even a file without statements yields the default group, so the count is 1 and not 0.
    EXPECT_EQ(m.group_count, 1u);
}

// Builds the complete line, since the test looks for a whole line equal to it and not for a part.
// The number is the line of the model file that holds the vertex.
std::string unfitted_warning(const char* file, int line)
{
    return "moxFillPass() warning: vertex coordinate not finite or too large in \"" + fixture(file) + "\" line " +
           std::to_string(line) + "; such vertices are left out of the fit.";
}

std::function<void(const MoxModel&)> counts(uint32_t vertices, uint32_t triangles, uint32_t groups = 1)
{
    // Captures by value, because the parameters are gone by the time the test calls the returned
    // function.
    return [=](const MoxModel& m) {
        EXPECT_EQ(m.vertex_count, vertices);
        EXPECT_EQ(m.triangle_count, triangles);
        EXPECT_EQ(m.group_count, groups);
    };
}

// With an empty text, a failing case must still print exactly one fatal line; just its wording is
// left open.
const FatalLine unchecked{false, ""};

const BadCase bad_cases[] = {
    {"well_formed_cube", fixture_file("cube.obj"), Outcome::model, unchecked, is_cube},
    {"empty_file", fixture_file("empty.obj"), Outcome::model, unchecked, is_empty},
    {"only_comments", fixture_file("comments-only.obj"), Outcome::model, unchecked, is_empty},
    {"cut_in_a_face", fixture_file("cut-in-face.obj"), Outcome::model, unchecked, counts(3, 1)},
    {"cut_in_a_corner", fixture_file("cut-in-corner.obj"), Outcome::model, unchecked, counts(3, 1)},
    {"cut_in_a_number", fixture_file("cut-in-number.obj"), Outcome::model, unchecked, counts(4, 1)},
    {"binary_garbage", fixture_file("garbage.obj"), Outcome::either, unchecked, nullptr},
    {"nul_bytes", fixture_file("nul-bytes.obj"), Outcome::either, unchecked, nullptr},
    {"utf16_little_endian", fixture_file("utf16le.obj"), Outcome::either, unchecked, nullptr},
    {"utf16_big_endian", fixture_file("utf16be.obj"), Outcome::either, unchecked, nullptr},
    {"crlf_line_ends", fixture_file("crlf.obj"), Outcome::model, unchecked, is_cube},
    {"lone_cr_line_ends", fixture_file("cr.obj"), Outcome::either, unchecked, nullptr},
    // Coordinates that the fit cannot take are left out of it, with a warning.
    {"numbers_out_of_float_range", fixture_file("out-of-range.obj"), Outcome::model, unchecked, counts(3, 1),
     unfitted_warning("out-of-range.obj", 1)},
    {"nan_and_inf", fixture_file("nan-inf.obj"), Outcome::model, unchecked, counts(3, 1),
     unfitted_warning("nan-inf.obj", 1)},
    // What real exporters write: a byte-order mark, lines joined by a
    // backslash, a stray vertex the fit cannot take.
    {"byte_order_mark", fixture_file("byte-order-mark.obj"), Outcome::model, unchecked,
     [](const MoxModel& m) {
         EXPECT_EQ(m.vertex_count, 4u);
         EXPECT_EQ(m.triangle_count, 2u);
         ASSERT_EQ(m.material_count, 2u);
         EXPECT_EQ(m.materials[1].name, "blue");
         const MoxGroup* face = moxLookupGroup(const_cast<MoxModel*>(&m), " face");
         ASSERT_TRUE(face);
         EXPECT_EQ(face->material_index, 1u);
     }},
    {"lines_joined_by_a_backslash", fixture_file("joined-lines.obj"), Outcome::model, unchecked,
     [](const MoxModel& m) {
         EXPECT_EQ(m.vertex_count, 4u);
         EXPECT_EQ(m.triangle_count, 2u);  // the quad, not one triangle cut short
         // The name keeps the run of four blanks between its two words.
         EXPECT_TRUE(moxLookupGroup(const_cast<MoxModel*>(&m), " left    side"));
         // Vertices count from 1 with three floats each, so vertex 2's z is at 3 * 2 + 2 = 8 and
         // vertex 1's at 5.
         EXPECT_EQ(m.vertices[3 * 2 + 2], m.vertices[3 * 1 + 2]);  // vertex 2's z joined from the next line
     }},
    {"stray_vertices_left_out_of_the_fit", fixture_file("stray-vertices.obj"), Outcome::model, unchecked,
     [](const MoxModel& m) {
         // The cube's own corners still span the cube from -1 to 1.
         for (uint32_t v : {1, 2, 3, 5, 6, 7, 8, 9})
             for (int a = 0; a < 3; ++a)
                 EXPECT_EQ(std::fabs(m.vertices[3 * v + a]), 1.0f) << "vertex " << v;
     },
     unfitted_warning("stray-vertices.obj", 5)},
    // The reader rejects indices that address no slot, and statements that
    // its two passes would count differently.
    {"face_indices_zero", fixture_file("index-zero.obj"), Outcome::failure, unchecked, nullptr},
    {"face_indices_negative", fixture_file("index-negative.obj"), Outcome::failure, unchecked, nullptr},
    {"face_indices_past_the_end", fixture_file("index-past-end.obj"), Outcome::failure, unchecked, nullptr},
    {"face_indices_huge", fixture_file("index-huge.obj"), Outcome::failure, unchecked, nullptr},
    {"items_after_numbers_look_like_keywords", fixture_file("passes-disagree-obj.obj"), Outcome::failure,
     unchecked, nullptr},
    {"library_items_after_numbers_look_like_newmtl", fixture_file("passes-disagree-mtl.obj"), Outcome::failure,
     unchecked, nullptr},
    {"library_statements_before_any_newmtl", fixture_file("mtl-before-newmtl.obj"), Outcome::model, unchecked,
     [](const MoxModel& m) {
         // The library names a single material, and slot 0 holds the default. Statements that come
         // before the first newmtl change that default, which the checks on its colours and
         // shininess show.
         ASSERT_EQ(m.material_count, 2u);
         const MoxMaterial& d = m.materials[0];
         EXPECT_EQ(d.name, "default");
         EXPECT_FLOAT_EQ(d.diffuse[0], 1.0f);
         EXPECT_FLOAT_EQ(d.diffuse[1], 0.0f);
         EXPECT_FLOAT_EQ(d.ambient[2], 1.0f);
         EXPECT_FLOAT_EQ(d.shininess, 64.0f);
         EXPECT_EQ(m.materials[1].name, "later");
     }},
    {"missing_library", fixture_file("missing-mtl.obj"), Outcome::failure,
     {true, "moxReadMTL() failed: can't open material file \"" + bad_fixtures + "/nothere.mtl\"."}, nullptr},
    {"library_is_a_directory", fixture_file("mtllib-directory.obj"), Outcome::failure,
     {true, "moxReadMTL() failed: can't open material file \"" + bad_fixtures + "/.\"."}, nullptr},
    {"library_is_a_device", library_is_a_device, Outcome::failure,
     {true, "moxReadMTL() failed: can't open material file \"@DIR@/" + up_to_root() + "dev/zero\"."}, nullptr},
    {"model_is_a_device", [](const std::string&) { return std::string("/dev/zero"); }, Outcome::failure,
     {true, "moxReadOBJ() failed: can't open data file \"/dev/zero\"."}, nullptr},
    {"library_without_a_name", fixture_file("mtllib-empty.obj"), Outcome::either, unchecked, nullptr},
    {"unknown_vertex_keyword", fixture_file("unknown-vertex-keyword.obj"), Outcome::failure,
     {false, "moxFirstPass(): Unknown token \"vp\"."}, nullptr},
    {"missing_model", [](const std::string& dir) { return dir + "/nothere.obj"; }, Outcome::failure,
     {true, "moxReadOBJ() failed: can't open data file \"@DIR@/nothere.obj\"."}, nullptr},
    {"model_is_a_directory", [](const std::string& dir) { return dir; }, Outcome::failure,
     {true, "moxReadOBJ() failed: can't open data file \"@DIR@\"."}, nullptr},
    {"thousands_of_groups", thousands_of_groups, Outcome::model, unchecked, counts(3, 3000, 3001)},
    {"thousands_of_materials", thousands_of_materials, Outcome::model, unchecked,
     [](const MoxModel& m) {
         EXPECT_EQ(m.material_count, 3001u);
         EXPECT_EQ(m.group_count, 3001u);
         const MoxGroup* g = moxLookupGroup(const_cast<MoxModel*>(&m), " part2017");
         ASSERT_TRUE(g);
         EXPECT_EQ(g->material_index, 2018u);
     }},
    {"face_of_ten_thousand_corners", many_corners, Outcome::model, unchecked, counts(10000, 9998)},
    {"huge_file", huge_file, Outcome::model, unchecked, counts(200000, 99999)},
    // Tokens and lines of any length are read whole, alike in both passes.
    {"very_long_token", long_token, Outcome::model, unchecked, counts(3, 1)},
    {"very_long_comment_line", long_comment_line, Outcome::model, unchecked, counts(3, 1)},
    {"very_long_number", long_number, Outcome::model, unchecked, counts(3, 1)},
    {"very_long_face_index", long_face_index, Outcome::failure, unchecked, nullptr},
    {"very_long_group_name", long_group_name, Outcome::model, unchecked,
     [](const MoxModel& m) {
         EXPECT_EQ(m.group_count, 3u);
         EXPECT_TRUE(moxLookupGroup(const_cast<MoxModel*>(&m), (" " + std::string(5000, 'n')).c_str()));
     }},
    {"very_long_material_names", long_material_names, Outcome::model, unchecked,
     [](const MoxModel& m) {
         ASSERT_EQ(m.material_count, 3u);
         EXPECT_EQ(m.materials[1].name, std::string(3000, 'm'));
         EXPECT_EQ(m.groups->material_index, 1u);  // "default", the only group
     }},
    {"very_long_library_name", long_library_name, Outcome::failure, unchecked, nullptr},
};

// Result of one run in either form. status starts at -1, which remains when the in-process run
// reads a model, so failed is the field to ask there.
struct ReadRun {
    std::unique_ptr<MoxModel> model;  // in-process runs that read a model
    bool failed = false;
    int status = -1;  // MoxFailure status, or the process's exit status (128 + signal)
    std::string out, err;
};

// Runs the pipeline in this process with standard output and error captured.
ReadRun run_in_process(const std::string& path, const std::string& dir)
{
    ReadRun run;
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    // Text still buffered by the test itself must go out before descriptors 1 and 2 are
    // redirected, or it would land in the capture files and be taken for a diagnostic.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the original descriptors, needed to give the test its own output back afterwards.
    const int saved_out = dup(1), saved_err = dup(2);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Caught here rather than in the caller so that the streams below are restored after a failure
    // as well.
    try {
        run.model = run_model_pipeline(path.c_str());
    } catch (const MoxFailure& failure) {
        run.failed = true;
        run.status = failure.status;
    }
    // The library's output may still sit in the stdio buffers. Flushing before the descriptors are
    // switched back sends it to the capture files instead of the test's log.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    close(out_fd);
    close(err_fd);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

// Runs moxinfo on the file as a separate process.
ReadRun run_moxinfo(const std::string& path, const std::string& dir)
{
    ReadRun run;
    const std::string out_path = dir + "/.moxinfo-out", err_path = dir + "/.moxinfo-err";
    const pid_t pid = fork();
    // The redirection happens in the child, so the parent's streams stay as they are.
    if (pid == 0) {
        const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execl(MOXINFO_PROGRAM, MOXINFO_PROGRAM, path.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves the stdio buffers inherited from the parent
        // unwritten, so no text appears twice, and 127 is a status the test rejects.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal is folded into the same number as an exit status: signal 11 gives 139. The test
    // accepts just 0 and 1, so a crash stands out.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.failed = run.status != 0;
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

// Every diagnostic of the library is one whole line of its own.
void expect_one_line_diagnostics(const std::string& stream, const char* which)
{
    // Silence is fine, and calling back() on an empty string would be undefined.
    if (stream.empty())
        return;
    EXPECT_EQ(stream.back(), '\n') << which << " ends in the middle of a line";
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // "mox".
    for (const std::string& line : lines_of(stream))
        EXPECT_EQ(line.rfind("mox", 0), 0u) << which << " holds a line that is no diagnostic: " << line.substr(0, 200);
}

void expect_fatal(const ReadRun& run, const FatalLine& fatal, const std::string& dir, const char* who)
{
    // Both streams are added up, so a fatal line repeated on the other stream is an error too.
    EXPECT_EQ(fatal_lines(run.out) + fatal_lines(run.err), 1) << who << " must print exactly one fatal line";
    if (fatal.text.empty())
        return;
    const std::vector<std::string> lines = lines_of(fatal.on_stderr ? run.err : run.out);
    // Has to stop here when nothing was printed, as back() below needs at least one line.
    ASSERT_FALSE(lines.empty()) << who;
    // The fatal line must be the last on its stream; warnings may come before it.
    EXPECT_EQ(lines.back(), replace_dir(fatal.text, dir)) << who;
}

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, EndsWithAModelOrOneLineAndStatusOne)
{
    const BadCase& c = GetParam();
    const support::TempDir temp{"orbilux-bad"};
    ASSERT_FALSE(temp.path.empty());
    const std::string dir = temp.str();
    // make writes the files, so it has to run before either reader. Both runs get this same path.
    const std::string path = c.make(dir);

    const ReadRun in = run_in_process(path, dir);
    if (!in.failed) {
        // An assertion that stops the test, since the lines below dereference the model.
        ASSERT_TRUE(in.model) << "moxReadOBJ returned no model";
        EXPECT_EQ(model_shape_fault(*in.model), "");
        // A row without a check holds nullptr here, and calling an empty std::function would
        // throw.
        if (c.check)
            c.check(*in.model);
    }
    expect_one_line_diagnostics(in.out, "standard output");
    expect_one_line_diagnostics(in.err, "standard error");
    if (c.expected != Outcome::either) {
        EXPECT_EQ(in.failed, c.expected == Outcome::failure) << "stdout: " << in.out << "stderr: " << in.err;
    }
    if (in.failed) {
        EXPECT_EQ(in.status, 1);
        expect_fatal(in, c.fatal, dir, "the library");
    } else {
        // A run that delivers a model may warn but must not print a fatal line.
        EXPECT_EQ(fatal_lines(in.out) + fatal_lines(in.err), 0);
    }
    // Compares whole lines, so a warning with extra text before or behind it does not count.
    auto says = [](const std::string& out, const std::string& line) {
        const std::vector<std::string> lines = lines_of(out);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    if (!c.warning.empty()) {
        EXPECT_TRUE(says(in.out, replace_dir(c.warning, dir))) << in.out;
    }

    const ReadRun tool = run_moxinfo(path, dir);
    EXPECT_TRUE(tool.status == 0 || tool.status == 1) << "moxinfo ended with status " << tool.status << ": "
                                                      << tool.err.substr(0, 2000);
    // Holds for `either` cases too: whichever outcome the library chose, the program must come to
    // the same one.
    EXPECT_EQ(tool.failed, in.failed) << "moxinfo and the library disagree";
    // The status alone cannot tell. AddressSanitizer ends a process with 1 by default, just like
    // an ordinary failure, and UndefinedBehaviorSanitizer may print "runtime error" and let the
    // program go on, so the text is searched as well.
    EXPECT_EQ(tool.err.find("Sanitizer"), std::string::npos) << tool.err.substr(0, 4000);
    EXPECT_EQ(tool.err.find("runtime error"), std::string::npos) << tool.err.substr(0, 4000);
    if (tool.failed)
        expect_fatal(tool, c.fatal, dir, "moxinfo");
    if (!c.warning.empty()) {
        EXPECT_TRUE(says(tool.out, replace_dir(c.warning, dir))) << tool.out;
    }
}

// GoogleTest builds the test's name from this, so a row's name must be unique and use only
// letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<BadCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, BadInput, testing::ValuesIn(bad_cases), case_name);

}  // namespace
