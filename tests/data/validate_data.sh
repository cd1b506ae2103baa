#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a distribution checks of the desktop files, before anything is installed: the desktop entry
# passes desktop-file-validate and the AppStream metainfo `appstreamcli validate` (no errors, no
# warnings); the two name the same application with the same categories; the screenshots are
# pictures in docs/; the metainfo's newest release and the changelog's newest entry are the
# project's version; the manual pages format without a warning.
# Usage: validate_data.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
data=$source_dir/data
id=io.github.karu.Karu
desktop=$data/$id.desktop
metainfo=$data/$id.metainfo.xml
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/deps --dev"
done

desktop-file-validate "$desktop" || fail "desktop entry not valid"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metainfo not valid"

# The metainfo's facts, one element a line as the file lays them out.
field() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo"; }
[ "$(field id)" = "$id" ] || fail "the metainfo's id is not $id"
[ "$(field launchable)" = "$id.desktop" ] || fail "the metainfo does not launch $id.desktop"
categories=$(field category | tr '\n' ';')
grep -qx "Categories=$categories" "$desktop" ||
  fail "categories differ: metainfo $categories, desktop entry $(grep '^Categories=' "$desktop")"
while read -r url; do
  picture=$source_dir/docs/$(basename "$url")
  [ -f "$picture" ] || fail "screenshot $url has no picture in docs/"
  [[ $url == https://*/docs/* ]] || fail "screenshot $url is not a picture of docs/"
done < <(field image)
[ -n "$(field image)" ] || fail "no screenshots"
newest=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
[ "$newest" = "$version" ] || fail "the newest release in the metainfo is $newest, not $version"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no OARS content rating"
changelog=$(head -n1 "$data/changelog")
[[ $changelog == "karu ($version) "* ]] || fail "the changelog starts with '$changelog', not $version"

# As lintian formats them: any warning of groff's is a fault of the page.
for page in karu karu-sim; do
  file=$build_dir/data/$page.1.gz
  [ -f "$file" ] || fail "$file was not built"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  # gzip -n: no file name or time inside, so the same page always packs the same.
  [ "$(od -An -tu4 -j4 -N4 "$file" | tr -d ' ')" = 0 ] || fail "$file carries a time stamp"
done
echo "desktop entry, metainfo, changelog and manual pages valid"
