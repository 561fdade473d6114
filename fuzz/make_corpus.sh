#!/usr/bin/env bash
# Rewrites the seed corpora fuzz/corpus/obj and fuzz/corpus/mtl from the
# project's own files: every OBJ and MTL test fixture, and small cuts of the
# sample models in data/ (their first lines as they stand, cut off anywhere,
# and a consistent cut: the first vertices with the faces that use only
# them). In OBJ seeds the material library is renamed to lib.mtl, the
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
    sed 's/^mtllib .*/mtllib lib.mtl/' "$file" >"$obj_dir/$(seed_name "${file#tests/fixtures/}")"
done < <(find tests/fixtures -name '*.obj' -type f -print0 | sort -z)
while IFS= read -r -d '' file; do
    cp "$file" "$mtl_dir/$(seed_name "${file#tests/fixtures/}")"
done < <(find tests/fixtures -name '*.mtl' -type f -print0 | sort -z)

for file in data/*.obj; do
    [ -e "$file" ] || continue
    name=$(basename "$file" .obj)
    head -c 1500 "$file" | sed 's/^mtllib .*/mtllib lib.mtl/' >"$obj_dir/data-$name-head.obj"
    awk -v keep=24 '
        /^v / { if (++v > keep) next }
        /^vn / { if (++vn > keep) next }
        /^vt / { if (++vt > keep) next }
        /^f / {
            if (faces >= 16) next
            for (i = 2; i <= NF; ++i) {
                split($i, part, "/")
                if (part[1] + 0 > keep || part[2] + 0 > keep || part[3] + 0 > keep) next
            }
            ++faces
        }
        /^mtllib / { print "mtllib lib.mtl"; next }
        { print }
    ' "$file" | head -c 4000 >"$obj_dir/data-$name-cut.obj"
done
for file in data/*.mtl; do
    [ -e "$file" ] || continue
    head -c 1200 "$file" >"$mtl_dir/data-$(basename "$file")"
done
echo "$(ls "$obj_dir" | wc -l) OBJ seeds, $(ls "$mtl_dir" | wc -l) MTL seeds"
