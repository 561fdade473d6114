# shellcheck shell=bash
# What building and testing Orbilux needs, and how it gets there. Sourced by
# run.sh, test.sh and the other scripts.
#
# On Debian and Ubuntu (apt-get present) the packages that are missing are
# installed in one apt-get call. Elsewhere nothing is installed: what is
# needed is checked, and when something lacks one line names it with the
# Fedora packages that provide it.

# Installs the Debian/Ubuntu packages given as arguments that are not yet
# installed. Uses sudo when not run as root.
install_missing_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    apt_get_waiting $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${APT_LOCK_WAIT[@]}" update -qq
    apt_get_waiting $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${APT_LOCK_WAIT[@]}" \
        install -y -qq --no-install-recommends "${missing[@]}"
}

# How long apt-get waits for another package manager to let go of its locks,
# as unattended upgrades hold them for minutes after boot. apt-get waits for
# dpkg's lock itself when told so; for the lock of the package lists (update)
# and of the download folder it does not, and apt_get_waiting tries again.
APT_LOCK_SECONDS=600
APT_LOCK_WAIT=(-o "DPkg::Lock::Timeout=$APT_LOCK_SECONDS")

# Runs an apt-get command line (with whatever runs it, such as sudo or a
# chroot, in front) and runs it again every few seconds while it fails
# because another process holds one of apt's or dpkg's locks, for at most
# APT_LOCK_SECONDS; says once that it waits. Returns the command's status.
apt_get_waiting() {
    local errors status waited=0
    errors="$(mktemp)" || return 1
    while :; do
        "$@" 2>"$errors" && status=0 || status=$?
        # apt names the lock file that another process holds, .../lock or
        # .../lock-frontend; one it cannot open at all (no root) is no wait.
        if [ "$status" -ne 0 ] && [ "$waited" -lt "$APT_LOCK_SECONDS" ] &&
            grep -E '^E: .*/lock(-frontend)?([^a-z-]|$)' "$errors" | grep -qv 'open lock file'; then
            [ "$waited" -eq 0 ] &&
                echo "Waiting for another package manager to finish: $(grep -m1 -E '^E: ' "$errors" | cut -c4-)" >&2
            sleep 2
            waited=$((waited + 2))
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}

# The codename of the Debian release this system is or derives from, read
# from os-release (ORBILUX_OS_RELEASE names another file). Ubuntu and its
# derivatives give their Ubuntu codename.
os_codename() (
    # shellcheck disable=SC1090
    . "${ORBILUX_OS_RELEASE:-/etc/os-release}" 2>/dev/null || true
    printf '%s\n' "${UBUNTU_CODENAME:-${VERSION_CODENAME:-}}"
)

# The package names that differ by release. Debian 11 and Ubuntu 22.04 ship
# freeglut 2.8.1 as freeglut3-dev, their clang brings its sanitizer and
# libFuzzer runtimes itself (there is no libclang-rt-dev), and dbus-daemon is
# in dbus. From Debian 12 and Ubuntu 24.04 on, freeglut 3 is libglut-dev
# (freeglut3-dev only a transitional name), the runtimes are libclang-rt-dev
# and dbus-daemon is a package of its own. The Windows zip
# needs freeglut 3's source package (its CMake build) and a cross compiler
# with float from_chars (GCC 11 or later): Debian 12 and Ubuntu 24.04 on.
# The browser build needs Emscripten 3.1 (Debian 12 and Ubuntu 24.04 ship
# 3.1.6, Debian 13 3.1.69); Debian 11 and Ubuntu 22.04 have older ones.
case "$(os_codename)" in
    bullseye | jammy)
        GLUT_PACKAGES=(freeglut3-dev)
        FUZZ_PACKAGES=(clang)
        DBUS_PACKAGES=(dbus)
        WINDOWS_ZIP=no
        WEB_BUILD=no
        ;;
    *)
        GLUT_PACKAGES=(libglut-dev)
        FUZZ_PACKAGES=(clang libclang-rt-dev)
        DBUS_PACKAGES=(dbus-daemon)
        WINDOWS_ZIP=yes
        WEB_BUILD=yes
        ;;
esac

# What building and running the program needs.
BUILD_PACKAGES=(g++ make cmake pkg-config "${GLUT_PACKAGES[@]}" libglu1-mesa-dev libgl-dev
                libgl1-mesa-dri libx11-dev)
# Rendering the worksheet and the answer key to PDF, and reading it back.
PRINT_PACKAGES=(weasyprint)
# What the tests need besides: GoogleTest, the X server, XTest, libpng (the
# lesson guide's pictures), clang's sanitizer and fuzzer runtimes, and the
# handouts printed to PDF and read back as text.
TEST_PACKAGES=(libgtest-dev xvfb xauth libxtst-dev libpng-dev "${FUZZ_PACKAGES[@]}" "${PRINT_PACKAGES[@]}"
               poppler-utils)
