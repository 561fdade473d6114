# Installs the Debian/Ubuntu packages given as arguments that are not yet
# installed. Uses sudo when not run as root. Sourced by run.sh and test.sh.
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
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs.
BUILD_PACKAGES=(g++ make cmake pkg-config freeglut3-dev libglu1-mesa-dev libgl-dev
                libgl1-mesa-dri libx11-dev)
# What the tests need besides: GoogleTest, the X server, XTest, libpng (the
# lesson guide's pictures), clang's sanitizer and fuzzer runtimes.
TEST_PACKAGES=(libgtest-dev xvfb xauth libxtst-dev libpng-dev clang libclang-rt-dev)
# What making the Debian package needs besides the build packages: dpkg-shlibdeps.
PACKAGE_PACKAGES=(dpkg-dev)
# What the package's install test needs besides: a fresh Debian root, and the
# checkers of the menu entry, the metadata, the package and the manual pages.
INSTALL_TEST_PACKAGES=(debootstrap desktop-file-utils appstream lintian man-db)
# The desktop stage of the tests: a window manager and a compositor.
DESKTOP_PACKAGES=(openbox picom)
