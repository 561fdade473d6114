// The reader in chunks: a file read with a chunk starting at every line
// where one may start, on several threads, must give what reading it as one
// chunk gives: the same model bit for bit, the same lines on both streams in
// the same order, the same status. Checked over the fuzz seeds, the
// fixtures, the sample models and mutated copies of them, and on small
// files made to put each kind of statement and message across chunks.
#include "fuzz/fixed_files.h"
#include "fuzz/model_compare.h"
#include "model/parallel.h"
#include "model/reader.h"
#include "model/scan.h"
#include "tests/model_read/read_helpers.h"
#include "tests/support/support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using support::read_file;

std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir, const std::string& extension)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads path (from files, or the disk) with chunks of at least chunk_bytes
// (0: as the reader chooses) on up to threads threads.
ReadResult read_in_chunks(const std::string& path, const MemoryFiles& files, size_t chunk_bytes, unsigned threads)
{
    support::TunablesGuard guard;
    moxTunables.chunk_bytes = chunk_bytes;
    moxTunables.threads = threads;
    return read_captured(path, files);
}

// How many chunks the reader makes of text with chunks of at least chunk_bytes.
size_t chunks_of(const std::string& text, size_t chunk_bytes)
{
    support::TunablesGuard guard;
    moxTunables.chunk_bytes = chunk_bytes;
    std::string padded = text + std::string(64, '\0');
    return mox_chunk_starts(padded.data(), padded.data() + text.size()).size();
}

void expect_same_reading(const ReadResult& one, const ReadResult& many)
{
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    ASSERT_EQ(bool(many.model), bool(one.model));
    if (one.model) {
        EXPECT_EQ(fuzz::model_difference(*one.model, *many.model), "");
        EXPECT_EQ(many.model->path, one.model->path);
    }
}

// One chunk on one thread against a chunk at every line where one may start on four.
void expect_chunks_change_nothing(const std::string& path, const MemoryFiles& files, size_t chunk_bytes = 1)
{
    SCOPED_TRACE(path);
    const ReadResult one = read_in_chunks(path, files, 0, 1);
    const ReadResult many = read_in_chunks(path, files, chunk_bytes, 4);
    expect_same_reading(one, many);
}

}  // namespace

class ChunkedRead : public MemoryFilesTest {
protected:
    ReadResult read_in_chunks(const std::string& path, size_t chunk_bytes, unsigned threads) const
    {
        return ::read_in_chunks(path, files, chunk_bytes, threads);
    }
};

TEST_F(ChunkedRead, FuzzSeedsFixturesAndSamplesReadAsOneChunk)
{
    write("lib.mtl", fuzz::fixed_library);
    for (const auto& seed : files_in(std::string(ORBILUX_SOURCE_DIR) + "/fuzz/corpus/obj", ".obj"))
        expect_chunks_change_nothing(write("model.obj", read_file(seed)), files);
    for (const auto& fixture_file : files_in(ORBILUX_FIXTURES, ".obj"))
        expect_chunks_change_nothing(fixture_file.string(), files);
    // The sample models in chunks of a few kilobytes: hundreds of chunks each.
    for (const auto& sample : files_in(std::string(ORBILUX_SOURCE_DIR) + "/data", ".obj")) {
        EXPECT_GT(chunks_of(read_file(sample), 4096), 50u) << sample;
        expect_chunks_change_nothing(sample.string(), files, 4096);
    }
}

