#!/usr/bin/env bash
# Builds the release packages: dist/brivel-<version>-win64.zip and dist/brivel-<version>-win32.zip,
# the Linux bar's dist/brivel_<version>_<arch>.deb, and dist/SHA256SUMS. What a package holds, and
# the version, are said once in CMake (install rules and CPack: CMakeLists.txt for the zips,
# cmake/LinuxPackage.cmake for the .deb); this only runs CPack in the build folders.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

rm -f dist/brivel-*-win64.zip dist/brivel-*-win32.zip dist/brivel_*.deb dist/SHA256SUMS
for preset in win64 win32 linux; do
  cmake --preset "$preset" >/dev/null
  # CPack would build what is missing too, one job at a time. The win32 preset builds no tests.
  cmake --build --preset "$preset" -j "$(nproc)"
  (cd "build/$preset" && cpack)
done
(cd dist && sha256sum brivel-*-win64.zip brivel-*-win32.zip brivel_*.deb >SHA256SUMS)
cat dist/SHA256SUMS
