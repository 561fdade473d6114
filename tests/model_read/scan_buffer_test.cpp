// A file smaller than a block is read through a buffer of its own size, and
// what comes out is what block-sized reading gives.
#include "model/scan.h"
#include "tests/model_read/read_helpers.h"

#include <gtest/gtest.h>

#include <string>

using ScanBuffer = TempDirTest;

TEST_F(ScanBuffer, SmallFileGetsABufferOfItsOwnSizeAndReadsTheSame)
{
    std::string text = "mtllib lib.mtl\ng wheel\nusemtl red\n";
    for (int i = 1; i <= 40; ++i)
        text += "v " + std::to_string(i) + ".5 -" + std::to_string(i) + " 0.25\n";
    for (int i = 1; i + 3 <= 40; ++i)
        text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " +
                std::to_string(i + 3) + "\n";
    text += "f 1 2";  // no line end at the end of the file
    const std::string path = write("small.obj", text);
    write("lib.mtl", "newmtl red\nKd 1 0 0\nNs 500");

    MoxScanner scanner;
    ASSERT_TRUE(moxScanOpen(&scanner, path.c_str(), "%s\n"));
    EXPECT_EQ(scanner.buffer.size(), text.size() + 1);

    const ReadResult small = read_captured(path);
    const size_t saved = moxScanBlockSize;
    moxScanBlockSize = 4096;  // larger than the file: the buffer is the file's size
    const ReadResult fitted = read_captured(path);
    moxScanBlockSize = 5;     // far smaller: many blocks
    const ReadResult blocks = read_captured(path);
    moxScanBlockSize = saved;
    for (const ReadResult* r : {&small, &fitted, &blocks}) {
        ASSERT_TRUE(r->model);
        EXPECT_EQ(r->out, blocks.out);
        EXPECT_EQ(triangles_text(*r->model), triangles_text(*blocks.model));
        EXPECT_EQ(groups_text(*r->model), groups_text(*blocks.model));
        EXPECT_EQ(r->model->vertices, blocks.model->vertices);
        EXPECT_EQ(r->model->materials.size(), 2u);
    }
    EXPECT_EQ(small.model->triangle_count, 37u * 2 + 1);
}