// Seeds with bytes changed, put in and taken out where statements meet:
// line ends, keywords, signs, slashes, NUL bytes.
TEST_F(ChunkedRead, MutatedFilesReadAsOneChunk)
{
    write("lib.mtl", fuzz::fixed_library);
    const std::string bytes[] = {"\n", " ", "\t", "\r", std::string(1, '\0'), "f", "v", "g", "u", "m",
                                 "#", "/", "-", "+", "1", "9", ".", "e", "n", "i", "x", "vn", "f ", "\nf"};
    std::mt19937 random(2026);
    int read_as_models = 0;
    for (const auto& seed : files_in(std::string(ORBILUX_SOURCE_DIR) + "/fuzz/corpus/obj", ".obj")) {
        const std::string original = read_file(seed);
        if (original.empty())
            continue;
        for (int mutant = 0; mutant < 8; ++mutant) {
            std::string text = original;
            for (int change = 0; change < 1 + int(random() % 3); ++change) {
                const size_t at = random() % text.size();
                const std::string& piece = bytes[random() % std::size(bytes)];
                switch (random() % 3) {
                case 0:
                    text.replace(at, 1, piece);
                    break;
                case 1:
                    text.insert(at, piece);
                    break;
                default:
                    if (text.size() > 1)
                        text.erase(at, 1);
                }
            }
            SCOPED_TRACE(seed.filename().string() + " mutant " + std::to_string(mutant));
            const std::string path = write("model.obj", text);
            const ReadResult one = read_in_chunks(path, 0, 1);
            expect_same_reading(one, read_in_chunks(path, 1, 4));
            read_as_models += bool(one.model);
        }
    }
    EXPECT_GT(read_as_models, 50);  // the mutants reach the filling pass, not only its first faults
}

