// orbilux_digest [--threads N] [--generate DIR] [--seeds DIR] FILE...: for each
// file, reads it and prepares it as the program does, in a child process
// limited to N processors (the library uses one thread per processor it may
// run on), and prints one line:
//
//   status <exit status> out <hash> err <hash> read <hash> prepared <hash> <path>
//
// The hashes cover the bytes the child wrote on each stream and every field
// of the model after reading and after preparing (0 when there is none).
// A file ending in .mtl is read as the library of the fuzz target's fixed
// model, and every other file as an OBJ file beside the fuzz target's fixed
// library: both are copied into folders of their own under the --seeds
// folder first. --generate DIR writes the bench's generated tori into DIR
// and prints their paths, one a line.
//
// Uses only the library's public functions, so it builds against an earlier
// revision's library too: bench/digests.sh compares the two over the
// fixtures, fuzz seeds, sample models and generated files.
#include "bench/gen.h"
#include "bench/prepare.h"
#include "bench/processors.h"
#include "fuzz/fixed_files.h"
#include "model/mox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// FNV-1a over bytes, 64 bits.
struct Hash {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    void add(const std::string& text)
    {
        add_count(text.size());
        add(text.data(), text.size());
    }
    void add_count(uint64_t n) { add(&n, sizeof n); }
    // Any array with size() and data(): the model's arrays are std::vector
    // in some revisions and MoxArray in others.
    template <class Array>
    void add_array(const Array& array)
    {
        add_count(array.size());
        add(array.data(), array.size() * sizeof(*array.data()));
    }
};

uint64_t model_hash(const MoxModel& model)
{
    Hash h;
    h.add(model.path);
    h.add(model.material_library);
    const uint32_t counts[] = {model.vertex_count,   model.normal_count,   model.texcoord_count,
                               model.facet_normal_count, model.triangle_count, model.material_count,
                               model.group_count};
    h.add(counts, sizeof counts);
    h.add_array(model.vertices);
    h.add_array(model.normals);
    h.add_array(model.texcoords);
    h.add_array(model.facet_normals);
    h.add_array(model.triangles);
    h.add_count(model.materials.size());
    for (const MoxMaterial& m : model.materials) {
        h.add(m.name);
        h.add(m.diffuse, sizeof m.diffuse);
        h.add(m.ambient, sizeof m.ambient);
        h.add(m.specular, sizeof m.specular);
        h.add(&m.shininess, sizeof m.shininess);
    }
    for (const MoxGroup* g = model.groups.get(); g; g = g->next.get()) {
        h.add(g->name);
        h.add(&g->triangle_count, sizeof g->triangle_count);
        h.add(&g->material_index, sizeof g->material_index);
        h.add_array(g->triangle_list);
    }
    return h.value;
}

uint64_t file_hash(FILE* file)
{
    Hash h;
    std::rewind(file);
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
        h.add(block, n);
    return h.value;
}

// In the child: read and prepare, write the two model hashes to fd (0 for
// what it did not reach), exit as the program would.
[[noreturn]] void child(const char* path, int fd)
{
    uint64_t hashes[2] = {0, 0};
    int status = 0;
    try {
        std::unique_ptr<MoxModel> model = moxReadOBJ(path);
        hashes[0] = model_hash(*model);
        bench_prepare(model.get());
        hashes[1] = model_hash(*model);
    } catch (const MoxFailure& failure) {
        status = failure.status;
    } catch (const std::bad_alloc&) {
        status = 98;
    }
    if (write(fd, hashes, sizeof hashes) != sizeof hashes)
        _exit(99);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_all(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The path to read for file: an OBJ file as it is, or, under seeds, a copy
// beside the fixed library, or an MTL file as the fixed model's library.
std::string prepared_input(const std::string& file, const std::string& seeds, int index)
{
    if (seeds.empty())
        return file;
    const std::string dir = seeds + "/" + std::to_string(index);
    std::string command = "mkdir -p '" + dir + "'";
    if (std::system(command.c_str()) != 0)
        return file;
    const bool library = file.size() > 4 && file.compare(file.size() - 4, 4, ".mtl") == 0;
    write_all(dir + "/lib.mtl", library ? read_all(file) : fuzz::fixed_library);
    write_all(dir + "/model.obj", library ? fuzz::fixed_model : read_all(file));
    return dir + "/model.obj";
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threads = 0;
    std::string seeds;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "--threads") == 0) {
            threads = static_cast<unsigned>(std::atoi(argv[first + 1]));
        } else if (std::strcmp(argv[first], "--seeds") == 0) {
            seeds = argv[first + 1];
        } else if (std::strcmp(argv[first], "--generate") == 0) {
            const struct {
                const char* file;
                TorusShape shape;
            } tori[] = {{"torus_1m_full.obj", {1000, 500, 8, true}},
                        {"torus_1m_quads.obj", {1000, 500, 4, false}},
                        {"torus_5k_full.obj", {50, 50, 8, true}},
                        {"torus_100k_full.obj", {250, 200, 8, true}}};
            for (const auto& torus : tori) {
                const std::string path = std::string(argv[first + 1]) + "/" + torus.file;
                if (!ensure_torus_obj(path, torus.shape))
                    return 1;
                std::printf("%s\n", path.c_str());
            }
            return 0;
        } else {
            break;
        }
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: orbilux_digest [--threads N] [--generate DIR] [--seeds DIR] FILE...\n");
        return 2;
    }
    for (int f = first; f < argc; ++f) {
        const std::string input = prepared_input(argv[f], seeds, f);
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        int pipe_fds[2];
        if (!out || !err || pipe(pipe_fds) != 0) {
            std::perror("orbilux_digest");
            return 1;
        }
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_fds[0]);
            dup2(fileno(out), 1);
            dup2(fileno(err), 2);
            limit_processors(threads);  // 0: all of them
            child(input.c_str(), pipe_fds[1]);
        }
        close(pipe_fds[1]);
        // Zeros stand for what the child did not reach.
        uint64_t hashes[2] = {0, 0};
        if (read(pipe_fds[0], hashes, sizeof hashes) != sizeof hashes)
            hashes[0] = hashes[1] = 0;
        close(pipe_fds[0]);
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
        const uint64_t read_hash = hashes[0], prepared_hash = hashes[1];
        std::printf("status %d out %016llx err %016llx read %016llx prepared %016llx %s\n", status,
                    static_cast<unsigned long long>(file_hash(out)), static_cast<unsigned long long>(file_hash(err)),
                    static_cast<unsigned long long>(read_hash), static_cast<unsigned long long>(prepared_hash),
                    argv[f]);
        std::fclose(out);
        std::fclose(err);
    }
    return 0;
}
