#!/usr/bin/env bash
# A real window under Xvfb with a window manager: KARU dragged near the left and top edges with
# Snap ticked ends flush against them when the drag ends, and not while it goes on.
# Usage: snap_under_x11.sh path/to/karu
set -euo pipefail
karu=$1
# shellcheck source=SCRIPTDIR/../support/x11_session.sh
source "$(dirname "$0")/../support/x11_session.sh"

start_xvfb
unset QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for xprop -root _NET_SUPPORTING_WM_CHECK || fail "window manager did not start"

mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
cat >"$work/bin/karu.ini" <<INI
[Position]
Left=300
Top=200
Snap=1
INI
XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" >/dev/null 2>&1 &
pids+=($!)

# The start-up report of the port that did not open comes first; dismiss it.
wait_for xdotool search --name '^Karu$' || fail "no port report box"
box=$(xdotool search --name "^Karu$" | head -n1)
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)

# Frame origin of the window: client position minus its offset inside the frame.
frame_origin() {
  local info abs_x abs_y rel_x rel_y
  info=$(xwininfo -id "$win")
  abs_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  abs_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  rel_x=$(awk '/Relative upper-left X/ {print $4}' <<<"$info")
  rel_y=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
  echo "$((abs_x - rel_x)) $((abs_y - rel_y))"
}

wait_for test "$(frame_origin | cut -d' ' -f1)" -ge 250 || fail "window not placed"
read -r fx fy < <(frame_origin)
client_y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
grab_x=$((fx + 200))
grab_y=$(((fy + client_y) / 2))   # on the title bar
[ "$grab_y" -lt "$client_y" ] || fail "no title bar to grab"

# Drag so that the frame ends 10 pixels from the left and top edges.
xdotool mousemove "$grab_x" "$grab_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((grab_x - (fx - 10) * step / 10)) $((grab_y - (fy - 10) * step / 10))
  sleep 0.05
done
# Held still with the button down: the move has not ended, nothing snaps.
sleep 0.6
read -r hx hy < <(frame_origin)
[ "$hx" -gt 0 ] && [ "$hy" -gt 0 ] || fail "snapped while the drag went on ($hx, $hy)"
xdotool mouseup 1

snapped() { [ "$(frame_origin)" = "0 0" ]; }
wait_for snapped || fail "not flush with the top-left corner after the drop: $(frame_origin)"
echo "snapped to $(frame_origin)"
