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
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
status=0

# Includes.
[ "$table" -eq 1 ] || for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS=: read -r file line text; do
        used=${text#*\"}
        used=${used%%/*}
        r=$(rank "$used")
        if [ "$r" -gt "$own" ]; then
            echo "$file:$line: layer $layer includes $used, a layer above it"
            status=1
        fi
    done < <(grep -Hn '^#include "' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done

# The calls NAME(...) of a CMake file, one a line with their arguments
# (comments dropped, lines joined, blanks folded).
cmake_calls() {
    sed 's/#.*//' "$1" | tr '\n' ' ' | grep -oE "$2\([^)]*\)" | sed -E "s/^$2\(//; s/\)$//; s/[[:space:]]+/ /g; s/^ //" || true
}

# Which folder (layer, web or tools) defines each library.
declare -A folder_of
for folder in "${layers[@]}" "${below[@]}"; do
    while IFS= read -r file; do
        while read -r library _; do
            [[ $library == orbilux_* ]] && folder_of[$library]=$folder
        done < <(cmake_calls "$file" add_library)
    done < <(find "$folder" -name CMakeLists.txt)
done

# Links: a layer's libraries link their own layer's and those below; a
# library below the layers links none of theirs.
[ "$table" -eq 1 ] || for folder in "${layers[@]}" "${below[@]}"; do
    own=$(rank "$folder")
    while IFS= read -r file; do
        while read -r target libraries; do
            [ -n "${folder_of[$target]-}" ] || continue  # an executable beside the program
            for library in $libraries; do
                [[ $library == orbilux_* ]] || continue
                if [ -z "${folder_of[$library]-}" ]; then
                    echo "$file: $target links $library, which no folder of the program defines"
                    status=1
                    continue
                fi
                used=${folder_of[$library]}
                r=$(rank "$used")
                if [ "$own" -lt 0 ] && [ "$r" -ge 0 ]; then
                    echo "$file: $target, below the layers, links $library of layer $used"
                    status=1
                elif [ "$r" -gt "$own" ]; then
                    echo "$file: $target of layer $folder links $library of layer $used, a layer above it"
                    status=1
                fi
            done
        done < <(cmake_calls "$file" target_link_libraries)
    done < <(find "$folder" -name CMakeLists.txt)
done

# The layer table of docs/development.md: every library of a layer, in its row.
if [ "$table" -eq 1 ]; then
    for library in "${!folder_of[@]}"; do
        layer=${folder_of[$library]}
        [ "$(rank "$layer")" -ge 0 ] || continue
        if ! grep -E "^\| [0-9]+ \| \`$layer/\` \|" docs/development.md | grep -q "\`$library\`"; then
            echo "docs/development.md: the layer table's row of $layer/ lacks $library"
            status=1
        fi
    done
fi
exit $status
