// The fast recognisers of plain face lines against the general face
// grammar, line kind by line kind: whenever the fast filler takes a line,
// the general grammar reads the same corners with the same values and ends
// where it ends, and the count by runs is the same; the lines it declines
// are those the table says, and the count by runs disagrees with the
// general grammar only on the lines whose corners change shape.
#include "model/face_grammar.h"
#include "model/file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    bool taken = false;          // plain_corners took the line (fast filler)
    int64_t runs = -1;           // plain_face_corners' count, -1 when it declined
    std::vector<Corner> fast;    // the fast filler's corners
    std::vector<Corner> general; // the general grammar's corners
    size_t fast_end = 0, general_end = 0;
};

Read read_both(const std::string& line)
{
    MoxFileBytes bytes;
    mox_hold_text(line, &bytes);
    const char* p = bytes.data;
    const char* end = p + bytes.size;
    Read r;
    if (!plain_face_corners(p, &r.runs))
        r.runs = -1;
    const PlainLimits limits{1 << 30, 1 << 30, 1 << 30};
    uint32_t count = 0;
    auto keep = [&](uint32_t, const PlainCorner& c) {
        r.fast.push_back(Corner{c.v, c.t, c.n});
        return true;
    };
    const char* after = nullptr;
    switch (first_corner_shape(p)) {
    case FaceSyntax::vertex: after = plain_corners<FaceSyntax::vertex>(limits, p, &count, keep); break;
    case FaceSyntax::vertex_texcoord: after = plain_corners<FaceSyntax::vertex_texcoord>(limits, p, &count, keep); break;
    case FaceSyntax::vertex_texcoord_normal:
        after = plain_corners<FaceSyntax::vertex_texcoord_normal>(limits, p, &count, keep);
        break;
    case FaceSyntax::vertex_normal: after = plain_corners<FaceSyntax::vertex_normal>(limits, p, &count, keep); break;
    }
    r.taken = after != nullptr;
    r.fast_end = after ? size_t(after - p) : 0;
    const char* general_end = read_face<true>(p, end, [&](auto tag, auto, const Corner& c, const char*) {
        Corner kept{c.v, 0, 0};
        if constexpr (gives_texcoord(decltype(tag)::value))
            kept.t = c.t;
        if constexpr (gives_normal(decltype(tag)::value))
            kept.n = c.n;
        r.general.push_back(kept);
    });
    r.general_end = size_t(general_end - p);
    return r;
}

uint32_t triangles_of(int64_t corners) { return uint32_t(std::max<int64_t>(corners, 3) - 2); }

}  // namespace

TEST(FaceGrammar, FastRecognisersAgreeWithTheGeneralGrammar)
{
    struct Case {
        const char* what;
        std::string line;   // after the keyword "f"
        bool taken;         // by the fast filler
        bool runs_agree;    // the count by runs gives the general grammar's triangles (when it counts)
    };
    const Case cases[] = {
        {"vertex", " 1 2 3\nv 0 0 0\n", true, true},
        {"vertex, texture coordinate", " 1/2 3/4 5/6 7/8\nf 1 2 3\n", true, true},
        {"vertex, texture coordinate, normal", " 1/2/3 4/5/6 7/8/9\ng a\n", true, true},
        {"vertex, normal", " 1//2 3//4 5//6 7//8 9//10\n# end\n", true, true},
        {"CR LF", " 1 2 3\r\nv 0 0 0\r\n", true, true},
        {"blanks around corners", "   1   2  3  \nusemtl x\n", true, true},
        {"longer than 64 bytes", " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27\nv 1 1 1\n",
         true, true},
        {"two corners", " 1 2\nv 0 0 0\n", false, true},
        {"one corner", " 7\nv 0 0 0\n", false, true},
        {"no corner", " \nv 0 0 0\n", false, true},
        {"shape changes: v/t then v", " 1/2 3 4\nv 0 0 0\n", false, true},
        {"shape changes: v//n then v/t", " 1//2 3/4 5\nv 0 0 0\n", false, false},
        {"shape changes: v then v/t/n", " 1 2 3/4/5\nv 0 0 0\n", false, true},
        {"a slash alone", " 1 2/ /1 /\nv 0 0 0\n", false, false},
        {"eight digits", " 12345678 2 3\nv 0 0 0\n", false, true},
        {"index 0", " 0 1 2\nv 0 0 0\n", false, true},
        {"relative indices", " -1 -2 -3\nv 0 0 0\n", false, true},
        {"a sign", " +1 2 3\nv 0 0 0\n", false, true},
        {"a comment after the corners", " 1 2 3 # quad\nv 0 0 0\n", false, true},
        {"a tab between corners", " 1\t2 3\nv 0 0 0\n", false, true},
        {"next line starts with a digit", " 1 2 3\n4 5\nv 0 0 0\n", false, true},
        {"next line starts with a blank", " 1 2 3\n v 0 0 0\n", false, true},
        {"next line is empty", " 1 2 3\n\nv 0 0 0\n", false, true},
        {"joined to the next line", " 1 2 \\\n3 4\nv 0 0 0\n", false, true},
        {"the text's last line", " 1 2 3\n", false, true},
        {"no line end", " 1 2 3", false, true},
        {"a lone CR", " 1 2 3\rv 0 0 0\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read_both(c.line);
        EXPECT_EQ(r.taken, c.taken);
        if (r.taken) {
            // Taken: exactly the general grammar's corners and end, and the count by runs.
            ASSERT_EQ(r.fast.size(), r.general.size());
            for (size_t k = 0; k < r.fast.size(); ++k) {
                EXPECT_EQ(r.fast[k].v, r.general[k].v) << "corner " << k;
                EXPECT_EQ(r.fast[k].t, r.general[k].t) << "corner " << k;
                EXPECT_EQ(r.fast[k].n, r.general[k].n) << "corner " << k;
            }
            EXPECT_EQ(r.fast_end, r.general_end);
            EXPECT_EQ(r.runs, int64_t(r.fast.size()));
        }
        if (r.runs >= 0) {
            EXPECT_EQ(triangles_of(r.runs) == triangles_of(int64_t(r.general.size())), c.runs_agree);
        }
    }
}
