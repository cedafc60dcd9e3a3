#!/usr/bin/env bash
# Global shortcuts through the desktop portal, served by KDE's back end: the
# portal frontend (XDG_CURRENT_DESKTOP=KDE), xdg-desktop-portal-kde and KDE's
# shortcut service kglobalaccel on Xvfb, on a private session bus. The app is
# told it runs in a Wayland session whose compositor it cannot reach (no
# socket under that name), so it takes the X11 input of the display (Xvfb, as
# XWayland would be) and the portal's shortcuts.
# Proven here: the portal chosen and logged; both shortcuts registered in the
# desktop under their French descriptions, with no settings page opened at
# start; the guidance reports every window reached; a key the user assigns
# in the desktop is logged; a key changed in our settings afterwards is
# refused (the desktop keeps its own) and the desktop's key still fires; a
# real key held (XTest) makes one press and one release out of the
# keyboard's repeats, so a hold dictation lands its text;
# the command shortcut reaches command mode; the app quits cleanly.
# Screenshot: build/screenshots/kde-shortcuts-01-dictation-landed.png.
# Not proven: kwin_wayland itself (kglobalaccel runs alone on X11 here).
# Skipped with a message where a KDE component is missing.
#   kde_shortcuts.sh <ulo-voice binary>
set -u
binary=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.bash"
source "$here/../check.bash"
source "$here/../desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$here/../desktop/harness.bash"
source "$here/kde.bash"
export OMP_WAIT_POLICY=passive

spoken_phrase="Le total fait vingt-trois euros."
expected_text="Le total fait 23 €."

# The whole display, numbered in step order: build/screenshots/kde-shortcuts-*.png.
step_screenshot() {
  shot_number=$((shot_number + 1))
  local name
  name=$(printf 'kde-shortcuts-%02d-%s' "$shot_number" "$1")
  screenshot "$name"
  last_screenshot="$screenshots_dir/$name.png"
}

# events_of MARK NAME SHORTCUT: how many NAME events for SHORTCUT (null: the
# dictation's, "command") came since MARK.
events_of() { event_data "$1" "$2" | jq -c "select(.shortcut == $3)" | wc -l; }
recording_is() { [ "$(invoke is_recording)" = "$1" ]; }
log_has() { grep -qF -- "$1" "$e2e_home/app.log"; }

portal_chosen_and_shortcuts_registered() {
  scenario "the portal's shortcuts chosen and registered in the desktop"
  log_has 'shortcuts="desktop-portal"' || fail "the portal's shortcuts were not chosen"
  wait_for 30 log_has "desktop portal shortcuts" || fail "the shortcuts were not bound"
  local actions
  actions=$(kglobalaccel -o /kglobalaccel -m org.kde.KGlobalAccel.allActionsForComponent "['ulo_voice']")
  for described in "'dictation', 'ulo_voice', 'Aurelo : dictée'" "'command', 'ulo_voice', 'Aurelo : mode commande'"; do
    grep -qF -- "$described" <<<"$actions" || fail "kglobalaccel lacks [$described]: $actions"
  done
  check "no settings page opened at start" "" "$(cat "$e2e_home/opened" 2>/dev/null)"
  # Plasma 5.27 registers the shortcuts as the session opens, without a key,
  # and takes no suggestion later: nothing fires until the user sets one.
  wait_for 30 log_has "the desktop holds the dictation shortcut without a key" ||
    fail "the keyless dictation shortcut was not reported"
  check "guidance: no key bound yet" "none" "$(invoke permissions_guidance | jq -r .shortcutReach)"
  check "guidance: keys set in the desktop" "desktop" "$(invoke permissions_guidance | jq -r .shortcutKeysSetIn)"
  check "status: the desktop holds no key yet" "null" "$(invoke shortcuts_status | jq -c .desktopKeys.dictation)"
}

user_assigns_keys() {
  scenario "keys assigned in the desktop's settings"
  assign_key dictation "Aurelo : dictée" "$ctrl_alt_f"
  assign_key command "Aurelo : mode commande" "$ctrl_alt_c"
  wait_for 30 log_has "dictation=Ctrl+Alt+F" || fail "the app did not log the desktop's new keys"
  check "guidance: shortcuts reach once bound" "all" "$(invoke permissions_guidance | jq -r .shortcutReach)"
  check "status: the desktop's key" "Ctrl+Alt+F" "$(invoke shortcuts_status | jq -r .desktopKeys.dictation)"
}

# The user picks another key in our settings: the desktop would keep its
# own, so the change is refused, named as the desktop's, and the old key
# goes on firing (the hold below).
changed_key_is_refused() {
  scenario "a key changed in our settings while the desktop holds the shortcuts"
  local settings refusal
  settings=$(invoke get_settings | jq -c '.shortcutRecord = "Control+Alt+KeyG"') || fail "cannot read the settings"
  refusal=$(invoke update_settings "{\"settings\": $settings}" 2>&1) &&
    fail "a key the desktop does not fire was reported registered"
  grep -qF "le bureau garde la touche de ce raccourci (Ctrl+Alt+F)" <<<"$refusal" ||
    fail "the refusal does not send the user to the desktop's settings: $refusal"
  check "settings after the refusal: our key" "AltRight" "$(invoke get_settings | jq -r .shortcutRecord)"
  check "status after the refusal: our key" "AltRight" "$(invoke shortcuts_status | jq -r .recording)"
  check "status after the refusal: the desktop's key" "Ctrl+Alt+F" "$(invoke shortcuts_status | jq -r .desktopKeys.dictation)"
}

