#!/usr/bin/env bash
# Whole-process figures of the desktop application on a private X display:
# time from exec to "ulo-voice ready" (and the app's CPU time by then), time
# until each of the four pages has had a call answered by the back end, and
# memory at idle with the four web views created (PSS of the app and of every
# WebKit process it started). Usage: desktop_startup.sh BINARY [RUNS]
set -u
binary=$1
runs=${2:-5}
for tool in Xvfb openbox dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "desktop benchmark skipped: $tool is not installed"; exit 0; }
done
home=$(mktemp -d)
pids=()
app=""
cleanup() {
  local pid
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
pids+=($!)
until [ -s "$home/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$home/display")" NO_AT_BRIDGE=1
dbus-daemon --session --nofork --print-address=4 4>"$home/bus" 2>/dev/null &
pids+=($!)
until [ -s "$home/bus" ]; do sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$home/bus")"
HOME="$home" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# How many of the four windows' pages have had a call answered.
four_windows_answered() { [ "$(grep -os 'page call answered window="[a-z-]*"' "$home/log" | sort -u | wc -l)" -ge 4 ]; }
# Polls CONDITION... until it holds; a run that never gets there ends the
# benchmark (with the log) instead of hanging it.
await() {
  local what=$1 deadline=$(( $(date +%s) + 120 ))
  shift
  until "$@"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "desktop benchmark failed: no $what within 120 s"; cat "$home/log"; exit 1
    fi
    sleep 0.002
  done
}
# CPU time (user + system, all threads) the app has used so far: unlike the
# wall time, it hardly depends on what else the machine runs.
cpu_ms() { awk -v tick="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / tick)}' "/proc/$1/stat" 2>/dev/null || echo 0; }
pss_kib() { awk '/^Pss:/ {sum += $2} END {print sum + 0}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }

ready=()
ready_cpu=()
pages=()
for run in $(seq 1 "$runs"); do
  # The app's shell truncates the log only once it runs: the last run's lines must not count.
  rm -f "$home/log"
  start=$(date +%s%N)
  env HOME="$home" NO_COLOR=1 SPDLOG_LEVEL=info,ulo_voice::pages=debug "$binary" >"$home/log" 2>&1 &
  pid=$!
  app=$pid
  await "\"ulo-voice ready\"" grep -qs "ulo-voice ready" "$home/log"
  ready+=($(( ($(date +%s%N) - start) / 1000000 )))
  ready_cpu+=($(cpu_ms "$pid"))
  await "a call answered for each page" four_windows_answered
  pages+=($(( ($(date +%s%N) - start) / 1000000 )))
  if [ "$run" -eq "$runs" ]; then
    sleep 3
    app_pss=$(pss_kib "$pid")
    web_pss=0
    for child in $(descendants "$pid"); do web_pss=$((web_pss + $(pss_kib "$child"))); done
  fi
  kill -TERM "$pid"
  wait "$pid"
  app=""
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print "min " a[1] " ms, median " a[int((NR+1)/2)] " ms, max " a[NR] " ms"}'; }
echo "desktop start to \"ulo-voice ready\" over $runs runs: $(median "${ready[@]}")"
echo "CPU time of the app at \"ulo-voice ready\": $(median "${ready_cpu[@]}")"
echo "desktop start to the four pages answered: $(median "${pages[@]}")"
echo "PSS at idle with four web views: app $((app_pss / 1024)) MiB + web processes $((web_pss / 1024)) MiB = $(((app_pss + web_pss) / 1024)) MiB"
