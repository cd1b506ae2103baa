#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What KARU costs a user while it runs: the real karu under its own Xvfb, against karu-sim on a
# pseudo-terminal, in eight situations. For each it reads the CPU time of karu and of the X server
# from /proc over a measuring window and prints both as a share of one core. The sixth situation
# is the second with a recording running, so the two lines side by side give the recording's cost.
# The seventh is the second with a remote client flooding the socket with queries as fast as it
# can while it reads the answers; its row tells the lines a second it sent and KARU answered.
# The eighth is the first with the readouts, the measurements and the cursors ticked, so the two
# lines side by side give what drawing them over a growing frame costs.
# With a floor, it is measured first and every row tells its karu share as a multiple of it.
# Usage: system_bench.sh path/to/karu path/to/karu-sim [--seconds N] [--windows N] [--only LIST]
#                        [--floor PROGRAM] [--reads]
#   --seconds N      length of each measuring window (default 20)
#   --windows N      N windows back to back in each situation; the lowest is printed, since other
#                    load on the machine can only add (default 1)
#   --only LIST      only the situations numbered in LIST, as "1,3" (1 to 8, in the order printed)
#   --floor PROGRAM  also measure PROGRAM, an empty window with a 20 ms timer, as the floor that
#                    any program waking every 20 ms pays on this machine
#   --reads          afterwards, count karu's read calls per 20 ms tick with strace (5 s a
#                    situation): on the serial port and in all
set -euo pipefail

usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; }
[ $# -ge 2 ] || { usage >&2; exit 2; }
karu=$1
simulator=$2
shift 2
seconds=20
windows=1
floor=""
only=1,2,3,4,5,6,7,8
count_reads=0
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --seconds=*) seconds=${1#--seconds=}; shift ;;
    --windows) windows=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --windows=*) windows=${1#--windows=}; shift ;;
    --floor) floor=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --floor=*) floor=${1#--floor=}; shift ;;
    --only) only=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --only=*) only=${1#--only=}; shift ;;
    --reads) count_reads=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "system_bench: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ $only =~ ^[1-8](,[1-8])*$ ]] || { echo "system_bench: --only needs numbers 1 to 8, as 1,3" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "system_bench: --seconds needs a whole number above 0" >&2; exit 2; }
[[ $windows =~ ^[1-9][0-9]*$ ]] || { echo "system_bench: --windows needs a whole number above 0" >&2; exit 2; }
[ -z "$floor" ] || [ -x "$floor" ] || { echo "system_bench: --floor needs a program" >&2; exit 2; }
if [ "$count_reads" -eq 1 ] && ! command -v strace >/dev/null; then
  echo "system_bench: --reads needs strace (apt-get install strace)" >&2
  exit 2
fi

# shellcheck source=SCRIPTDIR/../tests/support/x11_session.sh
source "$(dirname "$0")/../tests/support/x11_session.sh"

readonly baud=57600
readonly settle_s=3  # after the window shows: start-up drawing and font loading are over
readonly hangup_settle_s=1
readonly reads_window_s=5
readonly tick_ms=20

# CPU time of a process in nanoseconds: every thread's time on a CPU, from its schedstat; without
# schedstat, the process's user and system time in clock ticks.
cpu_ns() {
  local pid=$1 total=0 run _
  if [ -r "/proc/$pid/schedstat" ]; then
    for task in /proc/"$pid"/task/*; do
      read -r run _ <"$task/schedstat" 2>/dev/null || continue
      total=$((total + run))
    done
  else
    local fields
    read -r -a fields <"/proc/$pid/stat"
    # Fields 14 and 15 (utime, stime); the command name in field 2 holds no blank here.
    total=$(((fields[13] + fields[14]) * 1000000000 / $(getconf CLK_TCK)))
  fi
  echo "$total"
}

share() {  # share of one core in percent: CPU nanoseconds over wall nanoseconds
  awk -v cpu="$1" -v wall="$2" 'BEGIN { printf "%.2f", 100 * cpu / wall }'
}

# karu's read calls per tick over a few seconds of strace: "<on the port> <all>".
reads_per_tick() {
  local pid=$1 port_fd="" fd
  for fd in /proc/"$pid"/fd/*; do
    [[ $(readlink "$fd") == /dev/pts/* ]] && port_fd=${fd##*/}
  done
  timeout -s INT "$reads_window_s" strace -f -qq -e trace=read -o "$work/strace.txt" -p "$pid" \
    2>/dev/null || true
  awk -v fd="$port_fd" -v ticks=$((reads_window_s * 1000 / tick_ms)) '
    /read\(/ { all++; if (fd != "" && $0 ~ ("read\\(" fd ",")) port++ }
    END { printf "%.2f %.2f", port / ticks, all / ticks }' "$work/strace.txt"
}

