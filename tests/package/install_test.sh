#!/usr/bin/env bash
# The Debian package as a user meets it. Builds the package, installs it
# with apt-get into a fresh minimal Debian root of the host's release (made
# with debootstrap once and kept as a tarball in ORBILUX_ROOT_CACHE,
# /var/cache/orbilux-test by default), and there, as a normal user in their
# home folder: starts orbilux under Xvfb and compares both views, and a
# model chosen from the real menu, with this build tree's program
# (installed-check), also with ORBILUX_DIR naming a folder of their own;
# checks the launcher's failures; runs moxinfo on an installed model;
# renders both manual pages; opens the lessons (every link and picture of the
# guide, the worksheet and the answer key resolves) and checks the licence;
# checks the menu entry, its Lessons action and the metadata; then removes
# the package and checks that nothing of it stays. Last, the same program and
# lessons checks on a cmake --install into a prefix of its own.
#
# Making a root needs root (or sudo without a password), debootstrap and
# Debian's archive. Where that cannot be had, or with --prefix, the package
# is unpacked into a throwaway prefix instead and the same checks run on it
# from a throwaway home folder, the removal being the removal of that prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir="$PWD"
. scripts/packages.sh

mode=root
[ "${1-}" = --prefix ] && mode=prefix
as_root=""
if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then
        as_root="sudo"
    else
        mode=prefix
    fi
fi
if [ "$mode" = root ]; then
    . /etc/os-release
    if [ "${ID-}" != debian ] || [ -z "${VERSION_CODENAME-}" ]; then
        echo "install test: the host is not Debian, so the package goes into a prefix"
        mode=prefix
    fi
fi

# lessons_open DOC_DIR: the guide, the worksheet and the answer key are
# there, every picture and page they name is a file beside them (pictures in
# PNG), and every link to a heading finds it; names what does not resolve.
lessons_open() {
    local doc="$1" page target broken=0
    for page in lessons.html worksheet.html answer-key.html; do
        if [ ! -s "$doc/$page" ]; then
            echo "  $doc/$page is missing"
            broken=1
            continue
        fi
        while read -r target; do
            case "$target" in
                http://* | https://*) ;;
                '#'*) grep -q "id=\"${target#\#}\"" "$doc/$page" || { echo "  $page: no heading $target"; broken=1; } ;;
                *.png) [ "$(file -b --mime-type "$doc/$target" 2>/dev/null)" = image/png ] ||
                           { echo "  $page: the picture $target is no PNG beside it"; broken=1; } ;;
                *) [ -s "$doc/$target" ] || { echo "  $page: $target does not resolve"; broken=1; } ;;
            esac
        done < <(grep -oE '(href|src)="[^"]*"' "$doc/$page" | sed -E 's/^(href|src)="//; s/"$//')
    done
    [ "$(grep -c '<img ' "$doc/worksheet.html")" -eq 0 ] || { echo "  the worksheet shows pictures"; broken=1; }
    [ "$(grep -c '<img ' "$doc/answer-key.html")" -ge 11 ] || { echo "  the answer key lacks pictures"; broken=1; }
    return "$broken"
}

