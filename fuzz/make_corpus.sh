#!/usr/bin/env bash
# Rewrites the seed corpora fuzz/corpus/obj and fuzz/corpus/mtl from the
# project's own files: every OBJ and MTL test fixture, and small cuts of the
# sample models in data/ (their first bytes as they stand, cut off anywhere,
# and a consistent cut: the first faces with the elements they use). In OBJ seeds the material library is renamed to lib.mtl, the
# library that fuzz_obj puts beside its input.
set -euo pipefail
cd "$(dirname "$0")/.."
obj_dir=fuzz/corpus/obj
mtl_dir=fuzz/corpus/mtl
rm -rf "$obj_dir" "$mtl_dir"
mkdir -p "$obj_dir" "$mtl_dir"

seed_name() {  # path -> file name in the corpus: the path with / as -
    echo "${1//\//-}"
}

while IFS= read -r -d '' file; do
    sed 's/^\(\xEF\xBB\xBF\)\{0,1\}mtllib .*/\1mtllib lib.mtl/' "$file" >"$obj_dir/$(seed_name "${file#tests/fixtures/}")"
done < <(find tests/fixtures -name '*.obj' -type f -print0 | sort -z)
while IFS= read -r -d '' file; do
    cp "$file" "$mtl_dir/$(seed_name "${file#tests/fixtures/}")"
done < <(find tests/fixtures -name '*.mtl' -type f -print0 | sort -z)

for file in data/*.obj; do
    [ -e "$file" ] || continue
    name=$(basename "$file" .obj)
    head -c 1500 "$file" | sed 's/^\(\xEF\xBB\xBF\)\{0,1\}mtllib .*/\1mtllib lib.mtl/' >"$obj_dir/data-$name-head.obj"
    # The first twelve faces with the elements they use, renumbered from 1,
    # and the group and material statements among them.
    awk -v faces=12 '
        FNR == NR {
            if ($1 == "v") ++v; else if ($1 == "vt") ++vt; else if ($1 == "vn") ++vn
            else if ($1 == "f" && taken < faces) {
                ++taken; face[FNR] = 1; last = FNR
                for (i = 2; i <= NF; ++i) {
                    n = split($i, part, "/")
                    need_v[part[1]] = 1
                    if (n >= 2 && part[2] != "") need_vt[part[2]] = 1
                    if (n >= 3 && part[3] != "") need_vn[part[3]] = 1
                }
            }
            next
        }
        FNR > last { exit }
        $1 == "v" { if (++v2 in need_v) { new_v[v2] = ++nv; print }; next }
        $1 == "vt" { if (++vt2 in need_vt) { new_vt[vt2] = ++nvt; print }; next }
        $1 == "vn" { if (++vn2 in need_vn) { new_vn[vn2] = ++nvn; print }; next }
        $1 == "f" {
            if (!(FNR in face)) next
            line = "f"
            for (i = 2; i <= NF; ++i) {
                n = split($i, part, "/")
                corner = new_v[part[1]]
                if (n >= 2) corner = corner "/" (part[2] == "" ? "" : new_vt[part[2]])
                if (n >= 3) corner = corner "/" new_vn[part[3]]
                line = line " " corner
            }
            print line; next
        }
        $1 == "mtllib" { print "mtllib lib.mtl"; next }
        { print }
    ' "$file" "$file" >"$obj_dir/data-$name-cut.obj"
done
for file in data/*.mtl; do
    [ -e "$file" ] || continue
    head -c 1200 "$file" >"$mtl_dir/data-$(basename "$file")"
done
echo "$(ls "$obj_dir" | wc -l) OBJ seeds, $(ls "$mtl_dir" | wc -l) MTL seeds"