# What making the Debian package needs besides the build packages:
# dpkg-shlibdeps, and file for CPack to find the binaries it reads.
PACKAGE_PACKAGES=(dpkg-dev file)
# What the package's install test needs besides: a fresh Debian root, and the
# checkers of the menu entry, the metadata, the package and the manual pages.
INSTALL_TEST_PACKAGES=(debootstrap desktop-file-utils appstream lintian man-db)
# The Windows zip (scripts/package-windows.sh) besides the build packages:
# the cross compiler (the POSIX-thread variant, for std::thread),
# dpkg-source for freeglut's source package, and zip.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix dpkg-dev zip)
# Its tests besides: GoogleTest's sources, cross-built; and for Wine 10's
# Debian 13 root, debootstrap, Debian's keys (on Ubuntu) and unzip.
WINDOWS_TEST_PACKAGES=(googletest debootstrap debian-archive-keyring unzip)
# The browser build (scripts/package-web.sh): Emscripten with its Node.js,
# CMake and make, dpkg-source for freeglut's source package (its fonts), zip.
WEB_PACKAGES=(emscripten cmake make dpkg-dev zip)
# The browser stage of the tests besides: the three engines (Chromium,
# Firefox ESR, and WebKitGTK through its WebDriver). npm, for their drivers
# (puppeteer-core, selenium-webdriver), comes with Node.js where Node.js is
# not Debian's own, and is installed only where there is none.
WEB_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver)
# The desktop stages of the tests: openbox and the picom compositor; mutter,
# GNOME's window manager, with a session bus of its own, and its Xwayland
# for GNOME's Wayland session.
DESKTOP_PACKAGES=(openbox picom mutter "${DBUS_PACKAGES[@]}" xwayland)

# Without apt-get: each requirement is a probe (a command found, or a small
# program that compiles and links), what it is called in the missing line,
# and the Fedora packages that provide it.
BUILD_REQUIREMENTS=(cc cxx make cmake gl glu glut)
TEST_REQUIREMENTS=(gtest x11 xtst png xvfb sanitizers fuzzer weasyprint pdftotext)
PRINT_REQUIREMENTS=(weasyprint)
DESKTOP_REQUIREMENTS=(openbox picom mutter dbus xwayland)

requirement_text() {
    case "$1" in
        cc) echo "a C compiler|gcc" ;;
        cxx) echo "a C++20 compiler|gcc-c++" ;;
        make) echo "make|make" ;;
        cmake) echo "CMake $(cmake_floor) or newer|cmake" ;;
        gl) echo "OpenGL headers and library|mesa-libGL-devel" ;;
        glu) echo "GLU headers and library|mesa-libGLU-devel" ;;
        glut) echo "freeglut headers and library|freeglut-devel" ;;
        gtest) echo "GoogleTest|gtest-devel" ;;
        x11) echo "X11 headers and library|libX11-devel" ;;
        xtst) echo "XTest headers and library|libXtst-devel" ;;
        png) echo "libpng headers and library|libpng-devel" ;;
        xvfb) echo "Xvfb|xorg-x11-server-Xvfb" ;;
        openbox) echo "openbox|openbox" ;;
        picom) echo "picom|picom" ;;
        mutter) echo "mutter|mutter" ;;
        dbus) echo "dbus-daemon|dbus-daemon" ;;
        xwayland) echo "Xwayland|xorg-x11-server-Xwayland" ;;
        sanitizers) echo "the address and undefined-behaviour sanitizers|libasan libubsan" ;;
        fuzzer) echo "clang with libFuzzer|clang compiler-rt" ;;
        weasyprint) echo "WeasyPrint|weasyprint" ;;
        pdftotext) echo "pdftotext|poppler-utils" ;;
    esac
}

