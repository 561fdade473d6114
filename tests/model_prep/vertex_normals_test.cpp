// Vertex normals: crease-angle averaging against one reference facet per
// vertex, copies for the corners beyond the crease, exact layout of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/mox.h"
#include "tests/model_prep/meshes.h"

using meshes::at;
using meshes::same_bits;

namespace {

// Drives moxVertexNormals over small meshes whose results are worked out by hand, then over random
// ones. Most tests go through prepare, because vertex normals are built from facet normals and are
// refused without them; the tests that capture messages make the two calls themselves. Results are
// read from normal_count, from normals (three floats per number, slot 0 holding no normal) and
// from each triangle's normal_index. The last test builds the same random mesh twice, gives one to
// the library and the other to reference_vertex_normals, and compares numbering and bits, so that
// function must keep the same order of entries, sums and rounding.
void prepare(MoxModel* model, float angle)
{
    moxFaceNormals(model);
    moxVertexNormals(model, angle);
}

// Counts occurrences that do not overlap, as each search resumes behind the last match. The text
// searched for must not be empty: the position would then stand still and the loop never end.
int count_lines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t pos = 0; (pos = text.find(line, pos)) != std::string::npos; pos += line.size()) ++n;
    return n;
}

// The expected values stay double, so only the stored floats carry rounding. The tolerance is
// absolute, which suits components of unit vectors, and a NaN component fails.
void expect_near3(const float* v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-6);
    EXPECT_NEAR(v[1], y, 1e-6);
    EXPECT_NEAR(v[2], z, 1e-6);
}

// Vertices 1 and 3 belong to both triangles, yet the two equal facets average into a single normal
// each. Numbers are handed out in vertex order, so every normal number equals its vertex number.
TEST(VertexNormals, FlatSquareGetsOneNormalPerVertex)
{
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 4}});
    prepare(model.get(), 90);
    ASSERT_EQ(model->normal_count, 4u);
    ASSERT_EQ(model->normals.size(), 3u * 5);
    for (uint32_t n = 1; n <= 4; ++n) expect_near3(at(model->normals, n), 0, 0, 1);
    const uint32_t expected[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(model->triangles[t].normal_index[k], expected[t][k]);
}

TEST(VertexNormals, CubeAtNinetyDegreesAveragesRightAngles)
{
    // Faces meeting at right angles have a dot product of exactly 0, just
    // above the threshold cos(90 deg) in float. A face whose diagonal runs
    // through the vertex counts twice.
    const double r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0);
    // Vertex 2, for example, lies on one triangle of z = -1, one of y = -1 and both of x = +1: the
    // sum (2, -1, -1) has length sqrt(6), giving (2 r6, -r6, -r6). Vertices 1 and 7 lie on both
    // triangles of all their three faces, hence the even r3.
    const double expected[8][3] = {{-r3, -r3, -r3},         {2 * r6, -r6, -r6}, {r6, r6, -2 * r6},
                                   {-r6, 2 * r6, -r6},      {-r6, -r6, 2 * r6}, {r6, -2 * r6, r6},
                                   {r3, r3, r3},            {-2 * r6, r6, r6}};
    auto model = meshes::cube();
    prepare(model.get(), 90);
    ASSERT_EQ(model->normal_count, 8u);
    ASSERT_EQ(model->normals.size(), 3u * 9);
    for (uint32_t v = 1; v <= 8; ++v) {
        SCOPED_TRACE(v);
        expect_near3(at(model->normals, v), expected[v - 1][0], expected[v - 1][1], expected[v - 1][2]);
    }
    // One average per vertex, numbered in vertex order, makes normal and vertex numbers agree.
    for (const MoxTriangle& t : model->triangles)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t.normal_index[k], t.vertex_index[k]);
}

