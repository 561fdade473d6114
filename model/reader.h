// Internals of the OBJ reader shared with its tests.
//
// A file is read in chunks of whole lines, each counted and then filled on
// its own, side by side on several threads for a large file. Merging the
// counts in file order gives every chunk its first slot in each array, its
// place in each group's triangle list, its first line number, and the group
// and material current where it starts. What a chunk would print is kept and
// printed in file order, up to the first fatal line, as reading the file
// from start to end prints it. A small file is one chunk, read in the
// calling thread.
#pragma once

#include "model/mox.h"
#include "model/scan.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

// Adds a group named name at the head of the list without looking it up.
MoxGroup* moxAddGroup(MoxModel* model, const char* name);

// Files smaller than this are read as one chunk.
constexpr uint64_t mox_parallel_read_bytes = uint64_t{4} << 20;
// Bytes per chunk, at least; 0 (the default) chooses from the file's size
// and the thread count. Tests set it to 1 to start a chunk at every line
// where one may start.
extern size_t moxReadChunkBytes;

// The reader's index from group name to group: always the same answer as
// moxLookupGroup, in constant time. Points into the model's list.
struct MoxGroupIndex {
    std::unordered_map<std::string, MoxGroup*> by_name;
};

// Something a chunk met that is printed, or acted on, in file order.
struct MoxChunkNote {
    enum Kind { library, missing_material, fatal };
    Kind kind;
    FILE* stream;      // fatal: where its line goes
    std::string text;  // library: its name; missing_material: the name; fatal: the whole line
};

// A group as one chunk meets it. Entry 0 of a chunk is the group current
// where the chunk starts; the others follow in order of their first g
// statement in the chunk.
struct MoxChunkGroup {
    std::string name;
    MoxGroup* group = nullptr;  // set when the counts are merged
    uint32_t count = 0;         // triangles counted into it in this chunk
    uint32_t start = 0;         // where this chunk's triangles go in its triangle_list
    uint32_t filled = 0;        // triangles filled into it
    uint32_t material = 0;      // the last material the chunk gave it, when material_set
    bool material_set = false;
};

// Where a chunk leaves the state that the next chunk starts from.
struct MoxChunkEnd {
    uint32_t group = 0;          // index into MoxChunk::groups
    bool has_material = false;   // a usemtl statement was met
    std::string material;        // the name of the last one
};

struct MoxChunk {
    uint64_t begin = 0;               // bytes [begin, end) of the file; begin is a line start
    uint64_t end = UINT64_MAX;        // the last chunk reads to the end of the file
    // Counting pass.
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    uint32_t lines = 0;               // line ends in the chunk
    std::vector<MoxChunkGroup> groups;
    std::unordered_map<std::string, uint32_t> group_by_name;  // g names to entries of groups
    MoxChunkEnd counted_end;
    // From merging the counts: the first slot of each array and where it starts.
    uint32_t first_vertex = 1, first_normal = 1, first_texcoord = 1, first_triangle = 0;
    uint32_t first_line = 1;
    uint32_t material = 0;
    // Filling pass.
    MoxChunkEnd filled_end;
    // Either pass: notes in file order; a fatal note is the last.
    std::vector<MoxChunkNote> notes;
    bool stopped = false;     // a fatal note ended the pass
    bool disagrees = false;   // the filling pass did not meet what the counting pass counted
    std::exception_ptr failure;  // anything else thrown inside the chunk
    // A lone chunk keeps its scanner's buffer from pass to pass.
    bool keeps_buffer = false;
    std::vector<char> buffer;
};

// The chunks to read an open file in: one for a small file.
std::vector<MoxChunk> moxPlanChunks(const MoxScanner* file);
// Counting pass over every chunk, then in file order: groups (added to
// index), material libraries, counts; sizes the group lists.
void moxFirstPass(MoxModel* model, const MoxScanner* file, MoxGroupIndex* index,
                  std::vector<MoxChunk>* chunks);
// Filling pass over every chunk into the arrays that the counts sized;
// never writes past them. False, with nothing printed, when a chunk's passes
// disagree: the file must then be read again as one chunk.
bool moxFillPass(MoxModel* model, const MoxScanner* file, std::vector<MoxChunk>* chunks);
