#!/usr/bin/env bash
# all_built.sh LIST: LIST holds one "NAME PATH" line per unit program; fails
# with one line naming every program whose PATH does not exist.
set -u
missing=""
count=0
while read -r name path; do
    count=$((count + 1))
    [ -e "$path" ] || missing="${missing:+$missing, }$name"
done <"$1"
if [ -n "$missing" ]; then
    echo "unit programs not built: $missing (build them, or the target that runs them)"
    exit 1
fi
echo "all $count unit programs built"