# lessons_action_opens DESKTOP ROOT DOC_DIR: the menu entry's Lessons action
# runs xdg-open on the guide in DOC_DIR, its path seen from the root ROOT
# ("" for this machine's own).
lessons_action_opens() {
    local line path
    line="$(sed -n '/^\[Desktop Action lessons\]/,/^\[/{s/^Exec=//p}' "$1")"
    echo "  Exec=$line"
    [[ $line =~ ^xdg-open\ \"(.*)\"$ ]] || return 1
    path="${BASH_REMATCH[1]}"
    sed -n '/^\[Desktop Action lessons\]/,/^\[/p' "$1" | grep -qx 'Name=Lessons' && [ "$2$path" -ef "$3/lessons.html" ]
}

# copyright_is_mit FILE: Debian's machine-readable copyright, the project's
# files under MIT, with the terms of LICENSE word for word.
copyright_is_mit() {
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$1" &&
        grep -qx 'License: MIT' "$1" &&
        diff <(sed -n '/^Permission is hereby granted/,$p' LICENSE) \
             <(sed -n '/^ Permission is hereby granted/,$p' "$1" | sed 's/^ \.$//; s/^ //')
}

. tests/checks.sh

echo "-- building the package and installed-check"
deb="$(scripts/package.sh | tail -n 1)"
deb_name="$(basename "$deb")"
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${INSTALL_TEST_PACKAGES[@]}"
cmake -S . -B build -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target orbilux moxinfo installed-check orbilux_handouts_pages orbilux_man \
    orbilux_changelog >/dev/null
echo "built $deb"
check "lintian finds no error and no warning" lintian --fail-on error,warning "$deb"
work="$(mktemp -d /var/tmp/orbilux-install-test.XXXXXX)"
expected_moxinfo="$work/moxinfo.expected"
build/moxinfo data/porsche.obj >"$expected_moxinfo"
unset XAUTHORITY

. tests/roots.sh
trap remove_work EXIT

if [ "$mode" = root ]; then
    release="$VERSION_CODENAME"
    tarball="$root_cache/$release-minbase.tar"
    user_id=64123
    make_root() {
        make_root_tarball "$tarball" "$release" man-db || return 1
        echo "-- a fresh copy of the $release root"
        fresh_root "$tarball"
    }
    if ! make_root; then
        echo "install test: no Debian root could be made here, so the package goes into a prefix"
        unmount_root
        mode=prefix
    fi
fi
if [ "$mode" = root ]; then
    $as_root chroot "$root" useradd -m -K UID_MAX=65000 -u "$user_id" -s /bin/sh student
    in_root() { $as_root chroot "$root" "$@"; }
    # A command as the student in their home folder; what they name is
    # found in their PATH.
    user=(chroot --userspec="$user_id:$user_id" "$root"
          /bin/sh -c 'cd /home/student && HOME=/home/student PATH=/usr/bin:/bin exec "$@"' sh)
    # sudo keeps DISPLAY only when asked to.
    [ -n "$as_root" ] && user=("$as_root" --preserve-env=DISPLAY "${user[@]}")
    listing() {  # every path of the root outside what apt, logs and the kernel keep changing
        in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run -o -path /home \
            -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/tmp \
            -o -path /etc/ld.so.cache -o -path /etc/resolv.conf \) -prune -o -print | LC_ALL=C sort
    }

    echo "-- apt-get install ./$deb_name"
    apt_get_waiting in_root env DEBIAN_FRONTEND=noninteractive apt-get "${APT_LOCK_WAIT[@]}" update -qq
    listing >"$work/before"
    $as_root cp "$deb" "$root/tmp/$deb_name"
    apt_get_waiting in_root /bin/sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get ${APT_LOCK_WAIT[*]} install -y -qq --no-install-recommends ./$deb_name" \
        >"$work/apt-install.log" 2>&1 || {
        tail -n 30 "$work/apt-install.log"
        exit 1
    }
    check "dpkg knows the package as installed" test "$(in_root dpkg-query -W -f='${Status}' orbilux)" = "install ok installed"
    in_root dpkg -L orbilux >"$work/files"
    installed=/usr
    share="$root/usr/share"
else
    echo "-- unpacking $deb_name into a throwaway prefix"
    prefix="$work/prefix"
    dpkg-deb -x "$deb" "$prefix"
    installed="$prefix/usr"
    share="$installed/share"
    mkdir "$work/home"
    user=(/bin/sh -c 'cd "$HOME" && exec "$@"' sh)
    export HOME="$work/home" PATH="$installed/bin:$PATH"
fi
run_user() { "${user[@]}" "$@"; }

echo "-- the program as a user starts it, from their home folder"
check "installed-check: both views, the menu, Esc" build/installed-check / "${user[@]}" orbilux
# A folder of the user's own, named relative to where they start orbilux.
run_user cp -r "$installed/share/orbilux" models
check "installed-check with ORBILUX_DIR=models, a copy of the sample models" \
    build/installed-check / "${user[@]}" env ORBILUX_DIR=models orbilux

echo "-- the launcher's own failures, and arguments passed on to the toolkit"
# ORBILUX_DIR value | arguments | status | a line of standard error
launcher_cases=(
    "||1|orbilux: ORBILUX_DIR is set but empty; unset it to use the sample models."
    "nowhere||1|orbilux: ORBILUX_DIR \"nowhere\" is not a folder."
    ".||1|orbilux: ORBILUX_DIR \".\" holds no data folder."
    "-|-display :4077|1|failed to open display ':4077'"
)
for case in "${launcher_cases[@]}"; do
    IFS='|' read -r dir args want_status want_line <<<"$case"
    if [ "$dir" = - ]; then
        run_user env -u DISPLAY orbilux $args >"$work/case.out" 2>"$work/case.err" && status=0 || status=$?
    else
        run_user env ORBILUX_DIR="$dir" orbilux $args >"$work/case.out" 2>"$work/case.err" && status=0 || status=$?
    fi
    check "orbilux $args with ORBILUX_DIR '$dir': status $want_status and the line \"$want_line\"" \
        test "$status" -eq "$want_status" -a "$(wc -l <"$work/case.err")" -eq 1 -a ! -s "$work/case.out"
    check "  (its line: $(head -c 200 "$work/case.err"))" grep -qF -- "$want_line" "$work/case.err"
