#!/usr/bin/env bash
# The application in a GNOME Wayland session with the desktop portal
# (xdg-desktop-portal + GNOME's back end) on mutter 43 headless. The app
# keeps XWayland's clipboard and asks the portal for its RemoteDesktop
# keyboard at start; the test answers the portal's dialog as a person would.
# Proven here: allowed → the paste chord reaches a native Wayland GTK window
# (exactly the dictated text lands, history equals it, the clipboard a
# Wayland client had copied comes back, the guidance says the paste reaches
# every window), and command mode copies a native window's selection and
# replaces it; the portal gone with the session →
# a warning and the XWayland-only paste; refused → a warning and the
# XWayland-only paste; quitting while the dialog waits neither hangs nor
# leaves the dialog. Screenshots: build/screenshots/wayland-mutter-portal-*.png.
# Skipped with a message where mutter or the GNOME portal is missing.
#   mutter_portal.sh <ulo-voice binary>
set -u
binary=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.bash"
source "$here/../check.bash"
source "$here/../desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$here/../desktop/harness.bash"
source "$here/mutter.bash"
export OMP_WAIT_POLICY=passive

spoken_phrase="Le total fait vingt-trois euros."
expected_text="Le total fait 23 €."

app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
# quit_app: SIGTERM; fails the test when the app hangs at quit. Sets
# quit_status.
quit_app() {
  kill -TERM "$app_pid"
  wait_for 60 app_gone || fail "the app did not quit within 60 s"
  quit_status=0
  wait "$app_pid" || quit_status=$?
  app_pid=""
  rm -f "$e2e_home/.cache/com.quenlar.voice/bridge.json"
}
start_gnome_app() {
  start_desktop_app XDG_CURRENT_DESKTOP=GNOME ULO_MODEL_BASE_URL="$loopback_url" \
    ULO_ANTHROPIC_BASE_URL="$loopback_url" ANTHROPIC_API_KEY=sk-ant-e2e-gnome
  follow_events
}
paste_reach() { invoke permissions_guidance | jq -r .pasteReach; }

# open_wayland_target NAME: a native Wayland GTK text window, which mutter
# focuses when it is shown; its snapshot is the screenshot (no client may
# read another's window on GNOME).
open_wayland_target() {
  GDK_BACKEND=wayland "$text_window" "$e2e_home/$1.txt" UloTarget \
    "$screenshots_dir/wayland-mutter-portal-$2.png" >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 30 test -e "$e2e_home/$1.txt" || fail "the Wayland text window $1 did not show"
  # Shown is not yet focused: a dictation started in between would capture
  # the window the focus came from.
  wait_for 10 test -e "$e2e_home/$1.txt.focused" || fail "the Wayland text window $1 got no keyboard focus"
}

allowed_keyboard_pastes_into_a_native_window() {
  scenario "RemoteDesktop allowed: dictation into a native Wayland window"
  local mark final entry
  start_gnome_app
  allow_remote_desktop
  wait_for 60 grep -q "RemoteDesktop keyboard allowed" "$e2e_home/app.log" ||
    fail "the app did not get the RemoteDesktop keyboard"
  wait_on_app 60 grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the model was not loaded"
  check "allowed: guidance says the paste reaches every window" all "$(paste_reach)"
  change_settings '.cleanupEnabled = false'
  wayland_copy "presse-papiers d'avant"
  open_wayland_target dictee 02-dictation-pasted
  mark=$(events_mark)
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 30 has_event "$mark" audio:volume || fail "the microphone did not open"
  play_speech speech.wav
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 120 has_event "$mark" transcription:final || fail "no transcription:final event"
  final=$(event_data "$mark" transcription:final | tail -n1 | jq -r .text)
  check "allowed: text" "$expected_text" "$final"
  wait_for 30 target_shows dictee "$final"
  check "allowed: exactly the text in the native window" "$final" "$(target_text dictee)"
  entry=$(latest_history)
  check "allowed: history text" "$final" "$(jq -r .text <<<"$entry")"
  check "allowed: no focused application (GNOME tells none)" "" "$(jq -r '.appContext // ""' <<<"$entry")"
  wait_for 10 wayland_clipboard_is "presse-papiers d'avant"
  check "allowed: clipboard given back to Wayland clients" "presse-papiers d'avant" "$(wayland_clipboard)"
}

