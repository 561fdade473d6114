#!/usr/bin/env bash
# Checks Orbilux on fresh minimal Debian releases, as a student would meet it:
# for each release (default: bullseye bookworm trixie) it unpacks a fresh
# root made by `debootstrap --variant=minbase`, clones the committed HEAD of
# this checkout into it as a normal user with sudo, and runs the README's two
# commands there as that user:
#   ./scripts/run.sh  must open the window on an Xvfb of this machine; the
#                     screenshot (LOGS/RELEASE-run.png) must match
#                     docs/screenshot.png;
#   ./scripts/test.sh must pass every stage.
# The releases run in parallel, each pinned to CPUS processors of its own, each
# with its own log (LOGS/RELEASE.log). The closing lines give per release the
# verdict and the versions of freeglut, GCC, CMake, Mesa, GoogleTest and
# Clang. Needs root (debootstrap, chroot, mounts) on a Debian host. Not part
# of CI: it takes many minutes per release.
#
# Usage: sudo scripts/check-platforms.sh [--roots DIR] [--cpus N] [--mirror URL] [--under-load] [RELEASE...]
#   --roots DIR   where the release tarballs (one per release, made once),
#                 the roots and the logs are kept (default /var/tmp/orbilux-platforms)
#   --cpus N      processors per release (default: all of them shared out)
#   --mirror URL  the Debian archive (default: the one this machine's apt
#                 sources name, with the security archive beside it)
#   --under-load  runs tests/under-load.sh (the end-to-end tests on a loaded
#                 machine) in place of ./scripts/test.sh
set -uo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

roots=/var/tmp/orbilux-platforms
cpus=""
mirror=""
tests=./scripts/test.sh
closing_mark='^all stages: '
releases=()
while [ $# -gt 0 ]; do
    case "$1" in
        --roots) roots="$2"; shift 2 ;;
        --cpus) cpus="$2"; shift 2 ;;
        --mirror) mirror="$2"; shift 2 ;;
        --under-load) tests=tests/under-load.sh closing_mark='^under load '; shift ;;
        -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "check-platforms: unknown option $1" >&2; exit 2 ;;
        *) releases+=("$1"); shift ;;
    esac
done
[ ${#releases[@]} -gt 0 ] || releases=(bullseye bookworm trixie)

# The archives of this machine's apt sources, one-line and deb822 files alike.
apt_source_uris() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }'
}
[ -n "$mirror" ] || mirror="$(apt_source_uris | grep -m1 -E '/debian/?$')"
security="$(apt_source_uris | grep -m1 -E '/debian-security/?$')"
[ -n "$security" ] || security="${mirror%/}-security"
if [ -z "$mirror" ]; then
    echo "check-platforms: this machine's apt sources name no Debian archive: give one with --mirror URL" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "check-platforms: needs root (debootstrap, chroot and mounts): run it with sudo" >&2
    exit 2