TEST(VertexNormals, CubeAtZeroDegreesCopiesEveryFacet)
{
    // cos 0 is exactly 1 and a dot product of exactly 1 does not pass.
    auto model = meshes::cube();
    prepare(model.get(), 0);
    // 12 triangles with 3 corners each: no corner shares a normal, not even two in the same plane.
    ASSERT_EQ(model->normal_count, 36u);
    ASSERT_EQ(model->normals.size(), 3u * 37);
    std::vector<int> uses(37, 0);
    for (const MoxTriangle& t : model->triangles) {
        for (int k = 0; k < 3; ++k) {
            // The two range checks must abort the test, since the number indexes uses on the next
            // step.
            ASSERT_GE(t.normal_index[k], 1u);
            ASSERT_LE(t.normal_index[k], 36u);
            ++uses[t.normal_index[k]];
            // Copies are compared as bits: a facet normal taken over unaveraged is not normalized
            // again.
            EXPECT_TRUE(same_bits(at(model->normals, t.normal_index[k]), at(model->facet_normals, t.facet_index)));
        }
    }
    for (uint32_t n = 1; n <= 36; ++n) EXPECT_EQ(uses[n], 1) << n;
    // Vertex 1 comes first, its corners from the highest triangle down.
    const uint32_t triangles_at_1[6] = {9, 8, 5, 4, 1, 0};
    // All six triangles name vertex 1 at corner 0, so that corner is the one to read: triangle 9
    // gets normal 1, triangle 0 gets normal 6.
    for (uint32_t n = 0; n < 6; ++n) EXPECT_EQ(model->triangles[triangles_at_1[n]].normal_index[0], n + 1);
}

TEST(VertexNormals, EachFacetIsComparedWithTheReferenceOnly)
{
    // Vertex 1 is shared by triangle 0 (facet 80 deg from +z), triangle 1
    // (60 deg from +z, the other way) and triangle 2 (+z). The reference is
    // triangle 2's facet: both others lie within 90 deg of it, so all three
    // are averaged, although triangles 0 and 1 lie 140 deg apart.
    const double d = std::acos(-1.0) / 180;
    // With the origin and (1, 0, 0) as first corners, the facet normal is (1, 0, 0) x q(deg) = (0,
    // sin deg, cos deg), tilted by deg from +z towards +y.
    auto q = [&](double deg) { return meshes::V3{0, float(std::cos(deg * d)), float(-std::sin(deg * d))}; };
    // Vertices 2, 4 and 6 coincide but have their own numbers, so only vertex 1 is shared between
    // triangles.
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, q(80), {1, 0, 0}, q(-60), {1, 0, 0}, q(0)},
                              {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}});
    prepare(model.get(), 90);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(model->triangles[t].normal_index[0], 1u);
    // The sum of the three unit facets, about (0, 0.119, 1.674) before normalizing. Without
    // triangle 1 or triangle 0 the y part would be far larger, so a facet left out shows up.
    const double y = std::sin(80 * d) - std::sin(60 * d), z = std::cos(80 * d) + std::cos(60 * d) + 1;
    const double length = std::sqrt(y * y + z * z);
    expect_near3(at(model->normals, 1), 0, y / length, z / length);
    // One average at vertex 1, and one normal for each of the six vertices that have a single
    // triangle.
    EXPECT_EQ(model->normal_count, 7u);
}

TEST(VertexNormals, NaNReferenceAveragesNothing)
{
    // Triangle 1 is degenerate (collinear corners) and the highest triangle at
    // vertices 1 and 2, so its NaN facet is their reference.
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {{1, 2, 3}, {1, 2, 4}});
    prepare(model.get(), 90);
    // A comparison with NaN is false even for the reference itself, so each of the six corners
    // takes its own copy. At vertices 1 and 2 the degenerate triangle comes first, being the
    // higher one. Vertex 3 has only the sound triangle and vertex 4 only the degenerate one.
    ASSERT_EQ(model->normal_count, 6u);
    const MoxTriangle& good = model->triangles[0];
    const MoxTriangle& bad = model->triangles[1];
    EXPECT_EQ(bad.normal_index[0], 1u);
    EXPECT_EQ(good.normal_index[0], 2u);
    EXPECT_EQ(bad.normal_index[1], 3u);
    EXPECT_EQ(good.normal_index[1], 4u);
    EXPECT_EQ(good.normal_index[2], 5u);
    EXPECT_EQ(bad.normal_index[2], 6u);
    for (uint32_t n : {1u, 3u, 6u}) EXPECT_TRUE(std::isnan(at(model->normals, n)[2])) << n;
    for (uint32_t n : {2u, 4u, 5u}) expect_near3(at(model->normals, n), 0, 0, 1);
}

