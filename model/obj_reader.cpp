// The OBJ reader's driver: where the chunks start, the counting pass over
// every chunk, merging the counts in file order, sizing the arrays, the
// filling pass over every chunk, and the two tries (model/obj_chunk.h).
#include "model/file.h"
#include "model/large_arrays.h"
#include "model/messages.h"
#include "model/obj_chunk.h"
#include "model/parallel.h"
#include "model/reader.h"
#include "model/scan.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// --- Merging and sizing ----------------------------------------------------

// The reader's index from group name to group: always the same answer as
// moxLookupGroup, in constant time. Points into the model's list.
using GroupIndex = std::unordered_map<std::string, MoxGroup*>;

MoxGroup* ensure_group(MoxModel* model, GroupIndex* index, const std::string& name)
{
    auto found = index->find(name);
    if (found != index->end())
        return found->second;
    MoxGroup* group = mox_add_group(model, name.c_str());
    index->emplace(name, group);
    return group;
}

// In file order: the groups as they first appear, the libraries as they
// are named, each chunk's first slots; then room for the group lists.
void merge_counts(MoxModel* model, std::vector<Chunk>* chunks)
{
    GroupIndex index;
    MoxGroup* current = ensure_group(model, &index, "default");
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    for (Chunk& chunk : *chunks) {
        if (chunk.has_library) {
            model->material_library = chunk.library;
            model->materials = std::move(chunk.materials);
            model->material_count = uint32_t(model->materials.size());
        }
        chunk.groups[0].group = current;
        for (size_t g = 1; g < chunk.groups.size(); ++g)
            chunk.groups[g].group = ensure_group(model, &index, chunk.groups[g].name);
        for (ChunkGroup& group : chunk.groups) {
            group.start = group.group->triangle_count;
            group.group->triangle_count += group.count;
        }
        current = chunk.groups[chunk.counted_end.group].group;
        chunk.first_vertex = uint32_t(vertices + 1);
        chunk.first_normal = uint32_t(normals + 1);
        chunk.first_texcoord = uint32_t(texcoords + 1);
        chunk.first_triangle = uint32_t(triangles);
        vertices += chunk.vertices;
        normals += chunk.normals;
        texcoords += chunk.texcoords;
        triangles += chunk.triangles;
    }
    model->vertex_count = uint32_t(vertices);
    model->normal_count = uint32_t(normals);
    model->texcoord_count = uint32_t(texcoords);
    model->triangle_count = uint32_t(triangles);
    for (MoxGroup* g = model->groups.get(); g; g = g->next.get())
        mox_size_unwritten(g->triangle_list, g->triangle_count);
}

// Gives the model's arrays their counted sizes, unwritten: the filling pass
// writes every slot but slot 0, whose zeros are written here.
void size_arrays(MoxModel* model)
{
    const size_t vertices = (size_t(model->vertex_count) + 1) * 3;
    const size_t normals = model->normal_count > 0 ? (size_t(model->normal_count) + 1) * 3 : 0;
    const size_t texcoords = model->texcoord_count > 0 ? (size_t(model->texcoord_count) + 1) * 2 : 0;
    mox_size_unwritten(model->vertices, vertices);
    mox_size_unwritten(model->normals, normals);
    mox_size_unwritten(model->texcoords, texcoords);
    mox_size_unwritten(model->triangles, model->triangle_count);
    for (MoxArray<float>* array : {&model->vertices, &model->normals, &model->texcoords})
        std::fill_n(array->data(), std::min<size_t>(array->size(), 3), 0.0f);
}

// The index usemtl gives name without printing: 0 for a name the library lacks.
uint32_t material_of(const MaterialIndex& by_name, const std::string& name)
{
    auto found = by_name.find(name);
    return found != by_name.end() ? found->second : 0;
}

// Fills every chunk, each in a task of its own.
void fill_chunks(const ObjText& text, MoxModel* model, std::vector<Chunk>* chunks)
{
    MaterialIndex material_by_name;
    for (uint32_t i = 0; i < model->material_count; ++i)
        material_by_name.emplace(model->materials[i].name, i);  // keeps the first of duplicates
    uint32_t material = 0;
    for (Chunk& chunk : *chunks) {
        chunk.material = material;
        if (chunk.counted_end.has_material)
            material = material_of(material_by_name, chunk.counted_end.material);
    }
    for (Chunk& chunk : *chunks)
        for (ChunkGroup& group : chunk.groups)
            group.list = group.group->triangle_list.data();
    mox_parallel_for(chunks->size(), [&](size_t c) {
        Chunk* chunk = &(*chunks)[c];
        moxFillPass(text, model, chunk, c + 1 == chunks->size(), &material_by_name);
        if (text.mapped)
            mox_release_pages(chunk->begin, size_t(chunk->end - chunk->begin));
    });
    for (const Chunk& chunk : *chunks)
        for (const ChunkGroup& group : chunk.groups)
            if (group.material_set)
                group.group->material_index = group.material;
}