// Files made to put every kind of statement, state and message across
// chunk boundaries, each checked at every line and against its known output.
TEST_F(ChunkedRead, StatementsStateAndMessagesCrossChunks)
{
    write("lib.mtl", fuzz::fixed_library);
    write("other.mtl", "newmtl blue\nKd 0 0 1\n");
    std::string v;
    for (int i = 1; i <= 6; ++i)
        v += "v " + std::to_string(i) + " " + std::to_string(i % 3) + " -" + std::to_string(i) + ".5\n";
    struct Case {
        const char* what;
        std::string text;
        const char* out;  // standard output; "%s" stands for the path
        const char* err;
    };
    const Case cases[] = {
        {"groups and materials carried across chunks",
         "usemtl blue\n" + v + "g a\nf 1 2 3\nf 1 2 3 4\ng b\nusemtl nothere\nf 2 3 4\ng a\nf -1 -2 -3\n"
         "mtllib lib.mtl\ng c\nf 4 5 6\nusemtl red\nf 1 2 3\ng b\nf 1 2 3\ng\nusemtl lost\nf 3 4 5\n",
         "moxFindMaterial():  can't find material \"nothere\".\n"
         "moxFindMaterial():  can't find material \"lost\".\n",
         ""},
        {"a later library replaces an earlier one",
         "mtllib other.mtl\n" + v + "usemtl blue\nf 1 2 3\nmtllib lib.mtl\ng x\nusemtl blue\nf 1 2 3\n", "", ""},
        {"faces run on over lines, relative indices",
         v + "vt 0 0\nf 1 2\n3\n4 5\nv 0 0 0\nf -1 -2\n\n-3\n#\nf 1/1 2/1 3/-1\n", "", ""},
        {"vertex numbers run on over lines", "v 1\n2\n3\nv 4 5\n6\n" + v + "f 1 2 3\n", "", ""},
        {"a fatal index in a middle chunk hides what follows",
         "usemtl x1\n" + v + "f 1 2 3\nusemtl x2\nf 1 2 7\nusemtl x3\nf 1 2 9\ng late\nf 1 2 3\n",
         "moxFindMaterial():  can't find material \"x1\".\n"
         "moxFindMaterial():  can't find material \"x2\".\n",
         "moxFillPass(): vertex index out of range in \"%s\" line 10.\n"},
        {"an unknown keyword after a library that is not there",
         v + "mtllib nothere.mtl\nvx 1 2 3\n", "", "moxReadMTL() failed: can't open material file \"%d/nothere.mtl\".\n"},
        {"an unknown keyword in a later chunk", v + "g a\nf 1 2 3\nvx 1 2 3\nf 1 2 4\nvq\n",
         "moxFirstPass(): Unknown token \"vx\".\n", ""},
        {"a face waiting for its first corner", v + "f\nv 1 2 3\nf 1 2 3\n", "",
         "moxFillPass(): vertex index out of range in \"%s\" line 7.\n"},
        {"passes that disagree after the numbers of a vertex", v + "v 1\n2 f 1 2 3\nf 1 2 3\nf 2 3 4\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"passes that disagree and agree again", v + "v 1\n2 vn 1 2 3\nvn 0 0 1\nf 1//1 2//1 3//1\ng a\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"a group the counting pass never saw", v + "v 1\n2 g hidden\ng seen\nf 1 2 3\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"a material the counting pass never saw",
         v + "mtllib lib.mtl\nv 1\n2 usemtl red\nf 1 2 3\nv 0 0 0\ng after\nf 1 2 3\n", "", ""},
        {"a group change the counting pass never saw", v + "g a\ng b\nv 1\n2 g a\nv 0 0 0\nf 1 2 3\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 10.\n"},
        // A face line of digits, slashes and blanks whose corners change shape
        // counts fewer triangles than its runs: a face hidden after a vertex's
        // numbers must not make up the difference.
        {"a face of changing corners beside a hidden face", v + "f 1 2/ /1 /\nv f 1 2 3\ng x\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"a vertex line joined to a normal's", v + "v 1 2 3 \\\nvn 0 0 1\nf 1 2 3\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"a vertex line joined to a normal's by CR LF", v + "v 1 2 3 \\\r\nvn 0 0 1\r\nf 1 2 3\r\n", "",
         "moxFillPass(): unexpected statement in \"%s\" line 8.\n"},
        {"CR LF line ends", replace_all(v + "g a\nusemtl red\nf 1 2 3\nmtllib lib.mtl\ng b\nf 3 4 5\n", "\n", "\r\n"), "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("model.obj", c.text);
        EXPECT_GT(chunks_of(c.text, 1), 3u);
        const ReadResult one = read_in_chunks(path, 0, 1);
        EXPECT_EQ(one.out, replace_all(c.out, "%s", path));
        EXPECT_EQ(one.err, replace_all(replace_all(c.err, "%s", path), "%d", dir));
        expect_same_reading(one, read_in_chunks(path, 1, 4));
        expect_same_reading(one, read_in_chunks(path, 1, 1));  // many chunks in the calling thread alone
        expect_same_reading(one, read_in_chunks(path, 7, 3));
    }
}

// A well-formed file is read in one try: the counting pass counts exactly
// what the filling pass finds, whatever the line ends and wherever the lines
// fall in the blocks of bytes that counting takes at once (a first vertex
// with more or fewer digits moves them). A second try reads the material
// library again, which the opener counts.
TEST_F(ChunkedRead, WellFormedFilesReadInOneTry)
{
    const std::string body =
        "v 1.000000 -0.500000 0.250000\nv -1 2 3\nv 0.5 0.5 0.5\nv 1 1 1\n"
        "v 1.00000000000000000000 2.00000000000000000000 3.00000000000000000000 1.0\n"
        "vt 0.5 0.5\nvt 0 1\nvn 0 0 1\nvn 0 1 0\n"
        "f 2 3 4\nf 2/1 3/2 4/1\nf 2/1/1 3/2/2 4/1/1\nf 2//1 3//2 4//1 5//2\n"
        "f 2/1/1 3/2/2 4/1/1 5/2/2 6/1/1 2/2/1 3/1/2 4/2/1 5/1/2 6/2/1 2/1/1\n"
        "f  2   3 4  \nf 2 3 \\\n4 5\nv 0 0 \\\n1\nf -1 -2 -3\n"
        "# a comment\n\ng a\nusemtl red\nf 3 4 5\nf 4 5 6";
    struct Case {
        const char* what;
        std::string text;
        int tries;
    } cases[] = {
        {"line feeds", body, 1},
        {"CR LF", replace_all(body, "\n", "\r\n"), 1},
        {"a face whose corners change shape", body + "\nf 1 2/2 3 4\ng c\n", 2},
    };
    std::string expected;
    for (const Case& c : cases)
        for (int shift = 0; shift <= 64; ++shift)
            for (size_t chunk_bytes : {size_t(0), size_t(1)}) {
                SCOPED_TRACE(std::string(c.what) + ", lines " + std::to_string(shift) + " bytes on, chunks of " +
                             std::to_string(chunk_bytes));
                const std::string text = "mtllib lib.mtl\nv 0." + std::string(shift, '0') + " 0 0\n" + c.text;
                int opens = 0;
                const MoxLibraryOpener opener = [&opens](const std::string&, std::string* library) {
                    ++opens;
                    *library = fuzz::fixed_library;
                    return true;
                };
                support::TunablesGuard guard;
                moxTunables.chunk_bytes = chunk_bytes;
                moxTunables.threads = 3;
                const std::unique_ptr<MoxModel> model = moxReadOBJText("model.obj", text, opener);
                ASSERT_TRUE(model);
                EXPECT_EQ(opens, c.tries);
                if (c.tries == 1) {
                    if (expected.empty())
                        expected = triangles_text(*model);
                    EXPECT_EQ(triangles_text(*model), expected);
                }
            }
}

// A chunk starts only at a line whose first byte no number can begin and
// whose line before cannot leave a statement waiting.
TEST_F(ChunkedRead, ChunksStartOnlyWhereNoStatementRunsOn)
{
    const struct {
        std::string text;
        size_t chunks;
    } cases[] = {
        {"v 1 2 3\nv 4 5 6\nf 1 2 3\n", 3},
        {"v 1 2 3\n1 2 3\n-4\n.5\ninf\nnan\nNAN\n", 1},  // lines that numbers begin
        {"f\nv 1 2 3\n", 1},                            // a face waiting for its first corner
        {"f \r\nv 1 2 3\n", 1},
        {"v 1 2 3f\nv 1 2 3\n", 1},                    // a face keyword after the numbers
        {"g of\nv 1\n", 1},
        {"v 1\n\nv 2\n", 1},                            // after a blank line
        {"v 1\n \t\nv 2\n", 1},
        {"v 1\r\nv 2\r\n#\r\ng x\r\n", 4},
        {"v 1\n v 2\n", 1},                             // a line starting with a blank
        {"v 1 2\nusemtl a\nmtllib b\ns 1\no x\n# c\n", 6},
        {"v 1 \\\ng x\ng y\n", 2},                 // a line joined to the one before
        {"v 1 \\\r\ng x\ng y\n", 2},
        {"v 1 \\ \ng x\n", 2},                        // a backslash before a blank joins nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chunks_of(c.text, 1), c.chunks);
    }
    // Without a chunk size set, a file below the size where threads pay is one chunk.
    std::string lines;
    while (lines.size() < mox_parallel_read_bytes / 2)
        lines += "v 1 2 3\n";
    EXPECT_EQ(chunks_of(lines, 0), 1u);
}

// A file of many megabytes, mapped and read from the disk on several threads,
// gives what its text gives on one, messages too: the line of a vertex the
// fit leaves out, near the end, is counted once every chunk has let its
// pages go. Once the model is read the file is mapped no more.
TEST(ChunkedFileRead, LargeFileReadsWholeAndIsUnmappedAfter)
{
    std::string text;
    std::mt19937 random(7);
    constexpr int vertices = 400000;
    for (int i = 0; i < vertices; ++i)
        text += "v " + std::to_string(random() % 1000) + "." + std::to_string(random() % 1000) + " " +
                std::to_string(i) + " -1.5\n";
    for (int i = 0; i + 3 <= vertices; ++i)
        text += "f " + std::to_string(i + 1) + " " + std::to_string(random() % vertices + 1) + " " +
                std::to_string(vertices - i) + "\n";
    text += "v 1 nan 2\n";
    ASSERT_GT(text.size(), size_t{16} << 20);
    support::TempDir dir;
    const std::string path = dir.write("large.obj", text);

    const ReadResult one = read_captured(path, {{path, text}});
    support::TunablesGuard guard;
    moxTunables.threads = 4;
    const ReadResult many = read_captured(path);
    ASSERT_TRUE(one.model);
    ASSERT_TRUE(many.model);
    EXPECT_EQ(many.model->triangle_count, unsigned(vertices - 2));
    EXPECT_EQ(fuzz::model_difference(*one.model, *many.model), "");
    EXPECT_NE(one.out.find("line " + std::to_string(2 * vertices - 1) + ";"), std::string::npos) << one.out;
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);

    const std::string maps = support::read_file("/proc/self/maps");
    if (maps.empty())
        GTEST_SKIP() << "the system lists no mappings in /proc/self/maps";
    EXPECT_EQ(maps.find(path), std::string::npos) << maps;
}
