// moxinfo run as its users run it: a process, its two streams, its status.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// The status stays -1 unless the command ended by itself. An exit status lies in 0 to 255, so -1
// cannot be mistaken for one.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun moxinfo(const std::string& arguments)
{
    const support::TempDir dir{"orbilux-moxinfo"};
    const std::string base = dir.str() + "/moxinfo";
    // The command goes through the shell, so the tool's path and the two output files stand in
    // single quotes. The arguments are pasted in as they are: a caller quotes its own, as
    // fixture() does, and an empty string runs the tool with no argument at all.
    std::string command = std::string("'") + ORBILUX_MOXINFO + "' " + arguments + " >'" + base +
                          ".out' 2>'" + base + ".err'";
    int raw = std::system(command.c_str());
    ToolRun run;
    // std::system gives a wait status, not the exit code. WEXITSTATUS means something only when
    // WIFEXITED holds.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = support::read_file(base + ".out");
    run.err = support::read_file(base + ".err");
    return run;
}

std::string fixture(const char* name)
{
    // The quotes are part of the result, which makes it a word for the shell and not a path to
    // open or to look for in a message.
    return std::string("'") + ORBILUX_FIXTURES + "/read/" + name + "'";
}

// The output up to the bounds line, which depends on fitting.
std::string before_bounds(const std::string& out)
{
    size_t at = out.find("bounds: ");
    // The cut falls just after the line feed of the line before. Output without a bounds line
    // comes back whole, so a failed comparison shows all of it.
    return at == std::string::npos ? out : out.substr(0, at);
}

}  // namespace

TEST(Moxinfo, PrintsCountsGroupsAndMaterials)
{
    ToolRun run = moxinfo(fixture("car.obj"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The groups' 1, 4 and 2 triangles add up to the total of 7, and their material numbers stay
    // within the four materials listed, 0 to 3.
    EXPECT_EQ(before_bounds(run.out),
              "vertices: 6\n"
              "normals: 2\n"
              "texcoords: 3\n"
              "triangles: 7\n"
              "groups: 3\n"
              "materials: 4\n"
              "group \" wheel\": triangles=1 material=2\n"
              "group \" body\": triangles=4 material=3\n"
              "group \"default\": triangles=2 material=1\n"
              "material 0 \"default\": diffuse=0.8 0.8 0.8 ambient=0.2 0.2 0.2 specular=0 0 0 shininess=65\n"
              "material 1 \"paint\": diffuse=0.9 0.1 0.1 ambient=0.1 0 0 specular=0.5 0.5 0.5 shininess=64\n"
              "material 2 \"rubber\": diffuse=0.05 0.05 0.05 ambient=0.2 0.2 0.2 specular=0 0 0 shininess=65\n"
              "material 3 \"chrome\": diffuse=0.7 0.7 0.7 ambient=0.2 0.2 0.2 specular=1 1 1 shininess=0.192\n");
    // The leading line feed ties the match to the start of a line. The next search begins at this
    // position, so the vertex normals must come after the bounds.
    size_t bounds = run.out.find("\nbounds: ");
    ASSERT_NE(bounds, std::string::npos);
    EXPECT_NE(run.out.find("\nvertex normals: ", bounds), std::string::npos);
}

// A material that is not found is no failure: the warnings go to standard output ahead of the
// counts, the status is 0 and the group keeps material 0, even with no materials at all.
TEST(Moxinfo, LibraryWarningsComeFirst)
{
    ToolRun run = moxinfo(fixture("no_library.obj"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(before_bounds(run.out),
              "moxFindMaterial():  can't find material \"red\".\n"
              "moxFindMaterial():  can't find material \"blue\".\n"
              "vertices: 3\nnormals: 0\ntexcoords: 0\ntriangles: 2\ngroups: 2\nmaterials: 0\n"
              "group \" a\": triangles=1 material=0\n"
              "group \"default\": triangles=1 material=0\n");
}

TEST(Moxinfo, FailuresEndWithTheLibrarysLineAndStatus)
{
    // The stream is part of what is checked: an unknown keyword is reported on standard output,
    // the other failures on standard error. A failed read gives status 1, a missing argument 2.
    struct Case {
        std::string arguments;
        int status;
        std::string out;
        std::string err;
    };
    // Without quotes, unlike fixture(), because the messages print the bare path.
    const std::string dir = std::string(ORBILUX_FIXTURES) + "/read/";
    const Case cases[] = {
        {fixture("unknown_keyword.obj"), 1, "moxFirstPass(): Unknown token \"vp\".\n", ""},
        {fixture("missing_library.obj"), 1, "",
         "moxReadMTL() failed: can't open material file \"" + dir + "nowhere.mtl\".\n"},
        {fixture("bad_index.obj"), 1, "",
         "moxFillPass(): vertex index out of range in \"" + dir + "bad_index.obj\" line 6.\n"},
        {fixture("absent.obj"), 1, "",
         "moxReadOBJ() failed: can't open data file \"" + dir + "absent.obj\".\n"},
        {"", 2, "", "usage: moxinfo PATH\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolRun run = moxinfo(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// The fit as the manual states it: the box's centre to the origin, every
// axis scaled by 2 over the largest |max| + |min|, which is the width only
// for a box across 0.
TEST(Moxinfo, BoundsFollowTheFittingRule)
{
    // A box from -1 to 3 has half width 2 and scale 2 / 4, which gives 1. One from 10 to 11 has
    // half width 0.5 and scale 2 / 21, which gives 0.047619.
    const std::pair<const char*, const char*> cases[] = {
        {"across_zero.obj", "bounds: -1 -1 -1 1 1 1\n"},
        {"off_centre.obj", "bounds: -0.047619 -0.047619 -0.047619 0.047619 0.047619 0.047619\n"},
    };
    for (const auto& [file, bounds] : cases) {
        SCOPED_TRACE(file);
        ToolRun run = moxinfo(fixture(file));
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(bounds), std::string::npos) << run.out;
    }
}
