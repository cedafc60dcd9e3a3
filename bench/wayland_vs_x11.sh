#!/usr/bin/env bash
# Press → "listening" and release → text in the target, the same dictation on
# the X11 desktop (Xvfb, openbox, XTest key presses) and on a headless Sway
# (a `bindsym` running `ulo-voice toggle`, fired through the virtual keyboard:
# what a wlroots user without the `input` group binds), in one run, toggle
# mode, the generated tiny model that says one phrase. Prints min, median and
# max of each. Times are taken when the event or the text arrives (stamped on
# arrival), not when a poll notices it.
#   wayland_vs_x11.sh BINARY [RUNS (default 5)]
set -u
binary=$(realpath "$1")
runs=${2:-5}
tests_e2e="$(cd "$(dirname "$0")/../tests/e2e" && pwd)"
source "$tests_e2e/lib.bash"
source "$tests_e2e/check.bash"
source "$tests_e2e/desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$tests_e2e/desktop/harness.bash"
source "$tests_e2e/wayland/sway.bash"
export OMP_WAIT_POLICY=passive

require_app_tools
require_sway_tools
phrase="Le total fait vingt-trois euros."
start_session_bus
start_sound
make_speech speech.wav "$phrase"
install_model() {
  local models="$e2e_home/.local/share/com.quenlar.voice/models"
  mkdir -p "$models"
  "$make_model" --phrase " $phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the model"
}
install_model

now_ms() { echo $(($(date +%s%N) / 1000000)); }
ms_of() { awk -v t="$1" 'BEGIN { printf "%d", t * 1000 }'; }
summary() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print "min " a[1] " ms, median " a[int((NR+1)/2)] " ms, max " a[NR] " ms"}'; }

# The event stream again, each line stamped on arrival (bash's clock, no
# process per line), so that a slow poll does not stretch what is measured.
stamp_events() {
  local port token
  port=$(jq -r .port "$bridge_file")
  token=$(jq -r .token "$bridge_file")
  stamped="$e2e_home/events.stamped"
  : >"$stamped"
  curl -sN "http://127.0.0.1:$port/ipc/events?token=$token" |
    while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >>"$stamped" &
  desktop_pids+=($!)
}
# listening_after SECONDS: when the first "listening" state came after that time.
listening_after() {
  awk -v after="$1" '$1 >= after && /"state":"listening"/ { print $1; exit }' "$stamped"
}
has_listening_after() { [ -n "$(listening_after "$1")" ]; }
# The text window saves by renaming: the file's time is when the text arrived.
shown_at() { stat -c %.6Y "$e2e_home/$1.txt"; }

# run_dictations PRESS RELEASE OPEN_TARGET NAME: `runs` dictations into
# targets NAME-1, NAME-2...; fills `to_listening` and `to_text`.
run_dictations() {
  local press=$1 release=$2 open=$3 name=$4 run mark pressed released listening
  to_listening=()
  to_text=()
  for run in $(seq 1 "$runs"); do
    "$open" "$name-$run"
    mark=$(events_mark)
    pressed=$EPOCHREALTIME
    $press
    wait_for 30 has_listening_after "$pressed" || fail "no listening state"
    listening=$(listening_after "$pressed")
    to_listening+=($(ms_of "$(awk -v a="$listening" -v b="$pressed" 'BEGIN { print a - b }')"))
    wait_on_app 20 has_event "$mark" audio:volume || fail "the microphone did not open"
    play_speech speech.wav
    released=$EPOCHREALTIME
    $release
    wait_for 60 target_shows "$name-$run" "Le total fait 23 €." || fail "no text in the target"
    to_text+=($(ms_of "$(awk -v a="$(shown_at "$name-$run")" -v b="$released" 'BEGIN { print a - b }')"))
    wait_for 20 overlay_is idle
  done
}

start_app_here() {
  start_desktop_app
  follow_events
  stamp_events
  wait_for 120 grep -q "Whisper engine warmed up" "$e2e_home/app.log" || fail "the model did not warm up"
  change_settings '.cleanupEnabled = false | .mode = "toggle"'
}
stop_app_here() {
  kill -TERM "$app_pid"
  wait "$app_pid"
  app_pid=""
  # The next instance's bridge is waited for through this file.
  rm -f "$bridge_file"
}

# X11: the right Alt pressed and released through XTest.
start_desktop
start_app_here
x11_open() { open_target "$1"; focus "$opened"; }
x11_toggle() { keys_down Alt_R && keys_up Alt_R; }
run_dictations x11_toggle x11_toggle x11_open x11
x11_listening=("${to_listening[@]}")
x11_text=("${to_text[@]}")
stop_app_here

# Sway: Alt+F9 bound to the toggle command, pressed through the virtual keyboard.
unset DISPLAY
start_sway
# As a user binds it: Sway runs the command through `sh -c`, the assignment
# costs no process of its own (`env` would be one more start per press).
swaymsg "bindsym Mod1+F9 exec HOME=$e2e_home $binary toggle" >/dev/null || fail "cannot bind the toggle"
start_app_here
sway_open() { open_wayland_target "$1" "UloBench$run"; }
sway_toggle() { wtype -M alt -k F9 -m alt; }
run_dictations sway_toggle sway_toggle sway_open sway
stop_app_here

echo "press to listening, X11 (XTest key):           $(summary "${x11_listening[@]}")"
echo "press to listening, Sway (bindsym → toggle):   $(summary "${to_listening[@]}")"
echo "release to text, X11 (XTest, paste):           $(summary "${x11_text[@]}")"
echo "release to text, Sway (virtual keyboard):      $(summary "${to_text[@]}")"