TEST(VertexNormals, VertexWithoutTrianglesIsReportedOnce)
{
    const std::string message = "moxVertexNormals(): vertex w/o a triangle\n";
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{1, 2, 3}});
    // Called before the capture starts, so that the captured text comes from moxVertexNormals
    // alone.
    moxFaceNormals(model.get());
    testing::internal::CaptureStderr();
    moxVertexNormals(model.get(), 90);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    // Vertex 4 uses up no normal number.
    EXPECT_EQ(model->normal_count, 3u);

    auto bare = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    moxFaceNormals(bare.get());
    testing::internal::CaptureStderr();
    moxVertexNormals(bare.get(), 90);
    // Having no triangles is not a refusal once moxFaceNormals has run: each of the three vertices
    // is reported, and only slot 0 remains in normals.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message + message);
    EXPECT_EQ(bare->normal_count, 0u);
    EXPECT_EQ(bare->normals.size(), 3u);
}

TEST(VertexNormals, ReplaceNormalsReadFromTheFileAndRepeatExactly)
{
    auto model = meshes::cube();
    model->normal_count = 40;
    model->normals.assign(3 * 41, 7.0f);
    for (MoxTriangle& t : model->triangles)
        for (uint32_t& n : t.normal_index) n = 40;
    prepare(model.get(), 90);
    ASSERT_EQ(model->normal_count, 8u);
    ASSERT_EQ(model->normals.size(), 3u * 9);
    const MoxArray<float> once = model->normals;
    const MoxArray<MoxTriangle> indices = model->triangles;

    moxVertexNormals(model.get(), 90);
    EXPECT_EQ(model->normal_count, 8u);
    EXPECT_EQ(std::memcmp(model->normals.data(), once.data(), once.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(model->triangles.data(), indices.data(), indices.size() * sizeof(MoxTriangle)), 0);
}

TEST(VertexNormals, RefusedWithoutFacetNormals)
{
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    model->normal_count = 1;
    model->normals = {0, 0, 0, 0, 1, 0};
    for (uint32_t& n : model->triangles[0].normal_index) n = 1;
    testing::internal::CaptureStderr();
    moxVertexNormals(model.get(), 90);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("moxVertexNormals()", 0), 0u) << err;
    EXPECT_EQ(count_lines(err, "\n"), 1) << err;
    EXPECT_EQ(model->normal_count, 1u);
    EXPECT_EQ(model->normals, (MoxArray<float>{0, 0, 0, 0, 1, 0}));
    for (uint32_t n : model->triangles[0].normal_index) EXPECT_EQ(n, 1u);
}

TEST(VertexNormals, EveryCornerGetsAValidNormalNumber)
{
    // Triangles that name one vertex at two or three corners, beside a sound
    // one; and corners whose vertex number lies outside the model, which
    // point at the empty slot 0.
    auto model = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 1, 2}, {3, 3, 3}, {2, 1, 1}});
    prepare(model.get(), 90);
    for (const MoxTriangle& t : model->triangles)
        for (uint32_t n : t.normal_index) {
            EXPECT_GE(n, 1u);
            EXPECT_LE(n, model->normal_count);
        }
    // Slot 0 is counted on top of the numbered normals.
    EXPECT_EQ(model->normals.size(), 3 * (size_t{model->normal_count} + 1));

    // The model has vertices 1 to 3, so 0 and 9 name none. Those corners get 0, while corner 1 of
    // the same triangle, naming vertex 2, is still numbered.
    auto broken = meshes::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {0, 2, 9}});
    prepare(broken.get(), 90);
    EXPECT_EQ(broken->triangles[1].normal_index[0], 0u);
    EXPECT_EQ(broken->triangles[1].normal_index[2], 0u);
    EXPECT_GE(broken->triangles[1].normal_index[1], 1u);
    EXPECT_LE(broken->triangles[1].normal_index[1], broken->normal_count);
}