hold_dictation_lands() {
  scenario "a held shortcut: one press, one release, the text lands"
  local mark
  open_target dictee
  focus "$opened"
  mark=$(events_mark)
  activated_before=$(activations)
  keys_down Control_L Alt_L f
  wait_on_app 30 recording_is true || fail "holding the shortcut started no dictation"
  wait_on_app 30 has_event "$mark" audio:volume || fail "the microphone did not open"
  play_speech speech.wav
  keys_up f Alt_L Control_L
  wait_on_app 120 target_shows dictee "$expected_text" || fail "the dictation did not land: '$(target_text dictee)'"
  check "hold: history text" "$expected_text" "$(latest_history | jq -r .text)"
  step_screenshot dictation-landed
  # The keyboard repeated the held keys all along; the app saw one press.
  [ "$(($(activations) - activated_before))" -gt 1 ] || fail "the desktop sent no repeated press to fold"
  check "hold: presses reported" 1 "$(events_of "$mark" shortcut:pressed null)"
  check "hold: releases reported" 1 "$(events_of "$mark" shortcut:released null)"
}

command_shortcut_reaches_command_mode() {
  scenario "the command shortcut"
  local mark
  mark=$(events_mark)
  keys_down Control_L Alt_L c
  wait_on_app 30 test "$(events_of "$mark" shortcut:pressed '"command"')" = 1 || fail "no command press reached the app"
  keys_up c Alt_L Control_L
  wait_on_app 30 test "$(events_of "$mark" shortcut:released '"command"')" = 1 || fail "no command release reached the app"
  check "command: dictation not started" false "$(invoke is_recording)"
}

require_app_tools
require_kde_tools
rm -f "$screenshots_dir"/kde-shortcuts-*.png
start_desktop
start_sound
start_kde_shortcuts
make_speech speech.wav "$spoken_phrase"
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --phrase " $spoken_phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the test model"

start_desktop_app WAYLAND_DISPLAY=wayland-absent XDG_CURRENT_DESKTOP=KDE GDK_BACKEND=x11
follow_events
wait_for 60 grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the model was not loaded"
change_settings '.cleanupEnabled = false | .commandModeEnabled = true'

portal_chosen_and_shortcuts_registered
user_assigns_keys
changed_key_is_refused
hold_dictation_lands
command_shortcut_reaches_command_mode

portal_leaving_turns_shortcuts_off() {
  scenario "the portal leaves the bus"
  stop_portal_frontend
  wait_on_app 30 log_has "global shortcuts are off" || fail "the app did not notice the portal leaving"
  check "guidance once the portal left" "none" "$(invoke permissions_guidance | jq -r .shortcutReach)"
  stop_app TERM || fail "the app did not stop cleanly"
}

next_start_keeps_the_desktops_keys() {
  scenario "the next start: the desktop's keys kept and firing, no settings page"
  start_portal_frontend KDE
  start_desktop_app WAYLAND_DISPLAY=wayland-absent XDG_CURRENT_DESKTOP=KDE GDK_BACKEND=x11
  wait_for 30 log_has "the desktop keeps its keys" || fail "the shortcuts were not found in place"
  log_has "dictation=Ctrl+Alt+F" && log_has "command=Ctrl+Alt+C" || fail "the desktop's keys were not kept"
  check "no settings page opened at the next start" "" "$(cat "$e2e_home/opened" 2>/dev/null)"
  wait_for 60 log_has "Whisper model loaded" || fail "the model was not loaded"
  keys_down Control_L Alt_L f
  wait_on_app 30 recording_is true || fail "the kept key started no dictation"
  keys_up f Alt_L Control_L
  wait_on_app 60 recording_is false || fail "releasing the kept key did not end the dictation"
  stop_app TERM || fail "the app did not stop cleanly"
}

# GNOME 43's portal offers no GlobalShortcuts: the app falls back to what
# the session has. (A running KDE back end would serve any desktop.)
without_a_back_end_the_app_falls_back() {
  scenario "a desktop whose portal has no global shortcuts"
  stop_portal_frontend
  kill "$kde_portal_pid"
  wait_for 30 eval '! bus_has_name org.freedesktop.impl.portal.desktop.kde' || fail "the KDE back end did not stop"
  start_portal_frontend GNOME
  start_desktop_app WAYLAND_DISPLAY=wayland-absent XDG_CURRENT_DESKTOP=GNOME GDK_BACKEND=x11
  log_has "desktop portal shortcuts unavailable" || fail "the missing portal shortcuts were not logged"
  log_has 'shortcuts="x11"' || fail "the fallback was not logged"
  check "guidance without the portal's shortcuts" "xwayland" "$(invoke permissions_guidance | jq -r .shortcutReach)"
  stop_app TERM || fail "the app did not stop cleanly"
}

portal_leaving_turns_shortcuts_off
next_start_keeps_the_desktops_keys
without_a_back_end_the_app_falls_back

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
echo "e2e_wayland_kde_shortcuts: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
