// One chunk of an OBJ file, counted and then filled, internal to the model
// library: what obj_chunk.cpp (the two passes over a chunk) and
// obj_reader.cpp (chunk starts, merging, the two tries) share.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/messages.h"
#include "model/mox.h"

// One try at reading the file. The first try is not exact: it counts the
// plain face lines (model/face_grammar.h) by their runs and the runs of
// vertex lines by their line feeds, and reads a large file in chunks side
// by side; it holds the messages of its filling pass until it is known to
// stand. Its filling pass may find that its counts do not hold (corners that
// change shape along a plain line, a statement hidden after a vertex's
// numbers in a chunk of many) or meet a fatal line: the file is then read
// again, exactly, as one chunk with every face counted corner by corner,
// and that try decides. So every file reads as one chunk read from start
// to end would read it.
struct ObjTry {
    const bool exact;
    MoxMessageQueue held;             // the first try's messages, said once it stands
    MoxMessageQueue* before = nullptr;

    explicit ObjTry(bool exact_try) : exact(exact_try)
    {
        if (!exact)
            before = mox_queue_messages(&held);
    }
    // Says what the try held, unless it was dropped: after it stands, and
    // when it is given up for want of memory (what was said before is said).
    ~ObjTry()
    {
        if (!exact) {
            mox_queue_messages(before);
            mox_print_messages(&held);
        }
    }
    ObjTry(const ObjTry&) = delete;
    ObjTry& operator=(const ObjTry&) = delete;

    // The try does not stand: what it held goes unsaid.
    void drop() { held.lines.clear(); }

    // A pass found the chunk otherwise than its counts: in the first try
    // the counts do not hold (CountsDisagree); in the exact try it is the
    // file's fault, said at line `line` of path.
    [[noreturn]] void disagree(const char* path, uint32_t line) const;
};

// Thrown when the first try's counts do not hold.
struct CountsDisagree {};

// The file being read: its bytes and its path.
struct ObjText {
    const char* begin;  // where lines are counted from
    const char* end;
    const char* path;
    const MoxLibraryOpener* open_library;  // nullptr: libraries come from the file system
    const ObjTry* attempt;
    bool mapped;  // the bytes are a file's mapping: each chunk lets its pages go once filled
};

// A group as one chunk meets it. Entry 0 is the group current where the
// chunk starts; the others follow in order of their first g statement.
struct ChunkGroup {
    std::string name;
    MoxGroup* group = nullptr;  // set when the counts are merged
    uint32_t count = 0;         // triangles counted into it in this chunk
    uint32_t start = 0;         // where this chunk's triangles go in its triangle_list
    uint32_t* list = nullptr;   // that list's storage
    uint32_t filled = 0;        // triangles filled into it
    uint32_t material = 0;      // the last material the chunk gave it, when material_set
    bool material_set = false;
};

// Where a pass leaves the state that the next chunk starts from.
struct ChunkEnd {
    uint32_t group = 0;         // entry of Chunk::groups
    bool has_material = false;  // a usemtl statement was met
    std::string material;       // the name of the last one
    bool operator==(const ChunkEnd& other) const
    {
        return group == other.group && has_material == other.has_material && material == other.material;
    }
};

struct Chunk {
    const char* begin = nullptr;  // a line start
    const char* end = nullptr;
    // Counting pass.
    uint64_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    std::vector<ChunkGroup> groups;
    std::unordered_map<std::string, uint32_t> group_by_name;  // g names to entries of groups
    ChunkEnd counted_end;
    bool has_library = false;           // an mtllib statement was met: its library, read
    std::string library;
    std::vector<MoxMaterial> materials;
    // From merging the counts: the first slot of each array, and the material current at the start.
    uint32_t first_vertex = 1, first_normal = 1, first_texcoord = 1, first_triangle = 0;
    uint32_t material = 0;
    // Filling pass.
    ChunkEnd filled_end;
    const char* unfitted = nullptr;  // the first vertex statement with a coordinate the fit leaves out
};

// Material names to their lowest index, so that usemtl finds what
// moxFindMaterial would in constant time.
using MaterialIndex = std::unordered_map<std::string, uint32_t>;

// Counts one chunk. A material library is read where it is named; the
// counts merged in file order keep the last one read.
void moxFirstPass(const ObjText& text, Chunk* chunk);

// Fills one chunk from the slots and state that merging the counts gave it,
// into the model's arrays (sized, not yet written: every slot the chunk
// counted is written once).
void moxFillPass(const ObjText& text, MoxModel* model, Chunk* chunk, bool last_chunk,
                 const MaterialIndex* material_by_name);