// The operation as a literal reading of its description: linked lists with
// new entries at the front, a scratch array of 3T + 1 slots, each entry
// addressing the first corner that names its vertex, then compaction.
constexpr uint32_t unset = 0xffffffffu;

// Expects facet normals to be present and every vertex number to be at most vertex_count, because
// head is indexed without a check. Corners that no entry addresses keep the value they had, which
// the comparing test relies on.
void reference_vertex_normals(MoxModel* m, float angle)
{
    struct Entry {
        uint32_t triangle;
        bool averaged;
        Entry* next;
    };
    // Computed in double and rounded to float once. The float value of pi lies slightly above pi,
    // so 90 degrees gives a tiny negative threshold, which a dot product of exactly 0 passes.
    const float c = static_cast<float>(std::cos(double{angle} * double{3.1415927f} * 0.005555555555555556));
    // Room for the worst case: a vertex never takes more numbers than it has entries, so 3T
    // numbers and slot 0 suffice.
    std::vector<float> scratch(3 * (3 * size_t{m->triangle_count} + 1));
    std::vector<Entry*> head(m->vertex_count + 1, nullptr);
    std::vector<Entry> pool;
    // The lists point into the pool, so it must never reallocate while it is filled; one entry per
    // corner is exactly this size.
    pool.reserve(3 * size_t{m->triangle_count});
    for (uint32_t t = 0; t < m->triangle_count; ++t)
        for (int k = 0; k < 3; ++k) {
            uint32_t v = m->triangles[t].vertex_index[k];
            // Entering at the front puts the highest triangle first, which makes its facet the
            // reference of the vertex.
            pool.push_back({t, false, head[v]});
            head[v] = &pool.back();
        }
    auto facet = [&](uint32_t t) { return at(m->facet_normals, m->triangles[t].facet_index); };
    uint32_t next = 1;
    for (uint32_t i = 1; i <= m->vertex_count; ++i) {
        if (!head[i]) continue;
        const float* r = facet(head[i]->triangle);
        float s[3] = {0, 0, 0};
        bool any = false;
        for (Entry* e = head[i]; e; e = e->next) {
            const float* f = facet(e->triangle);
            // Strictly greater, so a dot product equal to the threshold, or a NaN, leaves the
            // entry unaveraged. The flag is kept for the numbering pass below.
            e->averaged = moxDot3(f, r) > c;
            if (e->averaged) {
                any = true;
                // Each step adds in double and rounds to float, so the sum depends on list order;
                // another order could change the last bits.
                for (int a = 0; a < 3; ++a) s[a] = static_cast<float>(double{s[a]} + f[a]);
            }
        }
        uint32_t average = 0;
        if (any) {
            moxNormalize3(s);
            std::memcpy(&scratch[3 * size_t{next}], s, sizeof s);
            // The average is numbered before any copy of this vertex, wherever the averaged
            // entries stand in the list.
            average = next++;
        }
        for (Entry* e = head[i]; e; e = e->next) {
            MoxTriangle& t = m->triangles[e->triangle];
            // The search ends because the entry exists only if its triangle names vertex i. A
            // triangle {c, c, c} has three entries that all find corner 0: unaveraged, each takes
            // a number and the last one stays, while corners 1 and 2 are never written.
            int k = 0;
            while (t.vertex_index[k] != i) ++k;
            if (e->averaged) {
                t.normal_index[k] = average;
            } else {
                std::memcpy(&scratch[3 * size_t{next}], facet(e->triangle), 3 * sizeof(float));
                t.normal_index[k] = next++;
            }
        }
    }
    m->normal_count = next - 1;
    m->normals.assign(scratch.begin(), scratch.begin() + 3 * (size_t{m->normal_count} + 1));
}

