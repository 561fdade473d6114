// OBJ reader: face syntaxes and fans, groups, materials, fatal conditions and
// malformed input, read from text in memory and from the fixtures' files.
#include "model/scan.h"
#include "tests/model_read/read_helpers.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace std::string_literals;

namespace {

// Twelve of each element, so face indices up to 12 are valid.
std::string twelve_of_each()
{
    // Ends with a line end, so a statement can be appended as it stands. With twelve elements
    // read, a relative index i means 13 + i: -1 is 12 and -12 is 1.
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i <= 12; ++i)
        text += "vt 0." + std::to_string(i) + " 0\n";
    for (int i = 1; i <= 12; ++i)
        text += "vn 0 0 " + std::to_string(i) + "\n";
    return text;
}

// Three vertices on lines 1 to 3: a statement after them is on line 4.
const char* three_vertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";

}  // namespace

class ObjReader : public MemoryFilesTest {};

// A face of n corners gives n - 2 triangles that share its first corner: f 1 2 3 4 5 becomes 1 2
// 3, then 1 3 4, then 1 4 5. An index that the syntax leaves out is 0 in the triangle, unless an
// earlier corner of the same face gave one, which is then carried on.
TEST_F(ObjReader, FacesBecomeFansInEverySyntax)
{
    struct Case {
        const char* faces;
        const char* triangles;  // v/t/n per corner
    };
    // In -12/-1/-2 each part counts back from its own kind of element, which gives 1/12/11. The v
    // 5 5 5 after f -1 -2 -3 must not shift the indices: -1 stays 12 although the file holds
    // thirteen vertices in the end.
    const Case cases[] = {
        {"f 1 2 3 4", "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0"},
        {"f 1 2 3 4 5", "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0; 1/0/0 4/0/0 5/0/0"},
        {"f 1/4/7 2/5/8 3/6/9 10/11/12", "1/4/7 2/5/8 3/6/9; 1/4/7 3/6/9 10/11/12"},
        {"f 1/1/1 2/2/2 3/3/3 4/4/4 5/5/5",
         "1/1/1 2/2/2 3/3/3; 1/1/1 3/3/3 4/4/4; 1/1/1 4/4/4 5/5/5"},
        {"f 1//7 2//8 3//9 4//10", "1/0/7 2/0/8 3/0/9; 1/0/7 3/0/9 4/0/10"},
        {"f 1//1 2//2 3//3 4//4 5//5", "1/0/1 2/0/2 3/0/3; 1/0/1 3/0/3 4/0/4; 1/0/1 4/0/4 5/0/5"},
        {"f 1/4 2/5 3/6 4/7", "1/4/0 2/5/0 3/6/0; 1/4/0 3/6/0 4/7/0"},
        {"f 1/1 2/2 3/3 4/4 5/5", "1/1/0 2/2/0 3/3/0; 1/1/0 3/3/0 4/4/0; 1/1/0 4/4/0 5/5/0"},
        // Consecutive face lines of changing shapes.
        {"f 1 2 3\nf 1/4/7 2/5/8 3/6/9\nf 1//7 2//8 3//9\nf 1/4 2/5 3/6\nf 4 5 6",
         "1/0/0 2/0/0 3/0/0; 1/4/7 2/5/8 3/6/9; 1/0/7 2/0/8 3/0/9; 1/4/0 2/5/0 3/6/0; 4/0/0 5/0/0 6/0/0"},
        // Indices of seven digits and of more (read corner by corner).
        {"f 0000001 0000002 00000003", "1/0/0 2/0/0 3/0/0"},
        {"f 1/4/7 2/5/0000008 3/6/00000009", "1/4/7 2/5/8 3/6/9"},
        // Two corners: the missing third keeps the second's values.
        {"f 1 2\nv 0 0 0", "1/0/0 2/0/0 2/0/0"},
        {"f 1 2 3 # quad 4", "1/0/0 2/0/0 3/0/0"},
        {"f 1 2 3#4", "1/0/0 2/0/0 3/0/0"},
        // Corners are scanned across line ends.
        {"f 1 2\n3 4\n", "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0"},
        // A corner that stops part-way keeps the rest from the corner before.
        {"f 1/4/7 2/5 3/6/9", "1/4/7 2/5/7 3/6/9"},
        {"f 1/4/7 2/5/8 3/6/9 4", "1/4/7 2/5/8 3/6/9; 1/4/7 3/6/9 4/6/9"},
        // Negative indices count back from the elements read so far.
        {"f -1 -2 -3\nv 5 5 5", "12/0/0 11/0/0 10/0/0"},
        {"f -12/-1/-2 1/2/3 -1/-1/-1", "1/12/11 1/2/3 12/12/12"},
        {"f +1 +2 +3", "1/0/0 2/0/0 3/0/0"},
        // Keywords are recognised by their first character.
        {"fo 1 2 3\nfront 3 2 1", "1/0/0 2/0/0 3/0/0; 3/0/0 2/0/0 1/0/0"},
        {"o thing\ns 1\nl 1 2\np 1\nf 1 2 3\nx 4 5 6", "1/0/0 2/0/0 3/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        ReadResult r = read_captured(write("fan.obj", twelve_of_each() + c.faces));
        ASSERT_TRUE(r.model) << r.out << r.err;
        EXPECT_EQ(triangles_text(*r.model), c.triangles);
        EXPECT_EQ(r.model->triangles.size(), r.model->triangle_count);
        // Both streams have to stay empty, so a warning about a valid face counts as a failure.
        EXPECT_EQ(r.out + r.err, "");
    }
}

TEST_F(ObjReader, ElementsFillSlotsFromOne)
{
    // Numbers that a statement does not give are 0, as the z of v 7 8 and the second number of vt
    // 9, and a fourth number on a v line is passed over.
    ReadResult r = read_captured(write("e.obj", "v 1 2 3\nv -4.5 +5e1 .25\nvn 0 0 1\nvt 0.5 0.75\n"
                                                "v 7 8\nvt 9\nv 1.5 2.5 3.5 1.0\n"));
    ASSERT_TRUE(r.model);
    const MoxModel& m = *r.model;
    EXPECT_EQ(m.vertex_count, 4u);
    EXPECT_EQ(m.normal_count, 1u);
    EXPECT_EQ(m.texcoord_count, 2u);
    // The leading zeros are slot 0, which no element of the file fills. Face indices start at 1
    // and so can be used as they are: vertex i begins at 3 * i, texture coordinate i at 2 * i.
    const MoxArray<float> vertices = {0, 0, 0, 1, 2, 3, -4.5f, 50, 0.25f, 7, 8, 0, 1.5f, 2.5f, 3.5f};
    EXPECT_EQ(m.vertices, vertices);
    EXPECT_EQ(m.normals, (MoxArray<float>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m.texcoords, (MoxArray<float>{0, 0, 0.5f, 0.75f, 9, 0}));
    EXPECT_TRUE(m.facet_normals.empty());
    EXPECT_EQ(m.facet_normal_count, 0u);
    EXPECT_EQ(m.material_count, 0u);
    EXPECT_TRUE(m.material_library.empty());
}

// A name is what follows the keyword up to the line end, blanks included, so g default makes a
// group ' default' beside the built-in 'default'. New groups go to the front of the list; a name
// that is already there is taken up again instead of getting a second group.
TEST_F(ObjReader, GroupsKeepTheirNamesAndReverseOrder)
{
    struct Case {
        std::string text;
        const char* groups;  // 'name':triangles:material in list order
    };
    // The case with a zero byte is a std::string literal, since text taken from a plain literal
    // would end at that byte. The group's name does end there, so its face joins that of ' a'.
    const Case cases[] = {
        {"f 1 2 3\nf 1 2 3", "'default':2:0"},
        {"g a\nf 1 2 3\ng b\nf 1 2 3 1", "' b':2:0, ' a':1:0, 'default':0:0"},
        {"g default\nf 1 2 3", "' default':1:0, 'default':0:0"},
        {"g Default\nf 1 2 3\ng  a \t\nf 1 2 3", "'  a \t':1:0, ' Default':1:0, 'default':0:0"},
        {"g\nf 1 2 3\ng a b\n", "' a b':0:0, '':1:0, 'default':0:0"},
        {"g a\r\nf 1 2 3\r\ng a\n", "' a':1:0, 'default':0:0"},
        {"f 1 2 3\ngroup x", "' x':0:0, 'default':1:0"},
        {"g tail", "' tail':0:0, 'default':0:0"},
        {"g a\0b\nf 1 2 3\ng a\nf 1 2 3"s, "' a':2:0, 'default':0:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReadResult r = read_captured(write("g.obj", three_vertices + c.text));
        ASSERT_TRUE(r.model) << r.err;
        EXPECT_EQ(groups_text(*r.model), c.groups);
        // The count is held apart from the list, so the list is walked to check that the two
        // agree.
        uint32_t count = 0;
        for (const MoxGroup* g = r.model->groups.get(); g; g = g->next.get())
            ++count;
        EXPECT_EQ(r.model->group_count, count);
    }
}

TEST_F(ObjReader, GroupNamedTwiceCollectsBothStretchesInFileOrder)
{
    // Triangles are numbered in file order: wheel gets 0, hub 1, and the quad under the second g
    // wheel gets 2 and 3. Taking wheel up again does not move it to the front, which is why it is
    // looked for behind hub.
    ReadResult r = read_captured(write("w.obj", std::string(three_vertices) +
                                                    "g wheel\nf 1 2 3\ng hub\nf 1 2 3\ng wheel\nf 1 2 3 1\n"));
    ASSERT_TRUE(r.model);
    EXPECT_EQ(groups_text(*r.model), "' hub':1:0, ' wheel':3:0, 'default':0:0");
    const MoxGroup* wheel = r.model->groups->next.get();
    EXPECT_EQ(wheel->triangle_list, (MoxArray<uint32_t>{0, 2, 3}));
}

TEST(ObjReaderMaterials, GroupsTakeTheLastMaterialAssigned)
{
    ReadResult r = read_captured(fixture("car.obj"));
    ASSERT_TRUE(r.model) << r.err;
    const MoxModel& m = *r.model;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(m.material_library, "car.mtl");
    EXPECT_EQ(m.material_count, 4u);
    EXPECT_EQ(m.vertex_count, 6u);
    EXPECT_EQ(m.normal_count, 2u);
    EXPECT_EQ(m.texcoord_count, 3u);
    EXPECT_EQ(m.triangle_count, 7u);
    // usemtl before mtllib resolves; body's last usemtl (chrome) wins for all of it.
    EXPECT_EQ(groups_text(m), "' wheel':1:2, ' body':4:3, 'default':2:1");
    EXPECT_EQ(triangles_text(m), "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0; 1/0/1 2/0/1 3/0/2; "
                                 "5/0/1 6/0/1 3/0/2; 5/0/1 3/0/2 4/0/2; 1/1/0 2/2/0 3/3/0; "
                                 "1/1/1 2/2/2 3/3/2");
}

TEST(ObjReaderMaterials, LaterLibraryReplacesTheFirst)
{
    ReadResult r = read_captured(fixture("two_libraries.obj"));
    ASSERT_TRUE(r.model) << r.err;
    const MoxModel& m = *r.model;
    EXPECT_EQ(m.material_library, "lib/other.mtl");
    // An ASSERT, because the lines below would index past the end of a shorter list.
    ASSERT_EQ(m.material_count, 4u);
    EXPECT_EQ(m.materials[1].name, "leaf");
    EXPECT_EQ(m.materials[2].name, "b");
    EXPECT_EQ(m.materials[3].name, "leaf");
    EXPECT_EQ(r.out, "moxFindMaterial():  can't find material \"paint\".\n");
    EXPECT_EQ(groups_text(m), "' leaf':1:1, 'default':1:0");
}

TEST(ObjReaderMaterials, WithoutLibraryEveryUsemtlComplainsAndGivesZero)
{
    ReadResult r = read_captured(fixture("no_library.obj"));
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.out, "moxFindMaterial():  can't find material \"red\".\n"
                     "moxFindMaterial():  can't find material \"blue\".\n");
    // The default material comes with a library. Without one there are no materials at all, so a
    // group's material_index of 0 does not by itself mean that materials[0] exists.
    EXPECT_EQ(r.model->material_count, 0u);
    EXPECT_TRUE(r.model->materials.empty());
    EXPECT_EQ(groups_text(*r.model), "' a':1:0, 'default':1:0");
}

// No library is read, so each lookup fails and its message shows which name the reader took. The
// first letter is enough for the keyword, as usemap and u show. The vertex on the next line proves
// that the statement ended at its line end and that reading went on.
TEST_F(ObjReader, UsemtlNamesAreTheSecondWordOrTheOnlyOne)
{
    struct Case {
        const char* statement;
        const char* name;
    };
    const Case cases[] = {
        {"usemtl red", "red"}, {"usemtl  a b c", "b"}, {"usemap\tx\r", "x"}, {"usemtl", ""}, {"u \t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ReadResult r = read_captured(write("u.obj", std::string(c.statement) + "\nv 0 0 0\n"));
        ASSERT_TRUE(r.model);
        EXPECT_EQ(r.out, "moxFindMaterial():  can't find material \"" + std::string(c.name) + "\".\n");
        EXPECT_EQ(r.model->vertex_count, 1u);
    }
}

TEST_F(ObjReader, UsemtlFindsTheLowestIndexOfAName)
{
    // The library gives default 0, red 1, blue 2 and red 3, so red has to resolve to 1. Case
    // counts in names: Red is not found and gives 0, the same index as the default, so only the
    // message tells the two apart.
    write("dup.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nnewmtl red\nKd 0 1 0\n");
    ReadResult r = read_captured(write("dup.obj", "mtllib dup.mtl\nv 0 0 0\n"
                                                  "g a\nusemtl red\ng b\nusemtl blue\ng c\nusemtl default\n"
                                                  "g d\nusemtl Red\n"));
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.out, "moxFindMaterial():  can't find material \"Red\".\n");
    const struct {
        const char* group;
        uint32_t material;
    } expected[] = {{" a", 1}, {" b", 2}, {" c", 0}, {" d", 0}};
    for (const auto& e : expected) {
        // The blank at the front is part of the name, as the g statement keeps it.
        const MoxGroup* g = moxLookupGroup(r.model.get(), e.group);
        ASSERT_TRUE(g) << e.group;
        EXPECT_EQ(g->material_index, e.material) << e.group;
    }
}

// An unknown keyword found by the counting pass is reported on stdout, the other failures on
// stderr. Either way there is no model and the status is 1.
TEST_F(ObjReader, FatalConditionsPrintOneLineAndFail)
{
    struct Case {
        const char* what;
        std::string text;      // file contents; the file is "bad.obj"
        bool on_stdout;
        const char* message;   // %s stands for the path read
    };
    const std::string v3 = three_vertices;
    const Case cases[] = {
        {"vp", "v 0 0 0\nvp 0.5 0.5\n", true, "moxFirstPass(): Unknown token \"vp\".\n"},
        {"vertex", "vertex 1 2 3\n", true, "moxFirstPass(): Unknown token \"vertex\".\n"},
        {"missing library", "mtllib nowhere.mtl\n", false,
         "moxReadMTL() failed: can't open material file \"%d/nowhere.mtl\".\n"},
        {"index 0", v3 + "f 0 1 2\n", false, "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        {"past the end", v3 + "f 1 2 4\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        {"huge", v3 + "f 1 2 99999999999999999999999\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        {"negative before the first", v3 + "f 1 2 -4\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        {"negative before any read", "f -1 -1 -1\n" + v3, false,
         "moxFillPass(): vertex index out of range in \"%s\" line 1.\n"},
        {"not a number", v3 + "f x 1 2\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        {"no normals", v3 + "f 1//1 2//1 3//1\n", false,
         "moxFillPass(): normal index out of range in \"%s\" line 4.\n"},
        {"no texture coordinates", v3 + "f 1/1/1 2/1/1 3/1/1\n", false,
         "moxFillPass(): texture coordinate index out of range in \"%s\" line 4.\n"},
        {"bad corner on a later line", v3 + "f 1 2\n\n  4\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 6.\n"},
        {"face at the end of the file", v3 + "f", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 4.\n"},
        // Items after a v statement's numbers that the counting pass skipped.
        {"face after numbers", v3 + "v 1 1 1 f 1 2 3\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 4.\n"},
        {"vertex after numbers", v3 + "v 1 1 1 v 2 2 2\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 4.\n"},
        {"group after numbers", v3 + "vn 1 1 1 g x\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 4.\n"},
        {"keyword after numbers", v3 + "vt 1 1 vx\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 4.\n"},
        // The line named is the one that holds the cause, not the one where
        // the counts ran out.
        {"vertex after numbers, found out lines later", "v 0 0 0 v 1 1 1\nv 0 1 0\nv 1 0 0\nf 1 2 3\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 1.\n"},
        {"vertex on a joined line, found out lines later", "v 0 0 0\\\nv 1 1 1\nv 0 1 0\nv 1 0 0\nf 1 2 3\n", false,
         "moxFillPass(): unexpected statement in \"%s\" line 2.\n"},
        {"face without a corner before the end", "v 0 0 0\nf\n", false,
         "moxFillPass(): vertex index out of range in \"%s\" line 2.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("bad.obj", c.text);
        ReadResult r = read_captured(path);
        EXPECT_FALSE(r.model);
        EXPECT_EQ(r.status, 1);
        // Here %s and %d are plain marks for the path and for the folder of the files; they are
        // replaced as text, not formatted.
        std::string expected = replace_all(replace_all(c.message, "%s", path), "%d", dir);
        EXPECT_EQ(c.on_stdout ? r.out : r.err, expected);
        // The other stream has to stay empty, so a failure is reported in one place.
        EXPECT_EQ(c.on_stdout ? r.err : r.out, "");
    }
}

TEST_F(ObjReader, UnopenablePathsGiveTheOpenMessage)
{
    // A missing file, a folder, a device and an empty path: what exists but is no ordinary file
    // gives the same message as what is not there.
    for (const std::string& path : {std::string(ORBILUX_FIXTURES) + "/missing.obj", std::string(ORBILUX_FIXTURES),
                                    std::string("/dev/null"), std::string()}) {
        ReadResult r = read_captured(path);
        EXPECT_FALSE(r.model);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "moxReadOBJ() failed: can't open data file \"" + path + "\".\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ObjReader, EmptyAndTruncatedFilesGiveWhatTheyHold)
{
    struct Case {
        const char* what;
        std::string text;
        uint32_t vertices;
        const char* triangles;
        const char* groups;
    };
    // Even an empty file gives a model with the default group and slot 0 of the vertices, hence
    // the 3 * (vertices + 1) floats checked below. Normals and texture coordinates get no slot 0
    // when the file has none. A lone CR ends no line, so the two v statements with a CR between
    // them count as one vertex.
    const Case cases[] = {
        {"empty", "", 0, "", "'default':0:0"},
        {"blank and comments", " \n\t\r\n# nothing\n#", 0, "", "'default':0:0"},
        {"vertex cut short", "v 1 2", 1, "", "'default':0:0"},
        {"face cut short", std::string(three_vertices) + "f 1 2", 3, "1/0/0 2/0/0 2/0/0", "'default':1:0"},
        {"face ending at a sign", std::string(three_vertices) + "f 1 2 3 -", 3, "1/0/0 2/0/0 3/0/0",
         "'default':1:0"},
        {"lone CRs are characters", "v 1 2 3\rv 4 5 6\r", 1, "", "'default':0:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult r = read_captured(write("t.obj", c.text));
        ASSERT_TRUE(r.model) << r.err;
        EXPECT_EQ(r.model->vertex_count, c.vertices);
        EXPECT_EQ(r.model->vertices.size(), 3 * (c.vertices + 1));
        EXPECT_EQ(triangles_text(*r.model), c.triangles);
        EXPECT_EQ(groups_text(*r.model), c.groups);
        EXPECT_TRUE(r.model->normals.empty());
        EXPECT_TRUE(r.model->texcoords.empty());
    }
    ReadResult cut = read_captured(write("cut.obj", "v 1 2"));
    ASSERT_TRUE(cut.model);
    EXPECT_EQ(cut.model->vertices, (MoxArray<float>{0, 0, 0, 1, 2, 0}));
}

TEST_F(ObjReader, LongTokensAndLinesAreReadWhole)
{
    const std::string long_name(1000, 'n');
    const std::string text = "#" + std::string(100000, 'x') + "\n" + three_vertices +
                             "f" + std::string(300, 'o') + " 1 2 3\n" +
                             "g " + long_name + "\nf 1 2 3\n" + "usemtl " + long_name + "\n" +
                             "v " + std::string(500, '1') + " 0." + std::string(500, '5') + " 1\n";
    ReadResult r = read_captured(write("long.obj", text));
    ASSERT_TRUE(r.model) << r.err;
    EXPECT_EQ(r.model->vertex_count, 4u);
    // Vertex 4 begins at 3 * 4 = 12.
    EXPECT_TRUE(std::isinf(r.model->vertices[12]));
    EXPECT_FLOAT_EQ(r.model->vertices[13], 0.5555555f);
    EXPECT_EQ(groups_text(*r.model), "' " + long_name + "':1:0, 'default':1:0");
    EXPECT_EQ(r.out, "moxFindMaterial():  can't find material \"" + long_name + "\".\n"
                     "moxFillPass() warning: vertex coordinate not finite or too large in \"memory/long.obj\" "
                     "line 9; such vertices are left out of the fit.\n");
}

TEST_F(ObjReader, CrlfFilesReadAsTheirLfForm)
{
    // The text has line ends where a CR left in place would show: after a group name, after a
    // material name, after a g without a name and inside a face that runs over two lines. The
    // complaint about m repeats the name, so comparing the output covers that too.
    std::string text = twelve_of_each() + "g a b\nusemtl m\nf 1/2/3 4/5/6 7/8/9 10/11/12\n"
                                          "g\nf 1//2 3//4\n5//6\nv 1.5 -2 3e2\n";
    ReadResult lf = read_captured(write("lf.obj", text));
    ReadResult crlf = read_captured(write("crlf.obj", replace_all(text, "\n", "\r\n")));
    ASSERT_TRUE(lf.model);
    ASSERT_TRUE(crlf.model);
    EXPECT_EQ(triangles_text(*crlf.model), triangles_text(*lf.model));
    EXPECT_EQ(groups_text(*crlf.model), groups_text(*lf.model));
    EXPECT_EQ(crlf.model->vertices, lf.model->vertices);
    EXPECT_EQ(crlf.model->normals, lf.model->normals);
    EXPECT_EQ(crlf.out, lf.out);
}

// Arbitrary bytes either read or fail with status 1; never anything worse.
// What exporters write: a UTF-8 byte-order mark before the first statement,
// and a backslash at a line end, which joins the line with the next.
TEST_F(ObjReader, ByteOrderMarkAndJoinedLinesReadAsExportersMeanThem)
{
    struct Case {
        const char* what;
        std::string text;
        const char* triangles;
        const char* groups;
    };
    // The fourth vertex makes index 4 valid. No case adds or loses a vertex, so the count checked
    // below is 4 for each.
    const std::string four = std::string(three_vertices) + "v 0 1 0\n";
    // In the joined group name the typed blank and the join make two blanks. In the comment case
    // the join draws the first face into the comment, so only the face 2 3 4 is left.
    const Case cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + four + "f 1 2 3\n", "1/0/0 2/0/0 3/0/0", "'default':1:0"},
        {"a face joined", four + "f 1 2 \\\n3 4\n", "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0", "'default':2:0"},
        {"a face joined, CR LF", four + "f 1 2 \\\r\n3 4\r\n", "1/0/0 2/0/0 3/0/0; 1/0/0 3/0/0 4/0/0",
         "'default':2:0"},
        {"a group name joined, the join read as a blank", four + "g left \\\nright\nf 1 2 3\n",
         "1/0/0 2/0/0 3/0/0", "' left  right':1:0, 'default':0:0"},
        {"a backslash elsewhere is a character", four + "g a\\b \\ \nf 1 2 3\n", "1/0/0 2/0/0 3/0/0",
         "' a\\b \\ ':1:0, 'default':0:0"},
        {"a comment joined takes the next line", four + "# see \\\nf 1 2 3\nf 2 3 4\n", "2/0/0 3/0/0 4/0/0",
         "'default':1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadResult r = read_captured(write("e.obj", c.text));
        ASSERT_TRUE(r.model) << r.err;
        EXPECT_EQ(r.model->vertex_count, 4u);
        EXPECT_EQ(triangles_text(*r.model), c.triangles);
        EXPECT_EQ(groups_text(*r.model), c.groups);
        EXPECT_EQ(r.out + r.err, "");
    }
    // Joins after the first and the second number, with LF and with CR LF, and two of them in one
    // statement.
    ReadResult joined = read_captured(write("v.obj", "v 1 \\\n2 3\nv 4 \\\r\n5 \\\n6\n"));
    ASSERT_TRUE(joined.model);
    EXPECT_EQ(joined.model->vertices, (MoxArray<float>{0, 0, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ObjReader, GarbageNeverCrashes)
{
    // The empty piece stands for a zero byte, which a C string can't carry; the loop below puts it
    // in.
    const char* pieces[] = {"v", "vn", "vt", "f", "g", "u", "m", "#", " ", "\t", "\n", "\r", "\r\n",
                            "/", "//", "1", "-1", "+2", "0", "99999999999", "1.5", "e", "nan", "inf",
                            "x", "", "\xff", "3/3/3", "1//1", "mtllib"};
    // The seed is fixed and the standard defines the generator's sequence, so the same 300 texts
    // come up on each run and a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int n = int(random() % 40);
        for (int i = 0; i < n; ++i) {
            const char* piece = pieces[random() % (sizeof pieces / sizeof pieces[0])];
            text += *piece ? std::string(piece) : std::string(1, '\0');
        }
        ReadResult r = read_captured(write("garbage.obj", text));
        // A read that succeeds has to leave a consistent model: the groups' counts add up to the
        // model's triangle count, listed triangles lie below it, and corners may equal
        // vertex_count, since slots are numbered from 1.
        if (r.model) {
            EXPECT_EQ(r.status, -1);
            uint32_t total = 0;
            for (const MoxGroup* g = r.model->groups.get(); g; g = g->next.get()) {
                total += g->triangle_count;
                for (uint32_t t : g->triangle_list)
                    EXPECT_LT(t, r.model->triangle_count);
            }
            EXPECT_EQ(total, r.model->triangle_count);
            for (const MoxTriangle& t : r.model->triangles)
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(t.vertex_index[k], r.model->vertex_count);
        } else {
            EXPECT_EQ(r.status, 1) << text;
        }
    }
}

TEST_F(ObjReader, TwoReadsGiveIndependentModels)
{
    std::string path = write("twice.obj", std::string(three_vertices) + "g a\nf 1 2 3\n");
    ReadResult first = read_captured(path);
    ReadResult second = read_captured(path);
    ASSERT_TRUE(first.model && second.model);
    // Element 3 is the x of vertex 1, which the file gives as 0. Changing it and a group's name in
    // the first model must leave the second as it was read, so the two may share neither arrays
    // nor groups.
    first.model->vertices[3] = 42;
    first.model->groups->name = "changed";
    EXPECT_EQ(second.model->vertices[3], 0);
    EXPECT_EQ(groups_text(*second.model), "' a':1:0, 'default':0:0");
    EXPECT_EQ(second.model->path, path);
}
