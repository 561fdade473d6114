#!/usr/bin/env bash
# Fails when a layer of the program uses one above its own: a source file
# that includes a header of a higher layer's folder, or a library that links
# (target_link_libraries) a higher layer's library. The layers, lowest first;
# each folder is one layer, and may hold several libraries. The libraries of
# web/ (the browser's GL, GLU and GLUT) and tools/ (the sample models'
# generator) stand below every layer: they may link no layer's library.
#
#   check_layers.sh [ROOT]          the includes and the links
#   check_layers.sh --table [ROOT]  instead: docs/development.md's layer
#                                   table names every library of every layer
set -euo pipefail
table=0
if [ "${1-}" = --table ]; then
    table=1
    shift
fi
cd "${1:-$(dirname "$0")/../..}"
layers=(platform model text args scene views windows command app)
below=(web tools)
# Each layer's place, lowest 0; anything else is below them all (-1).
declare -A ranks
for i in "${!layers[@]}"; do
    ranks[${layers[$i]}]=$i
done
rank_of() { rank=${ranks[$1]--1}; }
status=0

# Includes.
[ "$table" -eq 1 ] || for layer in "${layers[@]}"; do
    own=${ranks[$layer]}
    while IFS=: read -r file line text; do
        used=${text#*\"}
        used=${used%%/*}
        rank_of "$used"
        if [ "$rank" -gt "$own" ]; then
            echo "$file:$line: layer $layer includes $used, a layer above it"
            status=1
        fi
    done < <(grep -Hn '^#include "' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done

# The add_library and target_link_libraries calls of the CMake files of
# the layers, web/ and tools/, one a line: FOLDER FILE CALL ARGUMENTS
# (comments dropped, lines joined, blanks folded).
cmake_calls() {
    local folder file
    for folder in "${layers[@]}" "${below[@]}"; do
        while IFS= read -r file; do
            sed 's/#.*//' "$file" | tr '\n' ' ' | grep -oE '(add_library|target_link_libraries)\([^)]*\)' |
                sed -E "s/\(/ /; s/\)$//; s/[[:space:]]+/ /g; s|^|$folder $file |" || true
        done < <(find "$folder" -name CMakeLists.txt)
    done
}
mapfile -t calls < <(cmake_calls)

# Which folder (layer, web or tools) defines each library.
declare -A folder_of
for call in "${calls[@]}"; do
    read -r folder file name library _ <<<"$call"
    [ "$name" = add_library ] && [[ $library == orbilux_* ]] && folder_of[$library]=$folder
done

# Links: a layer's libraries link their own layer's and those below; a
# library below the layers links none of theirs.
[ "$table" -eq 1 ] || for call in "${calls[@]}"; do
    read -r folder file name target libraries <<<"$call"
    # Executables beside the program (tools/' programs) may link any layer.
    [ "$name" = target_link_libraries ] && [ -n "${folder_of[$target]-}" ] || continue
    rank_of "$folder"
    own=$rank
    for library in $libraries; do
        [[ $library == orbilux_* ]] || continue
        if [ -z "${folder_of[$library]-}" ]; then
            echo "$file: $target links $library, which no folder of the program defines"
            status=1
            continue
        fi
        used=${folder_of[$library]}
        rank_of "$used"
        if [ "$own" -lt 0 ] && [ "$rank" -ge 0 ]; then
            echo "$file: $target, below the layers, links $library of layer $used"
            status=1
        elif [ "$rank" -gt "$own" ]; then
            echo "$file: $target of layer $folder links $library of layer $used, a layer above it"
            status=1
        fi
    done
done

# The layer table of docs/development.md: every library of a layer, in its row.
if [ "$table" -eq 1 ]; then
    for library in "${!folder_of[@]}"; do
        layer=${folder_of[$library]}
        rank_of "$layer"
        [ "$rank" -ge 0 ] || continue
        if ! grep -E "^\| [0-9]+ \| \`$layer/\` \|" docs/development.md | grep -q "\`$library\`"; then
            echo "docs/development.md: the layer table's row of $layer/ lacks $library"
            status=1
        fi
    done
fi
exit $status
