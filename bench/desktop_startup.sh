#!/usr/bin/env bash
# Whole-process figures of the desktop application on a private X display:
# time from exec to "ulo-voice ready" (and the app's CPU time by then), time
# until each page has had a call answered by the back end, and memory at idle
# with the pages loaded (PSS of the app and of every WebKit process it
# started; as root also what they hold together, see resident_footprint.py).
# Usage: desktop_startup.sh BINARY... [RUNS]
# With several binaries (e.g. a build of the previous version and this one),
# their runs alternate, so the load of the machine weighs on each alike.
set -u
here=$(dirname "$0")
binaries=()
runs=5
for arg in "$@"; do
  if [[ $arg =~ ^[0-9]+$ ]]; then runs=$arg; else binaries+=("$arg"); fi
done
[ "${#binaries[@]}" -gt 0 ] || { echo "usage: desktop_startup.sh BINARY... [RUNS]"; exit 2; }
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

pages=(settings onboarding tray-panel overlay)
answered_pages() { grep -os 'page call answered window="[a-z-]*"' "$home/log" | sed 's/.*window="\(.*\)"/\1/' | sort -u; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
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
start_app() {
  # The app's shell truncates the log only once it runs: the last run's lines must not count.
  rm -f "$home/log"
  env HOME="$home" NO_COLOR=1 SPDLOG_LEVEL=info,ulo_voice::pages=debug "$1" >"$home/log" 2>&1 &
  app=$!
}
stop_app() { kill -TERM "$app"; wait "$app"; app=""; }

# The very first start measures the models' speed on this machine (a one-off
# that holds the engine's memory for a while): done once before the runs, so
# every run is measured as a user's later starts.
speed_cache="$home/.cache/com.quenlar.voice/model-speed.json"
start_app "${binaries[0]}"
await "\"ulo-voice ready\"" grep -qs "ulo-voice ready" "$home/log"
deadline=$(( $(date +%s) + 600 ))
until [ -s "$speed_cache" ] || grep -qs "processors busy; not kept" "$home/log" || [ "$(date +%s)" -ge "$deadline" ]; do
  sleep 0.2
done
[ -s "$speed_cache" ] || echo "note: the model speed was not cached (a busy machine): every run measures it again"
stop_app

# Results, by "binary index:what", each a list of figures (ms or KiB).
declare -A figures
record() { figures[$1]="${figures[$1]:-} $2"; }
measure_run() {
  local index=$1 start page
  local -A seen=()
  start=$(now_ms)
  start_app "${binaries[$index]}"
  await "\"ulo-voice ready\"" grep -qs "ulo-voice ready" "$home/log"
  record "$index:ready" $(( $(now_ms) - start ))
  record "$index:cpu" "$(cpu_ms "$app")"
  local deadline=$(( $(date +%s) + 120 ))
  while [ "${#seen[@]}" -lt "${#pages[@]}" ]; do
    for page in $(answered_pages); do
      [ -n "${seen[$page]:-}" ] || { seen[$page]=1; record "$index:$page" $(( $(now_ms) - start )); }
    done
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "desktop benchmark failed: not every page answered within 120 s"; cat "$home/log"; exit 1
    fi
    sleep 0.002
  done
  record "$index:pages" $(( $(now_ms) - start ))
  sleep 3
  local app_pss web_pss=0 child
  app_pss=$(pss_kib "$app")
  for child in $(descendants "$app"); do web_pss=$((web_pss + $(pss_kib "$child"))); done
  record "$index:app_pss" "$app_pss"
  record "$index:web_pss" "$web_pss"
  record "$index:total_pss" $((app_pss + web_pss))
  local footprint
  footprint=$(python3 "$here/resident_footprint.py" "$app" $(descendants "$app") 2>/dev/null)
  [ -z "$footprint" ] || record "$index:footprint" "$footprint"
  stop_app
}
for run in $(seq 1 "$runs"); do
  for index in "${!binaries[@]}"; do measure_run "$index"; done
done

median() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print "min " a[1] " ms, median " a[int((NR+1)/2)] " ms, max " a[NR] " ms"}'; }
echo "load before the figures: $(cut -d' ' -f1-3 /proc/loadavg)"
for index in "${!binaries[@]}"; do
  echo "== ${binaries[$index]} ($runs runs)"
  echo "desktop start to \"ulo-voice ready\": $(spread "${figures[$index:ready]}")"
  echo "CPU time of the app at \"ulo-voice ready\": $(spread "${figures[$index:cpu]}")"
  for page in "${pages[@]}"; do echo "desktop start to the $page page answered: $(spread "${figures[$index:$page]}")"; done
  echo "desktop start to every page answered: $(spread "${figures[$index:pages]}")"
  echo "PSS at idle with the pages (medians): app $(( $(median "${figures[$index:app_pss]}") / 1024 )) MiB +" \
    "web processes $(( $(median "${figures[$index:web_pss]}") / 1024 )) MiB =" \
    "$(( $(median "${figures[$index:total_pss]}") / 1024 )) MiB"
  [ -z "${figures[$index:footprint]:-}" ] ||
    echo "held by them together, each page once (their PSS with nothing else sharing their libraries; median):" \
      "$(( $(median "${figures[$index:footprint]}") / 1024 )) MiB"
done
