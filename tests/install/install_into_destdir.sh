#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` of a build into a scratch DESTDIR with the default prefix: the programs, the
# desktop entry, the AppStream metainfo, the icon in the hicolor theme, the manual pages and the
# copyright and changelog land in their places, and the desktop entry passes desktop-file-validate.
# Usage: install_into_destdir.sh path/to/build
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work cmake --install "$build" >"$work/install.log" || fail "install failed: $(cat "$work/install.log")"
prefix=$work/usr/local

expected=(
  bin/karu
  bin/karu-sim
  share/applications/io.github.karu.Karu.desktop
  share/metainfo/io.github.karu.Karu.metainfo.xml
  share/icons/hicolor/scalable/apps/karu.svg
  share/icons/hicolor/48x48/apps/karu.png
  share/icons/hicolor/128x128/apps/karu.png
  share/man/man1/karu.1.gz
  share/man/man1/karu-sim.1.gz
  share/doc/karu/copyright
  share/doc/karu/changelog.gz
)
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "missing $file; installed: $(cd "$work" && find . -type f)"
done
[ -x "$prefix/bin/karu" ] && [ -x "$prefix/bin/karu-sim" ] || fail "programs not executable"

# The pictures are the sizes their folders say.
for size in 48 128; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/karu.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done

command -v desktop-file-validate >/dev/null || fail "install desktop-file-utils (scripts/deps)"
desktop=$prefix/share/applications/io.github.karu.Karu.desktop
desktop-file-validate "$desktop" || fail "desktop entry not valid"
grep -qx 'Exec=karu' "$desktop" || fail "Exec is not karu"
grep -qx 'Icon=karu' "$desktop" || fail "Icon is not karu"
grep -q '^Categories=.*Electronics;' "$desktop" || fail "not in Electronics"

# The installed programs are whole: they answer their command line.
version=$("$prefix/bin/karu" --version)
version=${version%%$'\n'*}
[ "$version" = "karu 0.25" ] || fail "installed karu does not run"
sim_version=$("$prefix/bin/karu-sim" --version)
[ "${sim_version%%$'\n'*}" = "karu-sim 0.25" ] || fail "installed karu-sim does not run"

# The manual pages are well formed, name their programs and carry the program's version.
for page in karu karu-sim; do
  text=$(man -l "$prefix/share/man/man1/$page.1.gz" 2>"$work/man.log" | col -b) ||
    fail "man $page: $(cat "$work/man.log")"
  grep -q "^NAME" <<<"$text" && grep -q "$page" <<<"$text" || fail "man $page has no NAME"
  grep -qF "$version" <<<"$text" || fail "man $page does not carry $version"
done
echo "installed into $prefix; desktop entry valid"
