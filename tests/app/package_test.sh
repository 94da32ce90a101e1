#!/usr/bin/env bash
# The installed layout and the Debian package: `cmake --install` puts every file in its standard
# place and the desktop entry and AppStream data validate; the package carries computed
# dependencies, unpacks with dpkg, and the unpacked program runs.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/usr" >/dev/null
for file in bin/ornix-flight bin/ornix-sim share/doc/ornix-flight/user-guide.html \
  share/doc/ornix-flight/recording-subtitles.png \
  share/applications/ornix-flight.desktop share/metainfo/ornix-flight.metainfo.xml \
  share/icons/hicolor/scalable/apps/ornix-flight.svg share/icons/hicolor/48x48/apps/ornix-flight.png \
  share/icons/hicolor/256x256/apps/ornix-flight.png; do
  [ -e "$work/usr/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
desktop-file-validate "$work/usr/share/applications/ornix-flight.desktop"
appstreamcli validate --no-net --pedantic "$work/usr/share/metainfo/ornix-flight.metainfo.xml" >/dev/null

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/ornix-flight_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libgstreamer1.0-0 libyuv0 gstreamer1.0-libav; do
  case "$depends" in *"$library"*) ;; *) echo "package does not depend on $library: $depends" >&2; exit 1 ;; esac
done
dpkg -x "$deb" "$work/root"
version=$("$work/root/usr/bin/ornix-flight" --version)
[ "$version" = "ornix-flight $(dpkg-deb -f "$deb" Version)" ] || { echo "unexpected: $version" >&2; exit 1; }
"$work/root/usr/bin/ornix-sim" --help >/dev/null
echo "package ok: $(basename "$deb"), $version"