sim_pid=""
port=""
# Starts karu-sim with the given options and sets $port to the port it tells.
start_simulator() {
  : >"$work/sim-out.log"
  "$simulator" --baud "$baud" "$@" >"$work/sim-out.log" 2>"$work/sim-err.log" &
  sim_pid=$!
  pids+=("$sim_pid")
  wait_for test -s "$work/sim-out.log" || fail "karu-sim did not tell its port"
  port=$(head -n1 "$work/sim-out.log")
}

# Stops a child as a user would, and forgets it, so that the clean-up never signals a reused id.
stop() {
  local pid=$1 kept=() p
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for p in "${pids[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
  pids=("${kept[@]}")
}

karu_pid=""
extra_ini=""  # more lines for the settings file of the next karu started
# Starts karu with a settings file of its own: port, time base, trigger mode. BOTH channels shown.
# Further arguments go to karu's command line.
start_karu() {
  local port=$1 time_base=$2 trigger_mode=$3
  shift 3
  rm -rf "${work:?}/bin" "${work:?}/run"
  mkdir -p "$work/bin" "$work/run"
  chmod 700 "$work/run"
  cp "$karu" "$work/bin/karu"
  cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=$baud
[Panel_Setting]
TM_Div=$time_base
V-Mode=2
Trig_Mode=$trigger_mode
$extra_ini
INI
  XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" "$@" >"$work/karu.log" 2>&1 &
  karu_pid=$!
  pids+=("$karu_pid")
}

await_window() {
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
}

# The port's NG report comes up as a modal box titled "Karu"; the user closes it with Enter.
close_port_report() {
  local box
  wait_for xdotool search --onlyvisible --name '^Karu$' || fail "no port report"
  box=$(xdotool search --onlyvisible --name '^Karu$' | head -n1)
  xdotool windowfocus --sync "$box" key Return
  wait_for eval '! xdotool search --onlyvisible --name "^Karu\$"' || fail "the port report stayed open"
}

floor_share=""  # karu's column for the floor program, once measured
flood_counts=""  # a file where the flooding client keeps "<lines sent> <lines answered>"

# The flooding client's counts now: "<sent> <answered>".
flood_now() {
  local counts
  read -r counts <"$flood_counts" 2>/dev/null || counts=""
  [[ $counts =~ ^[0-9]+\ [0-9]+$ ]] || counts="0 0"
  echo "$counts"
}

measure() {
  local label=$1 k0 x0 t0 k1 x1 t1 line window best_k="" best_x="" share_k share_x
  local f0=() f1=() rates="" best_rates=""
  sleep "$settle_s"
  for ((window = 0; window < windows; window++)); do
    [ -z "$flood_counts" ] || read -r -a f0 <<<"$(flood_now)"
    k0=$(cpu_ns "$karu_pid")
    x0=$(cpu_ns "$xvfb_pid")
    t0=$(date +%s%N)
    sleep "$seconds"
    k1=$(cpu_ns "$karu_pid")
    x1=$(cpu_ns "$xvfb_pid")
    t1=$(date +%s%N)
    [ -z "$flood_counts" ] || read -r -a f1 <<<"$(flood_now)"
    kill -0 "$karu_pid" 2>/dev/null || fail "karu ended during '$label'"
    share_k=$(share $((k1 - k0)) $((t1 - t0)))
    share_x=$(share $((x1 - x0)) $((t1 - t0)))
    if [ -n "$flood_counts" ]; then
      rates=$(awk -v s=$((f1[0] - f0[0])) -v a=$((f1[1] - f0[1])) -v wall=$((t1 - t0)) \
        'BEGIN { printf "sent %.0f lines/s, answered %.0f/s", s * 1e9 / wall, a * 1e9 / wall }')
    fi
    # The window in which karu cost least, with the X server's share in that same window.
    if [ -z "$best_k" ] || awk -v a="$share_k" -v b="$best_k" 'BEGIN { exit !(a < b) }'; then
      best_k=$share_k
      best_x=$share_x
      best_rates=$rates
    fi
  done
  line=$(printf '%-44s %7s %%  %7s %%' "$label" "$best_k" "$best_x")
  if [ -n "$floor_share" ]; then
    line+=$(awk -v k="$best_k" -v f="$floor_share" \
      'BEGIN { if (f > 0) printf "  %6.1f x floor", k / f; else printf "  %6s x floor", "-" }')
  fi
  [ -z "$best_rates" ] || line+="   $best_rates"
  measured_share=$best_k
  if [ "$count_reads" -eq 1 ]; then
    line+=$(printf '   %s' "$(reads_per_tick "$karu_pid" | awk '{ printf "%9s %9s", $1, $2 }')")
  fi
  echo "$line"
}

