#!/usr/bin/env bash
# Whole-process figures of the desktop application on a private X display:
# time from exec to "ulo-voice ready" (and the app's CPU time by then), time
# until each page has had a call answered by the back end, memory (PSS of the
# app and of every WebKit process it started; as root also what they hold
# together, see resident_footprint.py) with every page open, and at idle once
# the closed windows have released their pages (only the overlay's left), and
# how long a released page takes, when its window opens again, until it has
# a call answered.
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
for tool in Xvfb openbox dbus-daemon python3; do
  command -v "$tool" >/dev/null || { echo "desktop benchmark skipped: $tool is not installed"; exit 0; }
done
/usr/bin/python3 -c 'import gi' 2>/dev/null || { echo "desktop benchmark skipped: python3-gi is not installed"; exit 0; }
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
# A tray host, so the tray panel opens from the tray menu as a user opens it
# (Debian's python3, which has gi).
sni_watcher="$here/../tests/e2e/helpers/sni_watcher.py"
/usr/bin/python3 "$sni_watcher" serve "$home/tray-items" 2>/dev/null &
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
  tray_seen=$(wc -l 2>/dev/null <"$home/tray-items" || echo 0)
  env HOME="$home" NO_COLOR=1 SPDLOG_LEVEL=info,ulo_voice::pages=debug "$1" >"$home/log" 2>&1 &
  app=$!
}
stop_app() { kill -TERM "$app"; wait "$app"; app=""; }
invoke() { HOME="$home" "${binaries[$1]}" invoke "$2" >/dev/null 2>&1; }
# The tray item of the running app: the watcher appends one line per registration.
tray_item() { [ "$(wc -l 2>/dev/null <"$home/tray-items" || echo 0)" -gt "$tray_seen" ] && tail -n1 "$home/tray-items"; }
has_tray_item() { [ -n "$(tray_item)" ]; }
tray_panel_entry() {
  local sender path
  read -r sender path <<<"$(tray_item)" || return 1
  /usr/bin/python3 "$sni_watcher" click "$sender" "$path" "Afficher le résumé du jour" >/dev/null 2>&1
}
log_lines() { wc -l <"$home/log"; }
# log_since MARK: the log after its first MARK lines.
log_since() { tail -n "+$(($1 + 1))" "$home/log"; }
ms_of_log_line() { date -d "$(cut -d' ' -f1 <<<"$1")" +%s%3N; }
# The memory figures of state WHAT (open, idle) for binary INDEX.
record_memory() {
  local index=$1 what=$2 app_pss web_pss=0 child footprint
  app_pss=$(pss_kib "$app")
  for child in $(descendants "$app"); do web_pss=$((web_pss + $(pss_kib "$child"))); done
  record "$index:$what:app_pss" "$app_pss"
  record "$index:$what:web_pss" "$web_pss"
  record "$index:$what:total_pss" $((app_pss + web_pss))
  footprint=$(python3 "$here/resident_footprint.py" "$app" $(descendants "$app") 2>/dev/null)
  [ -z "$footprint" ] || record "$index:$what:footprint" "$footprint"
}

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
stop_app
# A busy machine keeps no measured speed; its figures are kept here for the
# runs as a quiet machine would have kept them, so that no run measures again
# (and holds the engine's memory meanwhile).
keep_measured_speed() {
  python3 - "$home/log" "$speed_cache" <<'EOF'
import json, re, sys
log = open(sys.argv[1]).read()
started = re.search(r'measuring model speed cpu=("(?:[^"\\]|\\.)*") threads=(\d+)', log)
measured = re.search(r'model speed measured estimates_ms=("(?:[^"\\]|\\.)*")', log)
if not started or not measured:
    sys.exit(1)
machine = {"cpu": json.loads(started.group(1)), "threads": int(started.group(2)), "backend": "cpu"}
with open(sys.argv[2], "w") as cache:
    json.dump({"machine": machine, "estimatesMs": json.loads(json.loads(measured.group(1)))}, cache)
EOF
}
if [ ! -s "$speed_cache" ]; then
  if keep_measured_speed; then
    echo "note: the model speed was measured on a busy machine; kept for the runs all the same"
  else
    echo "note: the model speed was not measured: every run measures it again"
  fi
