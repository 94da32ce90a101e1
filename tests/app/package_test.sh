#!/usr/bin/env bash
# The installed layout and the Debian package: `cmake --install` puts every file in its standard
# place and the desktop entry and AppStream data validate; the package depends on the package of
# every GStreamer element the programs create, carries its copyright and changelog, passes lintian
# without an error, unpacks with dpkg, and the unpacked programs run.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR ELEMENT_PACKAGES_PROGRAM
set -euo pipefail
build="$1"
source="$2"
element_packages="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/usr" >/dev/null
for file in bin/ornix-flight bin/ornix-sim share/doc/ornix-flight/user-guide.html \
  share/doc/ornix-flight/copyright share/doc/ornix-flight/changelog.gz \
  share/man/man1/ornix-flight.1.gz share/man/man1/ornix-sim.1.gz \
  share/doc/ornix-flight/recording-subtitles.png \
  share/applications/ornix-flight.desktop share/metainfo/ornix-flight.metainfo.xml \
  share/icons/hicolor/scalable/apps/ornix-flight.svg share/icons/hicolor/48x48/apps/ornix-flight.png \
  share/icons/hicolor/256x256/apps/ornix-flight.png; do
  [ -e "$work/usr/$file" ] || fail "not installed: $file"
done
desktop-file-validate "$work/usr/share/applications/ornix-flight.desktop"
appstreamcli validate --no-net --pedantic "$work/usr/share/metainfo/ornix-flight.metainfo.xml" >/dev/null

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/ornix-flight_*.deb)
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libgstreamer1.0-0 libyuv0; do
  case "$depends" in *"$library"*) ;; *) fail "package does not depend on $library: $depends" ;; esac
done

# Every package the package's Depends pull in, as installed here (an alternative pulls in none
# for sure, so it is not followed).
pulled=$({
  printf 'ROOT\t%s\n' "$depends"
  dpkg-query -W -f='${Package}\t${Depends}, ${Pre-Depends}\n'
} | awk -F'\t' '
  { relations[$1] = relations[$1] ", " $2 }
  END {
    queue[n++] = "ROOT"
    while (i < n) {
      count = split(relations[queue[i++]], list, ",")
      for (r = 1; r <= count; ++r) {
        name = list[r]
        if (name ~ /\|/) continue
        gsub(/\(.*\)|:[a-z0-9]+|[[:space:]]/, "", name)
        if (name == "" || name in seen) continue
        seen[name] = 1
        queue[n++] = name
        print name
      }
    }
  }')

# The Debian package of the plugin that provides element $1.
owner() {
  local plugin
  plugin=$(gst-inspect-1.0 "$1" 2>/dev/null | awk '$1 == "Filename" { print $2 }')
  [ -n "$plugin" ] || fail "no plugin here provides the GStreamer element $1"
  dpkg-query -S "$(readlink -f "$plugin")" | cut -d: -f1
}

# The elements the code names: the first word of a string literal ("appsrc", "x264enc tune=...",
# " ! appsink ...") that is an element's name, in the files that use GStreamer.
registry="$work/elements"
gst-inspect-1.0 2>/dev/null | awk -F': *' 'NF >= 3 { print $2 }' | sort -u >"$registry"
named_in() {
  grep -ohE '"([^"\\]|\\.)*"' "$@" | sed -E 's/^"[ !]*//' | grep -oE '^[A-Za-z0-9_-]+' | sort -u |
    comm -12 "$registry" -
}
mapfile -t program_files < <(grep -rlE '#include <gst/' "$source/src" --exclude-dir=sim)
mapfile -t sim_files < <(grep -rlE '#include <gst/' "$source/src/sim")
program_elements=$(named_in "${program_files[@]}")
sim_elements=$(named_in "${sim_files[@]}")
if [ -z "$program_elements" ] || [ -z "$sim_elements" ]; then fail "no GStreamer element found in $source/src"; fi
table=$("$element_packages")

# The table the missing-element messages come from names every element of the program, with
# the package that really brings it.
for element in $program_elements; do
  grep -q "^$element " <<<"$table" || fail "$element is missing from the table in src/video/gstreamer_packages.cpp"
done
while read -r element package; do
  actual=$(owner "$element")
  [ "$actual" = "$package" ] || fail "$element comes from $actual, not $package as src/video/gstreamer_packages.cpp says"
done <<<"$table"

# The package brings every element the programs create, the simulator's encoders included.
all_elements=$(printf '%s\n' "$program_elements" "$sim_elements" "$(cut -d' ' -f1 <<<"$table")" | sort -u)
for element in $all_elements; do
  package=$(owner "$element")
  grep -qx "$package" <<<"$pulled" || fail "$element comes from $package, which the package does not depend on: $depends"
done

dpkg -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/ornix-flight"
changelog_version=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version, the package $version"
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
linted=yes
report=$(lintian --fail-on error "$deb" 2>&1) || linted=no
grep -v 'running with root privileges' <<<"$report" || true
[ "$linted" = yes ] || fail "lintian reports errors on $(basename "$deb")"

program_version=$("$work/root/usr/bin/ornix-flight" --version)
[ "$program_version" = "ornix-flight $version" ] || fail "unexpected: $program_version"
"$work/root/usr/bin/ornix-sim" --help >/dev/null
echo "package ok: $(basename "$deb"), $program_version"