start_xvfb
xvfb_pid=${pids[0]}
export QT_QPA_PLATFORM=xcb

header=$(printf '%-44s %9s  %9s' "situation ($seconds s each, lowest of $windows)" "karu" "X server")
[ "$count_reads" -eq 1 ] && header+=$(printf '   %9s %9s' "rd/tick:" "port all")
echo "$header"

wanted() { [[ ,$only, == *,$1,* ]]; }

# The reference first, so that every row can tell its multiple of it: what an empty window that
# wakes every 20 ms costs here, in karu's column.
if [ -n "$floor" ]; then
  "$floor" >"$work/floor.log" 2>&1 &
  karu_pid=$!
  pids+=("$karu_pid")
  wait_for xdotool search --onlyvisible --name '^timer floor$' || fail "no window of the floor program"
  reads_wanted=$count_reads
  count_reads=0
  measure 'floor: an empty window, a 20 ms timer'
  count_reads=$reads_wanted
  floor_share=$measured_share
  stop "$karu_pid"
fi


# Streaming: the device sends frames back to back at the line rate, each a new picture.
if wanted 1; then
  start_simulator --free-run --ch1 sine --ch1-freq 0.37 --ch2 triangle --ch2-freq 0.6
  start_karu "$port" 10 0
  await_window
  measure 'streaming, time base "  1  S"'
  stop "$karu_pid"
  stop "$sim_pid"
fi

if wanted 2; then
  start_simulator --free-run
  start_karu "$port" 0 0
  await_window
  measure 'streaming, time base "500 uS"'
  stop "$karu_pid"
  stop "$sim_pid"
fi

# Silent: NORM on a flat signal that never crosses the trigger level, so no frame ever comes.
if wanted 3; then
  start_simulator --ch1 dc --ch1-amp 0 --ch2 dc --ch2-amp 0
  start_karu "$port" 2 1
  await_window
  measure 'port open, device silent'
  stop "$karu_pid"
  stop "$sim_pid"
fi

# Hung up: the device's end of the line goes away while karu holds the port.
if wanted 4; then
  start_simulator --free-run
  start_karu "$port" 2 0
  await_window
  sleep "$settle_s"
  stop "$sim_pid"
  sleep "$hangup_settle_s"
  measure 'after the device hung up'
  stop "$karu_pid"
fi

if wanted 5; then
  start_karu "ttyNONE" 2 0
  close_port_report
  await_window
  measure 'no port'
  stop "$karu_pid"
fi

# Recording: the second situation with every frame going to a file as well.
if wanted 6; then
  start_simulator --free-run
  start_karu "$port" 0 0 --record "$work/bench.krec"
  await_window
  measure 'streaming, time base "500 uS", recording'
  [ -s "$work/bench.krec" ] || fail "the recording stayed empty"
  stop "$karu_pid"
  stop "$sim_pid"
fi

# Streaming while a remote client sends queries as fast as it can and reads the answers, another
# floods the socket with garbage and over-long lines, and a third asks for waveforms it never reads.
if wanted 7; then
  start_simulator --free-run
  remote_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  start_karu "$port" 0 0 --remote "$remote_port"
  await_window
  flood_counts="$work/flood-counts"
  python3 "$(dirname "$0")/remote_flood_bench.py" "$remote_port" "$flood_counts" >"$work/flood.log" 2>&1 &
  pids+=($!)
  wait_for test -s "$flood_counts" || fail "the flooding client did not start"
  measure 'streaming "500 uS", remote client flooding'
  flood_counts=""
  stop "$karu_pid"
  stop "$sim_pid"
fi

# The first situation with everything ticked that draws over the screen.
if wanted 8; then
  start_simulator --free-run --ch1 sine --ch1-freq 0.37 --ch2 triangle --ch2-freq 0.6
  extra_ini=$'[Screen_Menu]\nShow_Readouts=1\nShow_Measurements=1\nShow_Cursors=1'
  start_karu "$port" 10 0
  extra_ini=""
  await_window
  measure 'streaming "  1  S", overlays all ticked'
  stop "$karu_pid"
  stop "$sim_pid"
fi

