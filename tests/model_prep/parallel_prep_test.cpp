// Preparation split over threads: fitting, facet normals and vertex normals
// of a model split into ranges on several threads must give, bit for bit,
// what one range in the calling thread gives, messages included; and
// whatever a task throws on another thread reaches the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/messages.h"
#include "model/mox.h"
#include "model/parallel.h"
#include "tests/model_prep/meshes.h"
#include "tests/support/support.h"

namespace {

// Threads and range size for one block of a test, restored afterwards.
struct Split {
    support::TunablesGuard guard;
    Split(unsigned threads, size_t range_elements)
    {
        moxTunables.threads = threads;
        moxTunables.range_elements = range_elements;
    }
};

struct Prepared {
    std::unique_ptr<MoxModel> model;
    float scale = 0;
    std::string err;
};

// Copies the parts of a model that preparation reads.
std::unique_ptr<MoxModel> copy_of(const MoxModel& m)
{
    auto copy = std::make_unique<MoxModel>();
    copy->vertex_count = m.vertex_count;
    copy->vertices = m.vertices;
    copy->triangle_count = m.triangle_count;
    copy->triangles = m.triangles;
    copy->normal_count = m.normal_count;
    copy->normals = m.normals;
    return copy;
}

Prepared prepare(const MoxModel& source, unsigned threads, size_t min_elements)
{
    Split split(threads, min_elements);
    Prepared p;
    p.model = copy_of(source);
    testing::internal::CaptureStderr();
    p.scale = moxFitUnitCube(p.model.get());
    moxFaceNormals(p.model.get());
    moxVertexNormals(p.model.get(), mox_crease_angle);
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

template <class T>
bool same_bits(const MoxArray<T>& a, const MoxArray<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// One range in the calling thread against ranges of one element on 2, 3 and 7 threads.
void expect_splits_change_nothing(const MoxModel& source)
{
    const Prepared one = prepare(source, 1, 32768);
    for (unsigned threads : {2u, 3u, 7u}) {
        SCOPED_TRACE(threads);
        const Prepared many = prepare(source, threads, 1);
        EXPECT_EQ(std::memcmp(&many.scale, &one.scale, sizeof(float)), 0);
        EXPECT_TRUE(same_bits(many.model->vertices, one.model->vertices));
        EXPECT_TRUE(same_bits(many.model->facet_normals, one.model->facet_normals));
        EXPECT_EQ(many.model->normal_count, one.model->normal_count);
        EXPECT_TRUE(same_bits(many.model->normals, one.model->normals));
        EXPECT_TRUE(same_bits(many.model->triangles, one.model->triangles));
        EXPECT_EQ(many.err, one.err);
    }
}

// A random mesh with the cases that order could change: coordinates of 0
// and -0, NaN, equal extremes, vertices without triangles, triangles that
// name one vertex twice, indices past the vertices, degenerate triangles.
std::unique_ptr<MoxModel> random_mesh(std::mt19937& random, uint32_t vertices, uint32_t triangles)
{
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -2.5f, 3.0f, 0.125f,
                            std::numeric_limits<float>::quiet_NaN(), 7.0f, -7.0f, 1e-3f};
    auto model = meshes::make({});
    model->vertex_count = vertices;
    model->vertices.assign(3 * (size_t{vertices} + 1), 0.0f);
    for (size_t i = 3; i < model->vertices.size(); ++i)
        model->vertices[i] = random() % 4 ? float(int(random() % 2001) - 1000) / 64.0f : values[random() % 12];
    for (uint32_t t = 0; t < triangles; ++t) {
        MoxTriangle triangle{};
        for (int k = 0; k < 3; ++k)
            triangle.vertex_index[k] = random() % 50 ? 1 + random() % vertices : uint32_t(random() % (vertices + 3));
        if (random() % 20 == 0)
            triangle.vertex_index[2] = triangle.vertex_index[0];
        model->triangles.push_back(triangle);
    }
    model->triangle_count = triangles;
    return model;
}

}  // namespace

TEST(ParallelPrepare, RangesOnThreadsGiveTheSameBits)
{
    std::mt19937 random(15);
    for (const auto& [vertices, triangles] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1, 0}, {3, 1}, {8, 12}, {40, 10}, {200, 400}, {1000, 3000}, {5000, 2000}}) {
        SCOPED_TRACE(std::to_string(vertices) + " vertices, " + std::to_string(triangles) + " triangles");
        expect_splits_change_nothing(*random_mesh(random, vertices, triangles));
    }
    expect_splits_change_nothing(*meshes::cube());
}

TEST(ParallelPrepare, SampleModelsGiveTheSameBits)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORBILUX_SOURCE_DIR) + "/data")) {
        if (entry.path().extension() != ".obj")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::unique_ptr<MoxModel> model = moxReadOBJ(entry.path().string().c_str());
        expect_splits_change_nothing(*model);
    }
}

// The box that fitting starts from: vertices with a NaN or an infinity are
// left out wherever they lie, and of 0 and -0 the first one met stays,
// whatever range each lies in.
TEST(ParallelPrepare, FittingBoxKeepsTheOrderOfOneScan)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<meshes::V3>> cases = {
        {{0, 0, 0}, {-1, -0.0f, 0}, {0, 0, -0.0f}, {1, 1, 1}},
        {{-0.0f, 1, 2}, {0, 1, 2}, {-0.0f, 3, 4}, {0, -3, -4}},
        {{1, 1, 1}, {nan, 2, 2}, {5, nan, -5}, {-5, 0, nan}},
        {{nan, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}},
        {{std::numeric_limits<float>::infinity(), 1, 1}, {nan, 2, 2}, {3, -3e38f, 3}, {4, 4, 4}, {-1, 0, 1}},
    };
    for (const auto& points : cases) {
        auto model = meshes::make({});
        model->vertex_count = uint32_t(points.size());
        for (const meshes::V3& p : points) model->vertices.insert(model->vertices.end(), {p.x, p.y, p.z});
        expect_splits_change_nothing(*model);
    }
}

