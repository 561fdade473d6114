// The fixed files beside each fuzz target's input: the material library
// that OBJ inputs may name as "lib.mtl", and the OBJ file whose library the
// MTL inputs are. The digest check reads the seeds with the same files.
#pragma once

namespace fuzz {

constexpr const char* fixed_library =
    "newmtl red\nKd 1 0 0\nKa 0.1 0 0\nNs 100\n"
    "newmtl green\nKd 0 1 0\nKs 0.5 0.5 0.5\n"
    "newmtl blue\nKd 0 0 1\nd 0.5\nillum 2\n";

constexpr const char* fixed_model =
    "usemtl red\n"
    "mtllib lib.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "g a\nf 1 2 3\n"
    "usemtl default\ng b\nf 1 3 4\n"
    "usemtl blue\nf 1 2 4\n"
    "g a\nusemtl green\nf 2 3 4\n";

}  // namespace fuzz
