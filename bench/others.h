// Other OBJ readers a user could pick instead, built in when their Debian
// packages are installed. Each read returns the triangle count it produced,
// or -1 when the reader is not built in or failed.
#pragma once

bool have_tinyobj();
bool have_assimp();
long tinyobj_read(const char* path);   // tinyobj::LoadObj, triangulating, material directory of the file
long assimp_read(const char* path);    // Assimp::Importer::ReadFile with aiProcess_Triangulate only
