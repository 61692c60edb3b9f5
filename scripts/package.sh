#!/usr/bin/env bash
# Builds the Debian package build/kbshell_VERSION_ARCH.deb: a Release build in build/package
# with Debian's hardening flags, the two programs stripped, the dependencies found by
# dpkg-shlibdeps (CPack). Then, when lintian is installed, checks the package with it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for tool in dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install dpkg-dev file)" >&2; exit 1; }
done

cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DKB_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -D_FORTIFY_SOURCE=2" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now" >/dev/null
cmake --build build/package -j"$(nproc)"
rm -f build/package/kbshell_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/kbshell_*.deb)
mv "$deb" build/
deb=build/${deb##*/}
echo "$deb"
if command -v lintian >/dev/null; then
  # The findings explained in README.md ("The Debian package") are the only ones expected.
  lintian --info "$deb" || true
fi
