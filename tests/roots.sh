# shellcheck shell=bash
# Fresh minimal Debian roots for the tests that use the program as a user
# does: each is made with debootstrap once, kept as a tarball in
# ORBILUX_ROOT_CACHE (/var/cache/orbilux-test by default), and unpacked anew
# for every run. Sourced by tests/package/install_test.sh and
# tests/wine/wine_test.sh, which set as_root ("" as root, else "sudo")
# and work (their scratch folder).

root_cache="${ORBILUX_ROOT_CACHE:-/var/cache/orbilux-test}"
root=""
mounted=()

# make_root_tarball TARBALL RELEASE INCLUDES [COMMAND...]: unless TARBALL is
# there, makes a minimal root of RELEASE with the packages INCLUDES (a comma
# list), runs COMMAND in it (what debootstrap cannot do), and keeps it as
# TARBALL. False when it cannot be made.
make_root_tarball() {
    local tarball="$1" release="$2" includes="$3"
    shift 3
    [ -s "$tarball" ] && return 0
    echo "-- making a minimal $release root (once; kept in $tarball)"
    local fresh="$work/debootstrap"
    $as_root mkdir -p "$(dirname "$tarball")" || return 1
    $as_root debootstrap --variant=minbase --include="$includes" "$release" "$fresh" \
        >"$work/debootstrap.log" 2>&1 || {
        tail -n 20 "$work/debootstrap.log"
        return 1
    }
    if [ $# -gt 0 ]; then
        $as_root cp /etc/resolv.conf "$fresh/etc/resolv.conf"
        $as_root mount -t proc proc "$fresh/proc" || return 1
        $as_root chroot "$fresh" "$@" >"$work/root-setup.log" 2>&1
        local status=$?
        # Never go on to delete it while anything is mounted under it.
        $as_root umount "$fresh/proc" || return 1
        if [ $status -ne 0 ]; then
            tail -n 20 "$work/root-setup.log"
            return 1
        fi
    fi
    $as_root tar -C "$fresh" -cf "$tarball.part" . && $as_root mv "$tarball.part" "$tarball" &&
        $as_root rm -rf "$fresh"
}

# fresh_root TARBALL: a fresh copy of the root as $work/root (in $root),
# with the kernel's file systems and the X server's socket folder mounted
# into it. False when it cannot be made.
fresh_root() {
    local tarball="$1"
    root="$work/root"
    $as_root mkdir "$root" && $as_root tar -C "$root" -xf "$tarball" || return 1
    $as_root mount -t proc proc "$root/proc" && mounted+=("$root/proc") || return 1
    $as_root mount -t sysfs sysfs "$root/sys" && mounted+=("$root/sys") || return 1
    $as_root mount --rbind /dev "$root/dev" && mounted+=("$root/dev") || return 1
    $as_root mount --make-rslave "$root/dev" || return 1
    $as_root mkdir -p /tmp/.X11-unix "$root/tmp/.X11-unix" || return 1
    $as_root mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted+=("$root/tmp/.X11-unix") || return 1
    $as_root cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# bind_into_root DIR: the folder DIR at the same path inside the root.
bind_into_root() {
    $as_root mkdir -p "$root$1" && $as_root mount --bind "$1" "$root$1" && mounted+=("$root$1")
}

unmount_root() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        $as_root umount -R "${mounted[$i]}" 2>/dev/null || $as_root umount -l "${mounted[$i]}" || true
    done
    mounted=()
}

# Unmounts the root and removes the scratch folder, the root in it, unless
# something is still mounted under the root: then both stay.
remove_work() {
    unmount_root
    if [ -n "$root" ] && grep -q " $root/" /proc/mounts; then
        echo "$root still has mounts, left in place" >&2
        return
    fi
    $as_root rm -rf "$work"
}