# The oldest CMake the project configures with, from CMakeLists.txt.
cmake_floor() {
    local line
    while IFS= read -r line; do
        if [[ $line =~ cmake_minimum_required\(VERSION[[:space:]]+([0-9.]+) ]]; then
            echo "${BASH_REMATCH[1]}"
            return
        fi
    done <CMakeLists.txt
}

# True when version $1 is at least version $2 (dotted numbers).
version_at_least() {
    local -a have want
    IFS=. read -r -a have <<<"$1"
    IFS=. read -r -a want <<<"$2"
    local i
    for i in 0 1 2; do
        ((10#${have[i]:-0} > 10#${want[i]:-0})) && return 0
        ((10#${have[i]:-0} < 10#${want[i]:-0})) && return 1
    done
    return 0
}

# Compiles and links the program on standard input with the compiler $1 and
# the flags after it, in a folder of its own that is removed again.
probe_link() {
    local compiler="$1"
    shift
    local dir
    dir="$(mktemp -d)" || return 1
    cat >"$dir/probe.cpp"
    "$compiler" -std=c++20 -x c++ -o "$dir/probe" "$dir/probe.cpp" "$@" >/dev/null 2>&1
    local status=$?
    rm -rf "$dir"
    return $status
}

# True when the headers $1 (a space-separated list) compile and the libraries
# after it link. Without a C++ compiler only the headers can be looked for.
probe_library() {
    local headers="$1" header library source="" libraries=()
    shift
    for header in $headers; do
        source+="#include <$header>"$'\n'
    done
    for library in "$@"; do
        libraries+=("-l$library")
    done
    if ! command -v "${CXX:-c++}" >/dev/null; then
        for header in $headers; do
            [ -e "/usr/include/$header" ] || return 1
        done
        return 0
    fi
    probe_link "${CXX:-c++}" "${libraries[@]}" <<<"${source}int main() {}"
}

probe_requirement() {
    case "$1" in
        cc) command -v "${CC:-cc}" >/dev/null ;;
        # -std=c++20 accepted and beyond C++17 (GCC 10 calls C++20 201709L).
        cxx) command -v "${CXX:-c++}" >/dev/null &&
                 probe_link "${CXX:-c++}" <<<$'#include <version>\n#if __cplusplus <= 201703L\n#error\n#endif\nint main() {}' ;;
        make) command -v make >/dev/null ;;
        cmake)
            local version
            version="$(cmake --version 2>/dev/null)" || return 1
            version="${version#cmake version }"
            version_at_least "${version%%[^0-9.]*}" "$(cmake_floor)"
            ;;
        gl) probe_library GL/gl.h GL ;;
        glu) probe_library GL/glu.h GLU GL ;;
        glut) probe_library GL/freeglut.h glut GL ;;
        gtest) probe_library gtest/gtest.h gtest_main gtest pthread ;;
        x11) probe_library X11/Xlib.h X11 ;;
        xtst) probe_library "X11/Xlib.h X11/extensions/XTest.h" Xtst X11 ;;
        png) probe_library png.h png ;;
        xvfb) command -v Xvfb >/dev/null ;;
        openbox) command -v openbox >/dev/null ;;
        picom) command -v picom >/dev/null ;;
        mutter) command -v mutter >/dev/null ;;
        dbus) command -v dbus-daemon >/dev/null ;;
        xwayland) command -v Xwayland >/dev/null ;;
        weasyprint) command -v weasyprint >/dev/null ;;
        pdftotext) command -v pdftotext >/dev/null ;;
        sanitizers) command -v "${CXX:-c++}" >/dev/null &&
                        probe_link "${CXX:-c++}" -fsanitize=address,undefined <<<'int main() {}' ;;
        fuzzer) command -v clang++ >/dev/null && probe_link clang++ -fsanitize=fuzzer,address,undefined \
                    <<<$'#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' ;;
        *) return 1 ;;
    esac
}

# Checks the requirements given; when any is missing, prints one line naming
# them all with their Fedora packages and returns 1.
check_requirements() {
    local names=() packages=() requirement text
    for requirement in "$@"; do
        probe_requirement "$requirement" && continue
        text="$(requirement_text "$requirement")"
        names+=("${text%%|*}")
        packages+=("${text#*|}")
    done
    [ ${#names[@]} -eq 0 ] && return 0
    local list="${names[0]}" i
    for ((i = 1; i < ${#names[@]}; i++)); do
        list+=", ${names[i]}"
    done
    echo "Missing: $list (on Fedora: sudo dnf install ${packages[*]})" >&2
    return 1
}

# What run.sh (build), test.sh (build test desktop) or handout.sh (build
# print) needs: installed with apt-get where there is one, otherwise checked;
# ends the script when something lacks.
ensure_requirements() {
    local kind debian=() requirements=()
    for kind in "$@"; do
        case "$kind" in
            build) debian+=("${BUILD_PACKAGES[@]}") requirements+=("${BUILD_REQUIREMENTS[@]}") ;;
            test) debian+=("${TEST_PACKAGES[@]}") requirements+=("${TEST_REQUIREMENTS[@]}") ;;
            desktop) debian+=("${DESKTOP_PACKAGES[@]}") requirements+=("${DESKTOP_REQUIREMENTS[@]}") ;;
            print) debian+=("${PRINT_PACKAGES[@]}") requirements+=("${PRINT_REQUIREMENTS[@]}") ;;
        esac
    done
    if command -v apt-get >/dev/null; then
        install_missing_packages "${debian[@]}"
    else
        check_requirements "${requirements[@]}" || exit 1
    fi
}
