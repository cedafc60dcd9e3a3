# The services around the whole application on a private desktop: a private
# PulseAudio whose default microphone hears what is played into a null sink,
# the loopback model and provider server, the tray watcher, GTK text windows
# as paste targets, the page bridge's event stream, and XTest key presses.
# Source after lib.bash, check.bash and desktop.bash; every process started
# here joins desktop_pids, which desktop.bash stops on every exit path.

helpers="$(cd "$(dirname "${BASH_SOURCE[0]}")/../helpers" && pwd)"
python=/usr/bin/python3
last_screenshot=""
target_pids=()
loopback="$e2e_home/loopback"
shot_number=0

# Skips the tier (exit 0 with a message) when a tool it drives is missing.
require_app_tools() {
  require_desktop_tools
  local tool
  for tool in pulseaudio pactl paplay espeak-ng curl jq xclip gnome-keyring-daemon "$python"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no desktop application test"; exit 0; }
  done
  "$python" -c 'import gi' 2>/dev/null || { echo "SKIP: python3-gi is not installed; no tray watcher"; exit 0; }
  [ -x "$text_window" ] || { echo "SKIP: no test text window at $text_window"; exit 0; }
}

# step_screenshot NAME: the whole screen, numbered in step order.
step_screenshot() {
  shot_number=$((shot_number + 1))
  local name
  name=$(printf 'desktop-app-%02d-%s' "$shot_number" "$1")
  screenshot "$name"
  last_screenshot="$screenshots_dir/$name.png"
}

# What a failure prints: the app log and the screen as it was.
print_failure_context() {
  step_screenshot failure
  [ -f "$e2e_home/app.log" ] && sed 's/^/  log: /' "$e2e_home/app.log" >&2
  [ -s "$loopback/requests" ] && sed 's/^/  last provider request: /' <(tail -n1 "$loopback/requests") >&2
  [ -s "$e2e_home/openbox.log" ] && sed 's/^/  openbox: /' "$e2e_home/openbox.log" >&2
  xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || echo "  no window manager on the display" >&2
  echo "last screenshot: $last_screenshot" >&2
}

fail() {
  echo "FAIL: $*" >&2
  print_failure_context
  exit 1
}

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds or SECONDS of
# real time have passed (a slow check on a loaded machine does not stretch it).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# wait_on_app SECONDS COMMAND...: wait_for, failing at once if the app exits.
wait_on_app() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    kill -0 "$app_pid" 2>/dev/null || fail "the app exited"
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

start_sound() {
  local pulse_dir="$e2e_home/pulse"
  mkdir -p -m 0700 "$pulse_dir"
  export XDG_RUNTIME_DIR="$pulse_dir" PULSE_SERVER="unix:$pulse_dir/native"
  HOME="$e2e_home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix socket=$pulse_dir/native" \
    --load="module-null-sink sink_name=vsink rate=16000 channels=1" >"$pulse_dir/log" 2>&1 &
  desktop_pids+=($!)
  wait_for 20 pactl info >/dev/null 2>&1 || fail "no private PulseAudio server"
  pactl set-default-source vsink.monitor || fail "no virtual microphone"
}

# make_speech FILE TEXT: French speech of TEXT as a WAV file.
make_speech() { espeak-ng -v fr -w "$e2e_home/$1" "$2" || fail "espeak-ng failed"; }
play_speech() { paplay -d vsink "$e2e_home/$1"; }

start_loopback_server() {
  mkdir -p "$loopback/files"
  echo "fail" >"$loopback/answer"
  "$python" "$helpers/loopback_server.py" "$loopback" &
  desktop_pids+=($!)
  wait_for 20 test -s "$loopback/port" || fail "the loopback server did not start"
  loopback_url="http://127.0.0.1:$(cat "$loopback/port")"
}
provider_answers() { printf '%s' "$1" >"$loopback/answer"; }
# last_request_has FIELD TEXT: whether the provider's last request holds TEXT
# in FIELD (a jq path), as true or false.
last_request_has() { tail -n1 "$loopback/requests" | jq --arg text "$2" "$1 | tostring | contains(\$text)"; }
provider_requests() { [ -f "$loopback/requests" ] && wc -l <"$loopback/requests" || echo 0; }

# A Secret Service on the private bus, unlocked (its password must not be
# empty), so that the app's key lookups never start one through the bus.
start_keyring() {
  printf 'e2e-desktop' | HOME="$e2e_home" gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$e2e_home/keyring.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 20 bus_has_name org.freedesktop.secrets || fail "the Secret Service did not start"
}
bus_has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null \
    | grep -q "\"$1\""
}

