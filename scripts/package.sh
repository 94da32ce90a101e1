#!/usr/bin/env bash
# Builds the Debian package of ornix-flight (release build) into build-package/, and prints its path.
# Install it with: sudo apt install ./build-package/ornix-flight_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build="${1:-build-package}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNIX_TESTS=OFF -DORNIX_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --target ornix-flight ornix-sim ornix_package_docs
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/ornix-flight_*.deb
