// MTL reader: defaults, statements and conversions, path prefixes, failures.
#include "model/file.h"
#include "model/reader.h"
#include "tests/model_read/read_helpers.h"

#include <cstdio>
#include <cstring>

namespace {

// Puts a whole list of materials into one string, so a table can hold the outcome of a library as
// text. %g prints a float 0.8 as "0.8", and negative zero and not-a-number as "-0" and "nan", so
// those cases can be told apart as well.
std::string materials_text(const std::vector<MoxMaterial>& materials)
{
    std::string text;
    char line[512];
    for (size_t i = 0; i < materials.size(); ++i) {
        const MoxMaterial& m = materials[i];
        std::snprintf(line, sizeof line, "%s%s: d=%g,%g,%g,%g a=%g,%g,%g,%g s=%g,%g,%g,%g n=%g",
                      i ? "; " : "", m.name.c_str(), m.diffuse[0], m.diffuse[1], m.diffuse[2],
                      m.diffuse[3], m.ambient[0], m.ambient[1], m.ambient[2], m.ambient[3],
                      m.specular[0], m.specular[1], m.specular[2], m.specular[3], m.shininess);
        text += line;
    }
    return text;
}

// The values of a material that no statement has changed, without its name. The 65 is the value as
// held, after conversion: a number n in the file becomes n * 128 / 1000, so 500 gives 64 and 1000
// gives 128.
const char* plain = "d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65";

}  // namespace

class MtlReader : public MemoryFilesTest {
protected:
    // Reads a library given as text.
    std::string read_library(const std::string& text)
    {
        const MoxLibraryOpener open = memory_opener(files);
        return materials_text(mox_read_library(write("m.mtl", text), &open));
    }
};

// Compares the whole list of materials, so a statement that lands in the wrong material shows as
// well as a wrong number. Material 0 is the default: statements before the first newmtl change it,
// later ones the newest material.
TEST_F(MtlReader, StatementsSetTheCurrentMaterial)
{
    struct Case {
        const char* library;
        std::string materials;
    };
    const std::string d = std::string("default: ") + plain;
    // Keywords go by their first letters: Ni is read as Ns is (1.5 * 128 / 1000 = 0.192), and
    // "next" starts a material as newmtl does. Ns x leaves the held 65 in place and converts it
    // once more, 65 * 128 / 1000 = 8.32. In Kd 1 x 3 the scan stops at the x, so the second and
    // third numbers both keep 0.8.
    const Case cases[] = {
        {"", d},
        {"# only a comment\nillum 2\n", d},
        {"newmtl red\nKd 1 0 0\n", d + "; red: d=1,0,0,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65"},
        {"Kd 0.1 0.2 0.3\nKa 0 0 0\nnewmtl x\n",
         "default: d=0.1,0.2,0.3,1 a=0,0,0,1 s=0,0,0,1 n=65; x: " + std::string(plain)},
        {"newmtl a\nNs 0\nnewmtl b\nNs 1000\nnewmtl c\nNs 500\nnewmtl e\nNs 100\nnewmtl f\n",
         d + "; a: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=0" +
             "; b: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=128" +
             "; c: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=64" +
             "; e: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=12.8; f: " + plain},
        {"newmtl a\nNs 100\nNi 1.5\n", d + "; a: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=0.192"},
        // A number that does not scan still converts the value held.
        {"newmtl a\nNs x\n", d + "; a: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=8.32"},
        {"newmtl a\nKe 1 1 1\nd 0.5\nTr 0.5\nillum 2\nmap_Kd x.png\nK 1 1 1\nKx 1 1 1\n",
         d + "; a: " + plain},
        {"newmtl a\nKd 1 x 3\nKs 0.5\n", d + "; a: d=1,0.8,0.8,1 a=0.2,0.2,0.2,1 s=0.5,0,0,1 n=65"},
        // After a K statement's numbers reading goes on with the next token.
        {"newmtl a\nKa 1 1 1 Kd 0 0 0\n", d + "; a: d=0,0,0,1 a=1,1,1,1 s=0,0,0,1 n=65"},
        {"newmtl a b\nnewmtl\nnext  c \t\r\n", d + "; b: " + plain + "; : " + plain + "; c: " + plain},
        {"newmtl red\r\nKd 1 0 0\r\n", d + "; red: d=1,0,0,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65"},
        {"newmtl a\nnewmtl a\nKs 1 1 1", d + "; a: " + plain + "; a: d=0.8,0.8,0.8,1 a=0.2,0.2,0.2,1 s=1,1,1,1 n=65"},
        {"newmtl a\nKd +1e0 0x1p-1 -0\n", d + "; a: d=1,0.5,-0,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65"},
        // "nan" counts as a material but is read as a number: the last stays unnamed.
        {"newmtl a\nKd 1 1\nnan\n", d + "; a: d=1,1,nan,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65; : " + plain},
        // What exporters write: a byte-order mark, and lines joined by a backslash at their end.
        {"\xEF\xBB\xBFnewmtl red\nKd 1 0 0\n", d + "; red: d=1,0,0,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65"},
        {"newmtl \\\nred\nKd 1 \\\r\n0 0\n", d + "; red: d=1,0,0,1 a=0.2,0.2,0.2,1 s=0,0,0,1 n=65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        EXPECT_EQ(read_library(c.library), c.materials);
    }
}

TEST_F(MtlReader, MoreMaterialsThanCountedEndTheRead)
{
    std::string path = write("m.mtl", "newmtl a\nKd 1 1 1 newmtl b\n");
    const MoxLibraryOpener open = memory_opener(files);
    testing::internal::CaptureStderr();
    // Stays 0 if nothing is thrown, so the comparison with 1 below also fails when the read
    // wrongly succeeds.
    int status = 0;
    try {
        mox_read_library(path, &open);
    } catch (const MoxFailure& failure) {
        status = failure.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "moxReadMTL(): unexpected statement in \"" + path + "\" line 2.\n");
    EXPECT_EQ(status, 1);
}

// A backslash, and a drive's colon, end a folder's name on Windows only.
const bool windows_paths = std::strchr(mox_path_separators, '\\') != nullptr;

// The prefix keeps its separator, so a library's name can be appended as it stands; a path without
// a separator gives an empty prefix. In a\b/c the slash comes last and decides on any platform,
// while a/b\c is cut at different places.
TEST(MtlPathPrefix, KeepsTheDirectoryUpToTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"data/porsche.obj", "data/"},
        {"porsche.obj", ""},
        {"/abs/x.obj", "/abs/"},
        {"a/b/c.obj", "a/b/"},
        {"dir\\x.obj", windows_paths ? "dir\\" : ""},
        {"a\\b/c", "a\\b/"},
        {"a/b\\c", windows_paths ? "a/b\\" : "a/"},
        {"C:x.obj", windows_paths ? "C:" : ""},
        {"trailing/", "trailing/"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& [path, prefix] : cases)
        EXPECT_EQ(moxPathPrefix(path), prefix) << path;
}

