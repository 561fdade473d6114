#!/usr/bin/env bash
# Builds the Debian package build-package/orbilux_VERSION_ARCH.deb: a
# release build with Debian's compiler and linker flags (hardening
# included), installed to /usr by CPack, dependencies computed from the
# binaries by dpkg-shlibdeps. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS (fortification).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
mkdir -p build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DORBILUX_TESTS=OFF >/dev/null
cmake --build build-package -j"$(nproc)" >build-package/build.log 2>&1 || {
    tail -n 40 build-package/build.log
    exit 1
}
rm -f build-package/orbilux_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/orbilux_*.deb
