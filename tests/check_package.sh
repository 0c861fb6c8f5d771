#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks what an installation gives the desktop: the desktop entry and the AppStream metadata
# pass their validators (hints and warnings included), and the Debian package CPack makes from
# this build holds the program with everything that makes it an application, with its library
# dependencies worked out by dpkg-shlibdeps, carries the project's version in its changelog and
# passes lintian without an error or a warning.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
fail() { echo "check_package: $*" >&2; exit 1; }

# desktop-file-validate exits 0 on hints, so any output counts as a failure.
report=$(desktop-file-validate "$source_dir/packaging/quadrix.desktop" 2>&1) || true
[ -z "$report" ] || fail "desktop entry: $report"

metainfo=("$build_dir"/packaging/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no metainfo file in $build_dir/packaging"
appstreamcli validate --no-net --pedantic "${metainfo[0]}" || fail "metainfo: see above"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/quadrix_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no quadrix_*.deb"
deb="${debs[0]}"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/quadrix
  ./usr/share/applications/quadrix.desktop
  "./usr/share/metainfo/$(basename "${metainfo[0]}")"
  ./usr/share/man/man1/quadrix.1.gz
  ./usr/share/icons/hicolor/scalable/apps/quadrix.svg
  ./usr/share/doc/quadrix/copyright
  ./usr/share/doc/quadrix/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quadrix.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$files" || fail "the package lacks $path"
done

# Depends is dpkg-shlibdeps' work: it names the Qt libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libqt6multimedia6 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# The version is set once, in the project: the package and its changelog's newest entry say it.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "$project_version" ] || fail "the package is $version, the project $project_version"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/quadrix/changelog.gz | gunzip \
  >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version"

# lintian judges the package as Debian's archive would; on its own it fails only on errors.
lintian --fail-on error,warning "$deb" || fail "lintian: see above"

echo "check_package: $(basename "$deb") holds ${#expected[@]} checked files; Depends: $depends"
