#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The suites of libraries without widgets load no Qt Widgets, and those of plain C++ libraries no
# Qt at all, so that a test support or app library pulled in by mistake shows here.
# Usage: suites_link_what_they_test.sh --no-qt SUITE... --no-widgets SUITE...
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v readelf >/dev/null || fail "readelf is not installed"

forbidden=
checked=0
for arg in "$@"; do
  case $arg in
    --no-qt) forbidden='^libQt' ;;
    --no-widgets) forbidden='^libQt6Widgets' ;;
    *)
      [[ -n $forbidden ]] || fail "no --no-qt or --no-widgets before $arg"
      [[ -f $arg ]] || fail "$arg: no such suite"
      needed=$(readelf -d "$arg" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
      [[ -n $needed ]] || fail "$arg: readelf lists no needed libraries"
      if bad=$(grep -E "$forbidden" <<<"$needed"); then
        fail "$(basename "$arg") needs $(tr '\n' ' ' <<<"$bad")"
      fi
      checked=$((checked + 1))
      ;;
  esac
done
((checked > 0)) || fail "no suite named"
echo "OK: $checked suites"
