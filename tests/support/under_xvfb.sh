#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on the X11 platform against an Xvfb of its own, and ends with its status.
# Usage: under_xvfb.sh program [arguments...]
set -euo pipefail
# shellcheck source=SCRIPTDIR/x11_session.sh
source "$(dirname "$0")/x11_session.sh"
start_xvfb
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
