// Other OBJ readers a user could pick instead: tinyobjloader and assimp,
// built in when their Debian packages are installed, and fast_obj and
// rapidobj, built in from their single headers when configure is given the
// folder that holds them (-DORBILUX_BENCH_PEERS=DIR). Each read returns the
// triangle count it produced, or -1 when the reader is not built in or
// failed. A reader that keeps faces as it read them is given the triangles
// of each face's fan, as moxReadOBJ would make of it.
#pragma once

bool have_tinyobj();
bool have_assimp();
bool have_fast_obj();
bool have_rapidobj();
long tinyobj_read(const char* path);   // tinyobj::LoadObj, triangulating, material directory of the file
long assimp_read(const char* path);    // Assimp::Importer::ReadFile with aiProcess_Triangulate only
long fast_obj_read_count(const char* path);  // fast_obj_read, then fast_obj_destroy; one thread, faces as read
long rapidobj_read(const char* path, bool triangulate);  // rapidobj::ParseFile, then Triangulate when asked

// The version of a single-header reader that was built in, or "".
const char* fast_obj_version();
const char* rapidobj_version();
// The threads rapidobj::ParseFile reads a file of that many bytes on: one
// for a small file, else one per hardware thread of the machine, whatever
// the process's affinity allows.
unsigned rapidobj_threads(long file_bytes);