// A rough grid surface with shared vertices, some unused vertices, some
// degenerate triangles and some that repeat a vertex.
std::unique_ptr<MoxModel> random_mesh(unsigned seed, int side)
{
    // All randomness comes from the seed, so two calls with equal arguments build the same mesh.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-0.7f, 0.7f);
    std::uniform_int_distribution<int> roll(0, 19);
    auto model = meshes::make({});
    // Vertices are numbered row by row from 1, matching the order in which the loops below insert
    // them: with side 12, x = 3 and y = 2 give 28.
    auto vertex = [&](int x, int y) { return static_cast<uint32_t>(y * side + x + 1); };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            model->vertices.insert(model->vertices.end(), {float(x), float(y), height(random)});
    model->vertex_count = static_cast<uint32_t>(side * side);
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const uint32_t a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1), d = vertex(x, y + 1);
            const int r = roll(random);
            if (r == 0) continue;  // a hole: may leave vertices unused
            std::vector<meshes::Tri> tris = {{a, b, c}, {a, c, d}};
            // Repeated corners have a zero cross product and so a NaN facet, which becomes the
            // reference wherever it is the highest triangle at a vertex.
            if (r == 1) tris.push_back({a, a, c});
            if (r == 2) tris.push_back({c, c, c});
            if (r == 3) tris.push_back({d, b, a});  // facing the other way
            for (const meshes::Tri& t : tris) {
                MoxTriangle triangle{};
                triangle.vertex_index[0] = t.a;
                triangle.vertex_index[1] = t.b;
                triangle.vertex_index[2] = t.c;
                model->triangles.push_back(triangle);
            }
        }
    model->triangle_count = static_cast<uint32_t>(model->triangles.size());
    return model;
}

TEST(VertexNormals, MatchTheLinkedListFormulationBitForBit)
{
    // Grids of 12 x 12 vertices, and one of 70 x 70, whose vertices the
    // corner lists take in more than one block.
    for (auto [seed, side] : {std::pair{1u, 12}, {2u, 12}, {3u, 12}, {4u, 70}}) {
        for (float angle : {0.0f, 30.0f, mox_crease_angle, 135.0f, 180.0f}) {
            // Facets as moxFaceNormals numbers them, and renumbered out of order.
            for (bool renumbered : {false, true}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " angle " << angle << " renumbered "
                                                << renumbered);
                auto mine = random_mesh(seed, side);
                auto theirs = random_mesh(seed, side);
                moxFaceNormals(mine.get());
                moxFaceNormals(theirs.get());
                if (renumbered)
                    for (auto* m : {mine.get(), theirs.get()})
                        for (uint32_t t = 0; t < m->triangle_count; ++t)
                            m->triangles[t].facet_index = (t * 7 + 3) % m->triangle_count + 1;
                for (MoxTriangle& t : theirs->triangles)
                    for (uint32_t& n : t.normal_index) n = unset;
                testing::internal::CaptureStderr();
                moxVertexNormals(mine.get(), angle);
                testing::internal::GetCapturedStderr();
                reference_vertex_normals(theirs.get(), angle);

                ASSERT_EQ(mine->normal_count, theirs->normal_count);
                ASSERT_EQ(mine->normals.size(), theirs->normals.size());
                EXPECT_EQ(std::memcmp(mine->normals.data() + 3, theirs->normals.data() + 3,
                                      3 * sizeof(float) * mine->normal_count),
                          0);
                for (uint32_t t = 0; t < mine->triangle_count; ++t)
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t n = mine->triangles[t].normal_index[k];
                        const uint32_t expected = theirs->triangles[t].normal_index[k];
                        if (expected != unset)
                            ASSERT_EQ(n, expected) << "triangle " << t << " corner " << k;
                        else  // a repeated vertex's later corner, which the list leaves unnumbered
                            ASSERT_TRUE(n >= 1 && n <= mine->normal_count);
                    }
            }
        }
    }
}

}  // namespace