// Warns of the first vertex with a coordinate the fit leaves out.
void warn_of_unfitted(const ObjText& text, const std::vector<Chunk>& chunks)
{
    for (const Chunk& chunk : chunks)
        if (chunk.unfitted) {
            mox_message(stdout,
                       "moxFillPass() warning: vertex coordinate not finite or too large in \"%s\" line %u; "
                       "such vertices are left out of the fit.\n",
                       text.path, mox_line_at(text.begin, chunk.unfitted));
            return;
        }
}


// Reads the text in one try: in chunks (one when the try is exact), both
// passes over every chunk. nullptr when the first try does not stand.
std::unique_ptr<MoxModel> read_chunks(const ObjText& text)
{
    const char* first = mox_skip_byte_order_mark(text.begin, text.end);
    const std::vector<const char*> starts =
        text.attempt->exact ? std::vector<const char*>(1, first) : mox_chunk_starts(first, text.end);
    std::vector<Chunk> chunks(starts.size());
    for (size_t c = 0; c < starts.size(); ++c) {
        chunks[c].begin = starts[c];
        chunks[c].end = c + 1 < starts.size() ? starts[c + 1] : text.end;
    }
    auto model = std::make_unique<MoxModel>();
    model->path = text.path;
    mox_parallel_for(chunks.size(), [&](size_t c) { moxFirstPass(text, &chunks[c]); });
    merge_counts(model.get(), &chunks);
    size_arrays(model.get());
    try {
        fill_chunks(text, model.get(), &chunks);
    } catch (const CountsDisagree&) {
        return nullptr;
    } catch (const MoxFailure&) {
        if (text.attempt->exact)
            throw;
        return nullptr;
    }
    warn_of_unfitted(text, chunks);
    return model;
}

std::unique_ptr<MoxModel> read_obj(const char* path, const MoxFileBytes& bytes,
                                   const MoxLibraryOpener* open_library)
{
    try {
        ObjText text{bytes.data, bytes.data + bytes.size, path, open_library, nullptr, bytes.mapping != nullptr};
        {
            ObjTry first(false);
            text.attempt = &first;
            if (std::unique_ptr<MoxModel> model = read_chunks(text))
                return model;
            first.drop();
        }
        ObjTry exact(true);
        text.attempt = &exact;
        return read_chunks(text);
    } catch (const std::bad_alloc&) {
        mox_message(stderr, "moxReadOBJ() failed: out of memory reading \"%s\".\n", path);
        throw MoxFailure{1};
    }
}

}  // namespace

bool mox_may_start_chunk(const char* begin, const char* p)
{
    const char c = *p;
    if (p - begin < 2 || p[-1] != '\n' || !((c >= 'a' && c <= 'z' && c != 'i' && c != 'n') || c == '#'))
        return false;
    const char* q = p - 1;  // the line before ends at q[-1]
    if (q[-1] == '\r')
        --q;
    if (q > begin && q[-1] == '\\')
        return false;  // joined to this line
    while (q > begin && (q[-1] == ' ' || q[-1] == '\t'))
        --q;
    if (q == begin || q[-1] == '\n')
        return false;  // blank
    for (; q > begin && q[-1] != ' ' && q[-1] != '\t' && q[-1] != '\n'; --q)
        if (q[-1] == 'f')
            return false;
    return true;
}

std::vector<const char*> mox_chunk_starts(const char* begin, const char* end)
{
    std::vector<const char*> starts(1, begin);
    const uint64_t size = uint64_t(end - begin);
    uint64_t chunk_bytes = moxTunables.chunk_bytes;
    if (chunk_bytes == 0) {
        const unsigned threads = moxThreadCount();
        if (size < mox_parallel_read_bytes || threads == 1)
            return starts;
        // Chunks are taken as threads come free, so that a thread held up
        // by other work on the machine delays half a share.
        constexpr uint64_t chunks_per_thread = 2;
        chunk_bytes = std::max<uint64_t>(size / (chunks_per_thread * threads), mox_least_chunk_bytes);
    }
    const char* p = begin;
    while (uint64_t(end - p) > chunk_bytes) {
        p += chunk_bytes;
        // The next line start from there where a chunk may start.
        if (p[-1] != '\n') {
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            p = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        while (p < end && !mox_may_start_chunk(begin, p)) {
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            p = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        if (p >= end)
            break;
        starts.push_back(p);
    }
    return starts;
}

std::unique_ptr<MoxModel> moxReadOBJ(const char* path)
{
    MoxFileBytes bytes;
    switch (mox_read_file_bytes(path, &bytes)) {
    case MoxFileResult::cannot_open:
        mox_message(stderr, "moxReadOBJ() failed: can't open data file \"%s\".\n", path);
        throw MoxFailure{1};
    case MoxFileResult::cannot_read:
        mox_message(stderr, "moxReadOBJ() failed: can't read data file \"%s\".\n", path);
        throw MoxFailure{1};
    case MoxFileResult::ok:
        break;
    }
    return read_obj(path, bytes, nullptr);
}

std::unique_ptr<MoxModel> moxReadOBJText(const char* path, std::string_view text,
                                         const MoxLibraryOpener& open_library)
{
    MoxFileBytes bytes;
    mox_hold_text(text, &bytes);
    return read_obj(path, bytes, &open_library);
}