# The window's selection, as the primary selection holds it.
selection_is() { [ "$(timeout 5 wl-paste -p -n 2>/dev/null)" = "$1" ]; }
mutter_keys() { "$python" "$helpers/mutter_keys.py" "$@" || fail "mutter_keys.py $* failed"; }

command_mode_replaces_a_native_selection() {
  scenario "RemoteDesktop allowed: command mode over a selection in a native Wayland window"
  local mark requests_before
  change_settings '.commandModeEnabled = true'
  provider_answers "Bonjour à toutes et à tous."
  wayland_copy "à garder"
  open_wayland_target commande 03-command-replaced
  mutter_keys text "salut tout le monde"
  wait_on_app 20 target_shows commande "salut tout le monde" || fail "command: the text was not typed"
  mutter_keys chord Control_L a
  wait_on_app 10 selection_is "salut tout le monde" || fail "command: the text was not selected"
  requests_before=$(provider_requests)
  mark=$(events_mark)
  HOME="$e2e_home" "$binary" command-toggle || fail "ulo-voice command-toggle exited with $?"
  wait_on_app 30 has_event "$mark" audio:volume || fail "the microphone did not open"
  play_speech instruction.wav
  HOME="$e2e_home" "$binary" command-toggle || fail "ulo-voice command-toggle exited with $?"
  wait_on_app 120 target_shows commande "Bonjour à toutes et à tous."
  check "command: the selection replaced" "Bonjour à toutes et à tous." "$(target_text commande)"
  [ "$(provider_requests)" -gt "$requests_before" ] || fail "command: no request reached the provider"
  check "command: the selection sent" "true" "$(last_request_has .messages "salut tout le monde")"
  wait_for 10 wayland_clipboard_is "à garder"
  check "command: clipboard given back to Wayland clients" "à garder" "$(wayland_clipboard)"
}

ended_session_falls_back_to_xwayland() {
  scenario "the portal goes away with the RemoteDesktop session"
  stop_portal
  wait_for 30 grep -q "the desktop ended the RemoteDesktop session" "$e2e_home/app.log" ||
    fail "the app did not warn that the session ended"
  check "ended: guidance says the paste reaches XWayland windows" xwayland "$(paste_reach)"
  quit_app
  check "ended: quits cleanly" 0 "$quit_status"
  start_portal
}

refused_keyboard_keeps_xwayland_paste() {
  scenario "RemoteDesktop refused: XWayland-only paste"
  start_gnome_app
  cancel_remote_desktop
  wait_for 60 grep -q "RemoteDesktop keyboard unavailable.*refused" "$e2e_home/app.log" ||
    fail "the app did not warn that the RemoteDesktop keyboard was refused"
  check "refused: guidance says the paste reaches XWayland windows" xwayland "$(paste_reach)"
  quit_app
  check "refused: quits cleanly" 0 "$quit_status"
}

quit_while_the_dialog_waits() {
  scenario "quit while the RemoteDesktop dialog waits for the user"
  start_gnome_app
  wait_for 60 dialog_shown || fail "the portal showed no RemoteDesktop dialog"
  quit_app
  check "dialog open: quits cleanly" 0 "$quit_status"
  wait_for 30 dialog_gone
  check "dialog open: the dialog went with the app" "" "$(remote_desktop_dialog)"
}

require_app_tools
require_mutter_tools
require_portal_tools
mkdir -p "$screenshots_dir"
rm -f "$screenshots_dir"/wayland-mutter-portal-*.png
start_session_bus
start_sound
start_mutter
start_keyring
start_portals
start_loopback_server
make_speech speech.wav "$spoken_phrase"
make_speech instruction.wav "Rends ce texte plus poli."
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --phrase " $spoken_phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the test model"

allowed_keyboard_pastes_into_a_native_window
command_mode_replaces_a_native_selection
ended_session_falls_back_to_xwayland
refused_keyboard_keeps_xwayland_paste
quit_while_the_dialog_waits

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
echo "e2e_wayland_mutter_portal: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
