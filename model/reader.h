// Internals of the readers shared with their tests.
//
// An OBJ file is read from its bytes in memory (model/file.h) in chunks of
// whole lines, each counted and then filled on its own, side by side on
// several threads for a large file; a small file is one chunk. A chunk
// starts only at a line that no statement of the lines before can run on
// into, so that every chunk reads its bytes as reading the whole file does.
// Merging the counts in file order gives every chunk its first slot in each
// array, its place in each group's triangle list, and the group and material
// current where it starts.
#pragma once

#include "model/mox.h"

#include <cstdint>
#include <string>
#include <vector>

// Files smaller than this are read as one chunk: a second thread would
// cost more in waking and merging than it saves.
constexpr uint64_t mox_parallel_read_bytes = uint64_t{4} << 20;

// Chunks chosen from the file's size hold at least this many bytes, for
// the same reason.
constexpr uint64_t mox_least_chunk_bytes = uint64_t{1} << 20;

// Whether a chunk may start at p, in the text that starts at begin. It may
// when no statement read from the bytes before can run on into it: p starts
// a line whose first byte is a letter that no number begins with (no
// integer or float scan reads on into it) or '#'; the line before is not
// blank, is not joined to this one by a backslash, and does not end with a
// run of bytes holding an 'f' (so no face can be waiting for its first
// corner, which is read as a token across line ends).
bool mox_may_start_chunk(const char* begin, const char* p);

// Where the chunks of the text [begin, end) start, the first at begin: one
// chunk for a small text or one thread, else chunks of about the size the
// tunables give (model/parallel.h).
std::vector<const char*> mox_chunk_starts(const char* begin, const char* end);

// The directory part of path up to its last separator (mox_path_separators,
// model/file.h), or "": where a material library is looked for.
std::string moxPathPrefix(const char* path);

// Adds a group named name at the head of the list without looking it up.
MoxGroup* mox_add_group(MoxModel* model, const char* name);

// Reads the material library file_name (already composed with the model's
// directory): from the file system, or, with open_library, from the
// caller's memory. Prints its line and throws MoxFailure when it cannot.
std::vector<MoxMaterial> mox_read_library(const std::string& file_name, const MoxLibraryOpener* open_library);
