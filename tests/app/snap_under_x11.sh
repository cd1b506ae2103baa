#!/usr/bin/env bash
# A real window under Xvfb with a window manager:
# - a stored position off the screen centres the whole window, the window manager's frame
#   included, and that place is saved;
# With Snap ticked in the settings file:
# - placed at (10, 10) by the settings file, the window stays there as the window manager maps it
#   (a placement is not a move the user ends), and (10, 10) is saved at close;
# - dragged near the left and top edges, it ends flush against them when the drag ends, and not
#   while it goes on.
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
ini=$work/bin/karu.ini

# Whether a child has ended (it stays a zombie until it is waited for).
ended() {
  local state
  state=$(ps -o stat= -p "$1") || return 0
  [[ $state == Z* ]]
}

# Starts KARU and sets $karu_pid and $win; the start-up report of the port that did not open comes
# first, and is dismissed.
start_karu() {
  XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" >/dev/null 2>&1 &
  karu_pid=$!
  pids+=("$karu_pid")
  wait_for xdotool search --name '^Karu$' || fail "no port report box"
  local box
  box=$(xdotool search --name "^Karu$" | head -n1)
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
  win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)
}

# Closes KARU as the session does at log-out; it saves its settings.
stop_karu() {
  kill -TERM "$karu_pid"
  wait_for ended "$karu_pid" || fail "KARU did not end"
  wait "$karu_pid" || fail "KARU ended with status $?"
}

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
framed() { [ "$(xwininfo -id "$win" | awk '/Relative upper-left Y/ {print $4}')" -gt 0 ]; }

# Drags the window by its title bar so that its frame ends at ($1, $2), and holds the button down.
drag_to() {
  local to_x=$1 to_y=$2 fx fy client_y grab_x grab_y
  read -r fx fy < <(frame_origin)
  client_y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
  grab_x=$((fx + 200))
  grab_y=$(((fy + client_y) / 2))
  [ "$grab_y" -lt "$client_y" ] || fail "no title bar to grab"
  xdotool mousemove "$grab_x" "$grab_y" mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((grab_x + (to_x - fx) * step / 10)) $((grab_y + (to_y - fy) * step / 10))
    sleep 0.05
  done
}

# 1. A stored position off the screen: centred with the frame, once the window manager tells it.
cat >"$ini" <<INI
[Position]
Left=2000
Top=2000
INI
start_karu
extents() { xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,; }
wait_for test -n "$(extents)" || fail "the window manager did not frame the window"
read -r left right top bottom < <(extents)
frame_w=$((542 + left + right))
frame_h=$((316 + top + bottom))
centre="$(((1024 - frame_w) / 2)) $(((768 - frame_h) / 2))"
centred() { [ "$(frame_origin)" = "$centre" ]; }
wait_for centred || fail "frame ${frame_w}x$frame_h at $(frame_origin), centred is $centre"
stop_karu
grep -qx "Left=${centre% *}" "$ini" && grep -qx "Top=${centre#* }" "$ini" ||
  fail "centre not saved: $(cat "$ini")"
echo "frame ${frame_w}x$frame_h centred at $centre"

# 2. Placed by the settings file within 20 pixels of two edges: no user move, no snap.
cat >"$ini" <<INI
[Position]
Left=10
Top=10
Snap=1
INI
start_karu
wait_for framed || fail "the window manager did not frame the window"
# Well past the end-of-move wait: the window must still be where the settings file put it.
for _ in $(seq 10); do
  [ "$(frame_origin)" = "10 10" ] || fail "moved without a user move: $(frame_origin)"
  sleep 0.1
done
stop_karu
grep -qx 'Left=10' "$ini" && grep -qx 'Top=10' "$ini" || fail "placement not kept: $(cat "$ini")"
echo "placed at (10, 10) and kept"

# 3. A drag by the user near the left and top edges snaps when it ends.
cat >"$ini" <<INI
[Position]
Left=300
Top=200
Snap=1
INI
start_karu
wait_for test "$(frame_origin | cut -d' ' -f1)" -ge 250 || fail "window not placed"
drag_to 10 10
# Held still with the button down: the move has not ended, nothing snaps.
sleep 0.6
read -r hx hy < <(frame_origin)
[ "$hx" -gt 0 ] && [ "$hy" -gt 0 ] || fail "snapped while the drag went on ($hx, $hy)"
xdotool mouseup 1

snapped() { [ "$(frame_origin)" = "0 0" ]; }
wait_for snapped || fail "not flush with the top-left corner after the drop: $(frame_origin)"
echo "snapped to $(frame_origin)"
stop_karu
grep -qx 'Left=0' "$ini" && grep -qx 'Top=0' "$ini" || fail "snapped place not saved: $(cat "$ini")"
