# shellcheck shell=bash
# freeglut's source, as Debian ships it: the Windows zip builds freeglut from
# it, the browser build takes its bitmap fonts from it. Sourced.

# freeglut_source DIR WHO: Debian's freeglut source package of this system's
# own release, unpacked under DIR once (apt-get source, through a private
# apt configuration whose deb-src lines are made from the configured
# sources; the machine's own are not touched). Prints the source folder;
# WHO names the script in its messages. The logs stay beside DIR.
freeglut_source() {
    local dir="$1" who="$2" apt_dir="$1.apt" log="$1.log"
    local found
    found="$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' 2>/dev/null | head -n 1)"
    if [ -n "$found" ]; then
        echo "$found"
        return
    fi
    echo "$who: getting freeglut's source with apt-get source (once)" >&2
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # deb-src versions of the configured sources, one-line and deb822 alike.
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file"
    done >"$apt_dir/sources.list"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/${file##*/}"
    done
    local apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list"
               -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
               -o "APT::Sandbox::User=$(id -un)")
    # A source without deb-src indexes fails its part of the update only.
    "${apt[@]}" update >"$log" 2>&1 || true
    rm -rf "$dir.part"
    mkdir -p "$dir.part"
    if ! (cd "$dir.part" && "${apt[@]}" source freeglut) >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$who: failed: apt-get source freeglut (log: $log)" >&2
        return 1
    fi
    mv "$dir.part" "$dir"
    find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' | head -n 1
}
