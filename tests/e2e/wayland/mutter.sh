#!/usr/bin/env bash
# The application in a GNOME Wayland session: mutter 43 headless with
# XWayland. mutter offers neither the virtual-keyboard nor the data-control
# protocol, so the app falls back to its X11 input through XWayland. Proven
# here: that fallback (logged), the guidance the onboarding gets (GNOME, paste
# reaches XWayland windows, GNOME's custom shortcuts offered), XWayland's
# clipboard mirrored to native Wayland clients both ways, and a dictation
# started by `ulo-voice toggle` landing in an XWayland GTK window with the
# clipboard a native Wayland client had copied given back to Wayland clients.
# No desktop portal runs here: the keys reach XWayland windows only (the
# portal's keyboard is proven in mutter_portal.sh). Skipped with a message
# where mutter is missing.
#   mutter.sh <ulo-voice binary>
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

xwayland_clipboard_is_mirrored() {
  scenario "XWayland's clipboard and the Wayland clipboard are one"
  set_clipboard "copié dans XWayland"
  wait_for 10 wayland_clipboard_is "copié dans XWayland"
  check "mirror: X11 copy read by a Wayland client" "copié dans XWayland" "$(wayland_clipboard)"
  wayland_copy "copié sous Wayland"
  check "mirror: Wayland copy read through XWayland" "copié sous Wayland" "$(clipboard)"
  check "mirror: Wayland copy read by a Wayland client" "copié sous Wayland" "$(wayland_clipboard)"
}

guidance_says_what_gnome_allows() {
  scenario "the permissions guidance on GNOME"
  local guidance
  guidance=$(invoke permissions_guidance)
  check "guidance: session" wayland "$(jq -r .session <<<"$guidance")"
  check "guidance: desktop" gnome "$(jq -r .desktop <<<"$guidance")"
  check "guidance: paste reaches" xwayland "$(jq -r .pasteReach <<<"$guidance")"
  check "guidance: GNOME shortcuts offered" gnome "$(jq -r .desktopShortcuts <<<"$guidance")"
}

dictation_lands_in_an_xwayland_window() {
  scenario "dictation into an XWayland window on GNOME"
  local mark final
  change_settings '.cleanupEnabled = false'
  wayland_copy "presse-papiers d'avant"
  GDK_BACKEND=x11 open_target dictee
  focus "$opened"
  mark=$(events_mark)
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 30 has_event "$mark" audio:volume || fail "the microphone did not open"
  play_speech speech.wav
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 120 has_event "$mark" transcription:final || fail "no transcription:final event"
  final=$(event_data "$mark" transcription:final | tail -n1 | jq -r .text)
  check "dictation: text" "$expected_text" "$final"
  wait_for 30 target_shows dictee "$final"
  check "dictation: exactly the text in the target" "$final" "$(target_text dictee)"
  check "dictation: focused application" "UloTarget" "$(latest_history | jq -r .appContext)"
  wait_for 10 wayland_clipboard_is "presse-papiers d'avant"
  check "dictation: clipboard given back to Wayland clients" "presse-papiers d'avant" "$(wayland_clipboard)"
  import -window "$opened" "$screenshots_dir/wayland-mutter-01-dictation-pasted.png" 2>/dev/null
}

require_app_tools
require_mutter_tools
mkdir -p "$screenshots_dir"
rm -f "$screenshots_dir"/wayland-mutter-*.png
start_session_bus
start_sound
start_mutter
start_keyring
make_speech speech.wav "$spoken_phrase"
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --phrase " $spoken_phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the test model"

xwayland_clipboard_is_mirrored
start_desktop_app XDG_CURRENT_DESKTOP=GNOME
follow_events
grep -q 'desktop abilities chosen.* clipboard="x11" chords="remote-desktop-portal"' "$e2e_home/app.log" ||
  fail "the app did not fall back to XWayland's input"
wait_for 30 grep -q "RemoteDesktop keyboard unavailable" "$e2e_home/app.log" ||
  fail "without a desktop portal the app did not say its keys stay on XWayland"
wait_for 60 grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the model was not loaded"
guidance_says_what_gnome_allows
dictation_lands_in_an_xwayland_window

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
echo "e2e_wayland_mutter: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