fi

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
  # Without a cached speed (a busy machine) every start measures it again:
  # its engine's memory is held until it ends.
  [ -s "$speed_cache" ] || await "end of the model speed measurement" \
    grep -qsE "model speed measured|model speed not measured" "$home/log"
  measure_pages "$index"
  stop_app
}
# Every window open (the tray panel last: it closes when another window takes
# the focus), then every window closed until the pages are released, then the
# settings window opened again.
measure_pages() {
  local index=$1 mark line built answered
  invoke "$index" show_settings_window
  invoke "$index" show_onboarding_window
  await "tray item" has_tray_item
  tray_panel_entry
  sleep 3
  record_memory "$index" open
  mark=$(log_lines)
  invoke "$index" hide_settings_window
  invoke "$index" hide_onboarding_window
  tray_panel_entry
  # A build that keeps its pages never says so: it is measured after the same wait.
  local deadline=$(( $(date +%s) + 30 + 15 ))
  until [ "$(log_since "$mark" | grep -c 'page released')" -ge 3 ] || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.2; done
  sleep 3
  record_memory "$index" idle
  mark=$(log_lines)
  invoke "$index" show_settings_window
  deadline=$(( $(date +%s) + 20 ))
  until log_since "$mark" | grep -q 'page call answered window="settings"' || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.01; done
  built=$(log_since "$mark" | grep -m1 'page built again window="settings"')
  answered=$(log_since "$mark" | grep -m1 'page call answered window="settings"')
  [ -n "$built" ] && [ -n "$answered" ] &&
    record "$index:reopen" $(( $(ms_of_log_line "$answered") - $(ms_of_log_line "$built") ))
}
for run in $(seq 1 "$runs"); do
  for index in "${!binaries[@]}"; do measure_run "$index"; done
done

report_memory() {
  local index=$1 what=$2 title=$3
  echo "PSS $title (medians): app $(( $(median "${figures[$index:$what:app_pss]}") / 1024 )) MiB +" \
    "web processes $(( $(median "${figures[$index:$what:web_pss]}") / 1024 )) MiB =" \
    "$(( $(median "${figures[$index:$what:total_pss]}") / 1024 )) MiB"
  [ -z "${figures[$index:$what:footprint]:-}" ] ||
    echo "  held by them together (their PSS with nothing else sharing their libraries; median):" \
      "$(( $(median "${figures[$index:$what:footprint]}") / 1024 )) MiB"
}
median() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print "min " a[1] " ms, median " a[int((NR+1)/2)] " ms, max " a[NR] " ms"}'; }
echo "load before the figures: $(cut -d' ' -f1-3 /proc/loadavg)"
for index in "${!binaries[@]}"; do
  echo "== ${binaries[$index]} ($runs runs)"
  echo "desktop start to \"ulo-voice ready\": $(spread "${figures[$index:ready]}")"
  echo "CPU time of the app at \"ulo-voice ready\": $(spread "${figures[$index:cpu]}")"
  for page in "${pages[@]}"; do echo "desktop start to the $page page answered: $(spread "${figures[$index:$page]}")"; done
  echo "desktop start to every page answered: $(spread "${figures[$index:pages]}")"
  report_memory "$index" open "with every page open"
  report_memory "$index" idle "at idle, the closed windows' pages released (only the overlay's left)"
  if [ -n "${figures[$index:reopen]:-}" ]; then
    echo "settings window opened again, page built anew to its first call answered: $(spread "${figures[$index:reopen]}")"
  else
    echo "settings window opened again: its page was never released"
  fi
done