start_tray_watcher() {
  tray_items="$e2e_home/tray-items"
  "$python" "$helpers/sni_watcher.py" serve "$tray_items" &
  desktop_pids+=($!)
  wait_for 10 test -e "$tray_items" || fail "the tray watcher did not start"
}
tray() { "$python" "$helpers/sni_watcher.py" "$@"; }

# The app's page bridge, read from bridge.json, and its event stream.
follow_events() {
  bridge_file="$e2e_home/.cache/com.quenlar.voice/bridge.json"
  wait_for 30 test -s "$bridge_file" || fail "no bridge.json"
  local port token
  port=$(jq -r .port "$bridge_file")
  token=$(jq -r .token "$bridge_file")
  events="$e2e_home/events"
  curl -sN -D "$events.headers" "http://127.0.0.1:$port/ipc/events?token=$token" >"$events" &
  desktop_pids+=($!)
  # The stream is open once its response headers have arrived.
  wait_for 30 test -s "$events.headers" || fail "no event stream"
}

# events_mark: where the next scenario's events begin.
events_mark() { wc -l <"$events"; }
# event_data MARK NAME: the data lines of NAME events since MARK.
event_data() { tail -n "+$(($1 + 1))" "$events" | grep -A1 "^event: $2\$" | sed -n 's/^data: //p'; }
# has_event MARK NAME [TEXT]: whether a NAME event (holding TEXT) came since MARK.
has_event() { event_data "$1" "$2" | grep -qF -- "${3:-}"; }
# overlay_states MARK: the overlay states written since MARK, repeats folded.
overlay_states() { event_data "$1" recording:state | jq -r .state | uniq | paste -sd' '; }

# The key sequence a user's keyboard would send.
keys_down() { "$python" "$helpers/xtest_key.py" down "$@"; }
keys_up() { "$python" "$helpers/xtest_key.py" up "$@"; }

# open_target NAME [CLASS]: a GTK text window of class UloTarget (or CLASS)
# showing what lands in $e2e_home/NAME.txt; sets `opened` to its X window once
# it is mapped. Not for a command substitution: its process must join
# desktop_pids in this shell.
open_target() {
  local output="$e2e_home/$1.txt" class=${2:-UloTarget} pid id
  "$text_window" "$output" "$class" >/dev/null 2>&1 &
  pid=$!
  desktop_pids+=($pid)
  target_pids+=($pid)
  # GTK's unmapped group leader carries the same name: take the mapped one.
  for _ in $(seq 1 100); do
    for id in $(xdotool search --all --pid "$pid" --name "^$class\$" 2>/dev/null); do
      is_viewable "$id" && opened=$id && return 0
    done
    sleep 0.1
  done
  fail "the text window $1 did not open"
}
target_text() { cat "$e2e_home/$1.txt" 2>/dev/null; }
target_shows() { [ "$(target_text "$1")" = "$2" ]; }

# focus WINDOW: activates it and waits until the window manager agrees.
focus() {
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  wait_for 10 test "$(active_window)" = "$1" || fail "window $1 did not take the focus"
}

# The clipboard as any other program sees it; xclip keeps owning it in the
# foreground until another owner takes it.
set_clipboard() {
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 10 clipboard_is "$1" || fail "xclip did not take the clipboard"
}
clipboard() { timeout 5 xclip -selection clipboard -o 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# change_settings JQ_FILTER: applies the filter to the current settings.
change_settings() {
  local settings
  settings=$(invoke get_settings | jq -c "$1") || fail "cannot read the settings"
  invoke update_settings "{\"settings\": $settings}" >/dev/null || fail "update_settings refused $1"
}

overlay_state() { invoke overlay_current_state | jq -r .; }
overlay_is() { [ "$(overlay_state)" = "$1" ]; }
# The text before cleanup of the latest dictation (not shown to the pages).
latest_raw_text() {
  "$python" -c 'import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute(
    "select raw_text from transcriptions order by created_at desc limit 1").fetchone()
print(row[0] if row and row[0] is not None else "")' "$e2e_home/.local/share/com.quenlar.voice/history.db"
}
latest_history() { invoke history_list '{"limit": 1}' | jq -c '.[0]'; }

# scenario TITLE: announces the next scenario with the time spent so far.
scenario() { echo "-- $1 (at ${SECONDS} s)"; }
