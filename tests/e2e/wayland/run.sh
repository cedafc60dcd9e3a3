#!/usr/bin/env bash
# The application on a headless Sway desktop, dictating into native Wayland
# windows: the shortcut is `ulo-voice toggle` bound in the desktop (Sway has
# no input devices here), the text goes through the data-control clipboard
# and the virtual keyboard, the focused application comes from the
# foreign-toplevel list. The app's own windows are XWayland windows. A
# private PulseAudio microphone fed by espeak-ng, a loopback provider and a
# generated model that says one phrase. Screenshots: build/screenshots/wayland-sway-*.png.
#   run.sh <ulo-voice binary>
set -u
binary=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.bash"
source "$here/../check.bash"
source "$here/../desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$here/../desktop/harness.bash"
source "$here/sway.bash"
export OMP_WAIT_POLICY=passive

spoken_phrase="Le total fait vingt-trois euros."
expected_text="Le total fait 23 €."

# toggle_and_speak SUBCOMMAND SPEECH MARK: a toggle, the speech once the
# microphone hears, the toggle again.
toggle_and_speak() {
  ulo_toggle "$1"
  wait_on_app 30 has_event "$3" audio:volume || fail "the microphone did not open after $1"
  play_speech "$2"
  ulo_toggle "$1"
}

# The window's selection, as the primary selection holds it.
selection_is() { [ "$(timeout 5 wl-paste -p -n 2>/dev/null)" = "$1" ]; }

dictation_lands_in_the_native_window() {
  scenario "dictation into a native Wayland window"
  local mark final entry
  change_settings '.cleanupEnabled = false'
  set_clipboard "presse-papiers d'avant"
  open_wayland_target dictee
  mark=$(events_mark)
  toggle_and_speak toggle speech.wav "$mark"
  wait_on_app 120 has_event "$mark" transcription:final || fail "no transcription:final event"
  final=$(event_data "$mark" transcription:final | tail -n1 | jq -r .text)
  check "dictation: text" "$expected_text" "$final"
  wait_for 30 target_shows dictee "$final"
  check "dictation: exactly the text in the target" "$final" "$(target_text dictee)"
  entry=$(latest_history)
  check "dictation: history text" "$final" "$(jq -r .text <<<"$entry")"
  check "dictation: focused application" "UloTarget" "$(jq -r .appContext <<<"$entry")"
  wait_for 10 clipboard_is "presse-papiers d'avant"
  check "dictation: clipboard given back" "presse-papiers d'avant" "$(clipboard)"
  wait_for 10 overlay_is idle
  check "dictation: overlay states" "listening processing done idle" "$(overlay_states "$mark")"
  step_screenshot dictation-pasted
}

output_count() { swaymsg -t get_outputs | jq length; }
more_outputs_than() { [ "$(output_count)" -gt "$1" ]; }

# A monitor plugged in during the session: the compositor announces a new
# global to every client, long after start-up.
a_monitor_added_keeps_the_app_running() {
  scenario "a monitor added during the session"
  local outputs
  outputs=$(output_count)
  swaymsg create_output >/dev/null || fail "swaymsg create_output failed"
  wait_for 10 more_outputs_than "$outputs" || fail "sway added no output"
  # The announcement reaches the app's connection a moment later.
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || fail "the app exited when a monitor was added"
  check "monitor added: the bridge still answers" "pong" "$(invoke ping | jq -r .)"
}

command_mode_replaces_the_selection() {
  scenario "command mode over a selection in a native Wayland window"
  local mark requests_before
  change_settings '.commandModeEnabled = true'
  provider_answers "Bonjour à toutes et à tous."
  open_wayland_target commande UloCommand
  wtype "salut tout le monde"
  wait_on_app 20 target_shows commande "salut tout le monde" || fail "command: the text was not typed"
  # wtype puts its keys in the order given: a key after the A keeps it off the
  # highest key code, which GTK's shortcut lookup misses.
  wtype -M ctrl a -m ctrl -k Shift_L
  wait_on_app 10 selection_is "salut tout le monde" || fail "command: the text was not selected"
  set_clipboard "à garder"
  focus_app UloCommand
  requests_before=$(provider_requests)
  mark=$(events_mark)
  toggle_and_speak command-toggle instruction.wav "$mark"
  wait_on_app 120 target_shows commande "Bonjour à toutes et à tous."
  check "command: the selection replaced" "Bonjour à toutes et à tous." "$(target_text commande)"
  [ "$(provider_requests)" -gt "$requests_before" ] || fail "command: no request reached the provider"
  check "command: the selection sent" "true" "$(last_request_has .messages "salut tout le monde")"
  wait_for 10 clipboard_is "à garder"
  check "command: clipboard given back" "à garder" "$(clipboard)"
  step_screenshot command-replaced
  wait_for 10 overlay_is idle
}

require_app_tools
require_sway_tools
rm -f "$screenshots_dir"/wayland-sway-*.png
start_session_bus
start_sound
start_sway
start_loopback_server
start_keyring
make_speech speech.wav "$spoken_phrase"
make_speech instruction.wav "Rends ce texte plus poli."
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --phrase " $spoken_phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the test model"

start_desktop_app ULO_MODEL_BASE_URL="$loopback_url" ULO_ANTHROPIC_BASE_URL="$loopback_url" \
  ANTHROPIC_API_KEY=sk-ant-e2e-wayland
follow_events
grep -q 'desktop abilities chosen.* clipboard="data-control" chords="virtual-keyboard" typing="virtual-keyboard" focus="foreign-toplevel"' \
  "$e2e_home/app.log" || fail "the app did not choose the compositor's protocols"
wait_for 60 grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the model was not loaded"

dictation_lands_in_the_native_window
a_monitor_added_keeps_the_app_running
command_mode_replaces_the_selection

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
echo "e2e_wayland_sway: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