fi
processors="$(nproc)"
[ -n "$cpus" ] || cpus=$((processors / ${#releases[@]}))
[ "$cpus" -ge 1 ] || cpus=1

# The student: a normal user with sudo, with a uid no user of this machine has.
user=student
uid=61234

cd "$repo" || exit 2
. scripts/packages.sh
. scripts/private-x.sh
install_missing_packages debootstrap xvfb x11-utils imagemagick git || exit 2
mkdir -p "$roots"
roots="$(realpath "$roots")"
logs="$roots/logs"
mkdir -p "$logs"
head_commit="$(git rev-parse HEAD)" || exit 2
git show HEAD:docs/screenshot.png >"$logs/reference.png" || exit 2

# Mount points at or below $1, from /proc/mounts.
mounts_under() {
    awk -v d="$1" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/mounts
}

# Unmounts everything at or below $1, deepest first; true when nothing is left.
unmount_under() {
    local m
    for m in $(mounts_under "$1" | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
    [ -z "$(mounts_under "$1")" ]
}

# Removes a root, never while anything is mounted under it (that would delete
# the host's /dev or X sockets through the mount).
remove_root() {
    [ -e "$1" ] || return 0
    if ! unmount_under "$1"; then
        echo "still mounted under $1, not removing it:"
        mounts_under "$1"
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# Kills the processes running inside root $1 (all of them started here).
kill_root_processes() {
    local p found
    for _ in $(seq 50); do
        found=0
        for p in /proc/[0-9]*; do
            if [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ]; then
                kill -KILL "${p#/proc/}" 2>/dev/null
                found=1
            fi
        done
        [ "$found" -eq 0 ] && return 0
        sleep 0.2
    done
}

# The upstream part of a Debian package version (no epoch, no revision).
upstream() {
    local v="${1#*:}"
    echo "${v%%-*}"
}

check_release() {
    local release="$1" cpu_list="$2"
    local root="$roots/$release" tarball="$roots/$release.tar.gz"
    local result="$logs/$release.result" log="$logs/$release.log"
    local program_pid=""
    exec >"$log" 2>&1
    echo "$release: FAIL (did not finish, see $log)" >"$result"
    trap 'exit 130' INT TERM
    trap '[ -n "$program_pid" ] && kill -TERM -- "-$program_pid" 2>/dev/null
          kill_root_processes "$root"
          private_x_stop
          unmount_under "$root" || { echo "cannot unmount under $root:"; mounts_under "$root"; }' EXIT
    step() { echo "== $(date -u +%H:%M:%S) $*"; }
    fail() {
        echo "FAIL: $*"
        echo "$release: FAIL ($*; see $log)" >"$result"
        exit 1
    }

    if [ ! -s "$tarball" ]; then
        step "bootstrap $release from $mirror"
        local boot="$roots/$release.boot"
        remove_root "$boot" || fail "cannot remove $boot"
        debootstrap --variant=minbase --include=sudo,git,ca-certificates "$release" "$boot" "$mirror" ||
            fail "debootstrap failed"
        unmount_under "$boot" || fail "debootstrap left mounts under $boot"
        tar --numeric-owner -C "$boot" -czf "$tarball.part" . && mv "$tarball.part" "$tarball" ||
            fail "cannot write $tarball"
        remove_root "$boot"
    fi

    step "fresh root $root from $tarball"
    remove_root "$root" || fail "cannot remove the old root"
    mkdir -p "$root" && tar --numeric-owner -C "$root" -xpzf "$tarball" || fail "cannot unpack $tarball"
    cp --remove-destination -L /etc/resolv.conf "$root/etc/resolv.conf"
    cp --remove-destination /etc/hosts "$root/etc/hosts"
    cp --remove-destination /etc/hostname "$root/etc/hostname" 2>/dev/null
    # The release as installed: with its updates and security updates.
    printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s %s-security main\n' \
        "$mirror" "$release" "$mirror" "$release" "$security" "$release" >"$root/etc/apt/sources.list"
    # Packages do not start services inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    chroot "$root" groupadd -g "$uid" "$user" && chroot "$root" useradd -m -u "$uid" -g "$uid" -s /bin/bash "$user" ||
        fail "cannot add the user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"

    mount -t proc proc "$root/proc" || fail "cannot mount proc"
    mount -t sysfs sysfs "$root/sys" || fail "cannot mount sysfs"
    # Slave at once: unmounting the root's /dev must never unmount the host's
    # /dev/pts or /dev/shm.
    mount --rbind /dev "$root/dev" || fail "cannot bind /dev"
    mount --make-rslave "$root/dev" || fail "cannot make the root's /dev a slave"

    # Runs a command line as the user in the root, on its own processors, with
    # the environment of a login and the assignments after the command line.
    as_user=(taskset -c "$cpu_list" chroot --userspec="$uid:$uid" "$root" /usr/bin/env -i
             HOME="/home/$user" USER="$user" LOGNAME="$user" SHELL=/bin/bash LANG=C.UTF-8
             PATH=/usr/local/bin:/usr/bin:/bin)

    step "clone $head_commit"
    git -C "$repo" bundle create "$root/tmp/orbilux.bundle" HEAD || fail "cannot bundle HEAD"
    chmod 644 "$root/tmp/orbilux.bundle"
    "${as_user[@]}" /bin/bash -c 'cd && git -c advice.detachedHead=false clone -q /tmp/orbilux.bundle orbilux' ||
        fail "cannot clone"

    step "./scripts/run.sh on an Xvfb of the host"
    private_x_start || fail "Xvfb did not start"
    local display="$DISPLAY" i
    mkdir -p "$root/tmp/.X11-unix" && chmod 1777 "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || fail "cannot bind the X socket folder"
    # A session of its own, so that the program and everything run.sh started
    # end together.
    setsid "${as_user[@]}" DISPLAY="$display" /bin/bash -c 'cd ~/orbilux && exec ./scripts/run.sh' &
    program_pid=$!
    # Installing and building take minutes; the window is there once the
    # program has created it.
    local shown=0
    for i in $(seq 1800); do
        kill -0 "$program_pid" 2>/dev/null || break
        if xwininfo -display "$display" -root -children 2>/dev/null | grep -q '"Orbilux"'; then
            shown=1
            break
        fi
        sleep 1
    done
    [ "$shown" -eq 1 ] || fail "run.sh did not open the window"
    # The picture as it stands once it stays still, compared with the README's.
    local shot="$logs/$release-run.png" previous="$roots/$release-previous.png" still=0 differ=""
    for i in $(seq 60); do
        sleep 0.5
        import -display "$display" -window root -crop 587x587+50+50 +repage "$shot" || continue
        if [ -s "$previous" ] && [ "$(compare -metric AE "$previous" "$shot" null: 2>&1)" = "0" ]; then
            still=1
            break
        fi
        cp "$shot" "$previous"
    done
    rm -f "$previous"
    [ "$still" -eq 1 ] || fail "the window's picture never stayed still"
    differ="$(compare -metric AE "$logs/reference.png" "$shot" null: 2>&1)"
    echo "screenshot $shot: $differ pixels differ from docs/screenshot.png"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
    kill -TERM -- "-$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=""
    umount "$root/tmp/.X11-unix"
    private_x_stop
    # At most one pixel in two hundred may differ: the 3D views round a few
    # pixels differently with another compiler.
    [[ $differ =~ ^[0-9]+$ ]] && [ "$differ" -le $((587 * 587 / 200)) ] ||
        fail "the window does not look like docs/screenshot.png ($differ pixels differ, see $shot)"

    step "$tests"
    "${as_user[@]}" /bin/bash -c "cd ~/orbilux && $tests" &
    wait $!
    local test_status=$?
    local closing stage
    closing="$(grep -a "$closing_mark" "$log" | tail -n1)"
    # The stage test.sh was in last, by its heading (up to a colon or comma).
    stage="$(grep -a '^== [a-z]' "$log" | tail -n1)"
    stage="${stage#== }"
    stage="${stage%%[:,]*}"

    step "versions"
    local glut_package versions
    glut_package="$(chroot "$root" dpkg -S /usr/include/GL/freeglut.h | cut -d: -f1)"
    version() { upstream "$(chroot "$root" dpkg-query -W -f='${Version}' "$1" 2>/dev/null)"; }
    versions="freeglut $(version "$glut_package"), GCC $(chroot "$root" gcc -dumpfullversion)"
    versions+=", CMake $(chroot "$root" cmake --version | sed -n '1s/cmake version //p')"
    versions+=", Mesa $(version libgl1-mesa-dri), GoogleTest $(version libgtest-dev)"
    versions+=", Clang $(chroot "$root" clang --version 2>/dev/null | sed -n '1s/.*version \([0-9.]*\).*/\1/p')"
    [ "$test_status" -eq 0 ] && [ -n "$closing" ] ||
        fail "${tests##*/} ended with status $test_status in stage \"$stage\"; ${closing:+$closing; }$versions"
    echo "$release (Debian $(cat "$root/etc/debian_version")): PASS; run.sh: window shown," \
        "$differ pixels off docs/screenshot.png; ${tests##*/}: $closing; $versions" >"$result"
    cat "$result"
}

echo "checking $head_commit on ${releases[*]}, $cpus processors each; logs in $logs"
pids=()
index=0
for release in "${releases[@]}"; do
    first=$(((index * cpus) % processors))
    last=$((first + cpus - 1))
    [ "$last" -lt "$processors" ] || last=$((processors - 1))
    check_release "$release" "$first-$last" &
    pids+=($!)
    echo "$release: running on processors $first-$last, log $logs/$release.log"
    index=$((index + 1))
done
trap 'kill -TERM "${pids[@]}" 2>/dev/null' INT TERM
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
echo "== $head_commit"
for release in "${releases[@]}"; do
    cat "$logs/$release.result"
done
exit "$failed"