TEST(ParallelPrepare, SmallModelsStayInOneRange)
{
    EXPECT_EQ(mox_range_count(0), 1u);
    EXPECT_EQ(mox_range_count(moxTunables.range_elements - 1), 1u);
    {
        Split split(4, 32768);
        EXPECT_EQ(mox_range_count(32768 * 2), 2u);
        EXPECT_EQ(mox_range_count(32768 * 100), 16u);
    }
    Split one_thread(1, 1);
    EXPECT_EQ(mox_range_count(32768 * 100), 1u);
}

#ifdef __linux__
// The threads of this process now.
size_t process_threads()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return size_t(std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks)));
}

// A model of fewer vertices and triangles than one range is prepared in the
// calling thread, however many of vertex normals' blocks its vertices fill:
// no helper is started for it.
TEST(ParallelPrepare, SmallModelsStartNoThread)
{
    Split split(4, 32768);
    std::mt19937 random(3);
    const std::unique_ptr<MoxModel> model = random_mesh(random, 20000, 30000);
    const size_t before = process_threads();
    testing::internal::CaptureStderr();
    moxPrepareModel(model.get());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(process_threads(), before);

    // A file of one chunk whose arrays take between 2 and 4 MB is read in
    // the calling thread too.
    std::string text;
    for (int v = 0; v < 30000; ++v)
        text += "v " + std::to_string(v % 97) + " " + std::to_string(v % 89) + " " + std::to_string(v % 83) + "\n";
    for (int t = 0; t < 55000; ++t)
        text += "f " + std::to_string(t % 29998 + 1) + " " + std::to_string(t % 29998 + 2) + " " +
                std::to_string(t % 29998 + 3) + "\n";
    const std::unique_ptr<MoxModel> read =
        moxReadOBJText("one-chunk.obj", text, [](const std::string&, std::string*) { return false; });
    EXPECT_GT(read->triangles.size() * sizeof(MoxTriangle), size_t{2} << 20);
    EXPECT_EQ(process_threads(), before);
}
#endif

// A task that throws on a thread of its own: the caller gets the exception
// of the lowest index that threw, once every task below it has run; tasks
// after it may not be started, as one thread would not reach them.
TEST(ParallelPrepare, ExceptionsOfTasksReachTheCaller)
{
    Split split(4, 1);
    std::vector<int> ran(16, 0);
    std::set<std::thread::id> threads;
    std::mutex lock;
    try {
        mox_parallel_for(ran.size(), [&](size_t i) {
            {
                std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
            }
            ran[i] = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (i == 11)
                throw std::bad_alloc();
            if (i == 5)
                throw MoxFailure{1};
        });
        FAIL() << "nothing was thrown";
    } catch (const MoxFailure& failure) {
        EXPECT_EQ(failure.status, 1);
    }
    EXPECT_EQ(std::vector<int>(ran.begin(), ran.begin() + 6), std::vector<int>(6, 1));
    EXPECT_GT(threads.size(), 1u);
    moxTunables.range_elements = 25;
    EXPECT_THROW(mox_parallel_ranges(100, [](size_t r, size_t, size_t) {
                     if (r == 3) throw std::bad_alloc();
                 }),
                 std::bad_alloc);
}

// What tasks say comes out as one thread would say it: in task order, up to
// and with the lowest task that threw, on the streams they chose.
TEST(ParallelPrepare, MessagesOfTasksComeOutInTaskOrder)
{
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        Split split(threads, 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            mox_parallel_for(40, [](size_t i) {
                // Later tasks finish first.
                std::this_thread::sleep_for(std::chrono::microseconds(40 * (40 - i)));
                mox_message(i % 2 ? stderr : stdout, "task %zu\n", i);
                if (i == 30)
                    throw MoxFailure{1};
                mox_message(stdout, "after %zu\n", i);
            });
        } catch (const MoxFailure&) {
        }
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::string expected_out, expected_err;
        for (size_t i = 0; i <= 30; ++i) {
            (i % 2 ? expected_err : expected_out) += "task " + std::to_string(i) + "\n";
            if (i < 30)
                expected_out += "after " + std::to_string(i) + "\n";
        }
        EXPECT_EQ(out, expected_out);
        EXPECT_EQ(err, expected_err);
    }
}

// Once the pool has many helpers, a step on fewer threads takes no more
// than it asks for, and always the same helpers: the first ones.
TEST(ParallelPrepare, FewerThreadsThanHelpersTakeTheFirstHelpers)
{
    std::mutex lock;
    auto threads_of = [&](unsigned threads) {
        Split split(threads, 1);
        std::set<std::thread::id> seen;
        mox_parallel_for(24, [&](size_t) {
            {
                std::lock_guard<std::mutex> hold(lock);
                seen.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        return seen;
    };
    threads_of(8);  // the pool now has seven helpers
    std::set<std::thread::id> helpers;
    for (int step = 0; step < 6; ++step) {
        std::set<std::thread::id> seen = threads_of(2);
        EXPECT_LE(seen.size(), 2u);
        seen.erase(std::this_thread::get_id());
        helpers.insert(seen.begin(), seen.end());
    }
    EXPECT_LE(helpers.size(), 1u);
}