// Through the OBJ reader, which names libraries relative to the model.
TEST_F(MtlReader, LibraryIsLookedForBesideTheModel)
{
    write("data/car.mtl", "newmtl car\n");
    write("data/lib/a.mtl", "newmtl a\n");
    write("car.mtl", "newmtl outer\n");
    ReadResult r = read_captured(write("data/porsche.obj", "mtllib car.mtl\n"));
    ASSERT_TRUE(r.model) << r.err;
    EXPECT_EQ(r.model->materials.at(1).name, "car");
    r = read_captured(write("data/two.obj", "mtllib car.mtl\nmtllib lib/a.mtl\n"));
    ASSERT_TRUE(r.model) << r.err;
    EXPECT_EQ(r.model->material_count, 2u);  // the second library's materials replace the first's
    EXPECT_EQ(r.model->materials.at(1).name, "a");
    write("data\\car.mtl", "newmtl inner\n");
    r = read_captured(write("data\\porsche.obj", "mtllib car.mtl\n"));
    ASSERT_TRUE(r.model) << r.err;
    EXPECT_EQ(r.model->materials.at(1).name, windows_paths ? "inner" : "outer");
}

TEST_F(MtlReader, MissingLibraryNamesTheComposedPath)
{
    const ReadResult r = read_captured(write("data/porsche.obj", "mtllib lib/none.mtl\n"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moxReadMTL() failed: can't open material file \"" + dir + "/data/lib/none.mtl\".\n");
}

// moxReadMTL itself reads from the disk.
TEST(MtlReaderOnDisk, ReadsTheFixturesLibraryAndNamesAMissingOne)
{
    MoxModel model;
    // Only the path is set, because moxReadMTL takes from it the folder that the library's name is
    // relative to.
    model.path = fixture("car.obj");
    moxReadMTL(&model, "car.mtl");
    EXPECT_GT(model.material_count, 1u);
    EXPECT_EQ(model.materials.size(), model.material_count);
    testing::internal::CaptureStderr();
    int status = 0;
    try {
        moxReadMTL(&model, "lib/none.mtl");
    } catch (const MoxFailure& failure) {
        status = failure.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "moxReadMTL() failed: can't open material file \"" + std::string(ORBILUX_FIXTURES) +
                  "/read/lib/none.mtl\".\n");
}
