#!/usr/bin/env bash
# Fails when a source file of the program includes a header of a layer above
# its own. The layers, lowest first; each folder is one layer.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
layers=(platform model text args scene views windows command app)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}
status=0
for layer in "${layers[@]}"; do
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
exit $status