done

echo "-- moxinfo on an installed model"
run_user moxinfo "$installed/share/orbilux/data/porsche.obj" >"$work/moxinfo.out" 2>"$work/moxinfo.err" || true
check "moxinfo prints what the build tree's moxinfo prints" cmp -s "$work/moxinfo.out" "$expected_moxinfo"
check "moxinfo prints no diagnostic" test ! -s "$work/moxinfo.err"

echo "-- manual pages"
for page in orbilux moxinfo; do
    run_user env MANWIDTH=80 man --warnings "$page" >"$work/$page.man" 2>"$work/$page.manerr" || true
    upper="$(echo "$page" | tr a-z A-Z)"
    check "man $page renders" grep -q "^$upper(1) .* $upper(1)\$" "$work/$page.man"
    check "man $page warns of nothing" test ! -s "$work/$page.manerr"
done
check "man orbilux tells of ORBILUX_DIR" grep -q 'ORBILUX_DIR' "$work/orbilux.man"
check "man orbilux tells where the lessons are" grep -q 'share/doc/orbilux/lessons.html' "$work/orbilux.man"

echo "-- the lessons and the licence"
check "the guide, the worksheet and the answer key open: their links and pictures resolve" \
    lessons_open "$share/doc/orbilux"
check "the copyright file gives the project's files under MIT, as LICENSE does" copyright_is_mit "$share/doc/orbilux/copyright"

echo "-- menu entry, icon and metadata"
desktop="$(ls "$share"/applications/*.desktop)"
validation="$(desktop-file-validate "$desktop" 2>&1)" && validated=0 || validated=$?
check "the installed menu entry validates, without a hint${validation:+ ($validation)}" \
    test "$validated" -eq 0 -a -z "$validation"
check "the menu entry starts orbilux" grep -qx 'Exec=orbilux' "$desktop"
if [ "$mode" = root ]; then
    check "the menu entry's Lessons action opens the installed guide" lessons_action_opens "$desktop" "$root" "$share/doc/orbilux"
else
    check "the menu entry's Lessons action opens the guide (/usr of the package in the prefix)" \
        lessons_action_opens "$desktop" "$prefix" "$share/doc/orbilux"
fi
check "the menu entry's icon is in the hicolor theme" test -s "$share/icons/hicolor/256x256/apps/orbilux.png"
check "the metadata validates" appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml

echo "-- cmake --install into another prefix"
cmake --install build --prefix "$work/cmake-prefix" >/dev/null
check "installed-check on PREFIX/bin/orbilux, started from /" build/installed-check / "$work/cmake-prefix/bin/orbilux"
check "the lessons open in PREFIX/share/doc/orbilux" lessons_open "$work/cmake-prefix/share/doc/orbilux"
check "the menu entry's Lessons action opens PREFIX's guide" \
    lessons_action_opens "$(ls "$work"/cmake-prefix/share/applications/*.desktop)" "" "$work/cmake-prefix/share/doc/orbilux"

echo "-- removing the package"
if [ "$mode" = root ]; then
    apt_get_waiting in_root env DEBIAN_FRONTEND=noninteractive apt-get "${APT_LOCK_WAIT[@]}" purge -y -qq --autoremove orbilux \
        >"$work/apt-purge.log" 2>&1
    check "dpkg no longer knows the package" test -z "$(in_root dpkg-query -W -f='${Status}' orbilux 2>/dev/null | grep -v not-installed || true)"
    left=()
    while read -r path; do
        if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then
            left+=("$path")
        fi
    done <"$work/files"
    check "none of the package's files stays (${left[*]-})" test ${#left[@]} -eq 0
    listing >"$work/after"
    check "the root holds what it held before the install" diff "$work/before" "$work/after"
else
    rm -rf "$prefix"
    check "the prefix is gone" test ! -e "$prefix"
fi

echo "install test ($mode): $failures failed"
[ "$failures" -eq 0 ]
