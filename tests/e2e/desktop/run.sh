#!/usr/bin/env bash
# The whole application on a private desktop, as a user meets it: Xvfb,
# openbox, a compositor, a private session bus with a tray watcher, a private
# PulseAudio with a virtual microphone fed by espeak-ng, a loopback server for
# the model download and the language-model provider, GTK text windows as the
# applications dictated into, and ulo-voice on a temp HOME without a model.
# One instance goes through the scenarios in order: first run and model
# download, hold dictation, toggle dictation with the focus moved, a
# dictation with the microphone kept open whose speech starts with the press,
# dictation through whisper.cpp's server (killed the second time), cleanup (answered,
# then failing), the correction by a model server on this machine, command
# mode (through the provider, then that server), cancel from the overlay,
# spoken formatting in strict local mode, the settings window's page released
# once closed and built anew, quit from the tray. Screenshots of
# each step: build/screenshots/desktop-app-*.png.
#   run.sh <ulo-voice binary>
set -u
binary=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.bash"
source "$here/../check.bash"
source "$here/../desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$here/harness.bash"
for scenario in "$here"/scenarios/*.bash; do source "$scenario"; done
# Recognition threads that sleep while they wait: spinning slows a busy machine.
export OMP_WAIT_POLICY=passive

require_app_tools
rm -f "$screenshots_dir"/desktop-app-*.png
start_desktop
start_sound
start_loopback_server
start_keyring
start_tray_watcher
# Under the 4 s after which a dictation may be cut into segments: the model
# says its phrase once.
make_speech speech.wav "$spoken_phrase"
make_speech instruction.wav "Rends ce texte plus poli."

# Closed windows give their pages back after 3 s instead of 30.
start_desktop_app ULO_MODEL_BASE_URL="$loopback_url" ULO_ANTHROPIC_BASE_URL="$loopback_url" \
  ANTHROPIC_API_KEY=sk-ant-e2e-desktop ULO_PAGE_RELEASE_DELAY_MS=3000
follow_events

first_run_downloads_the_model
hold_dictation_lands_in_the_focused_window
toggle_dictation_lands_where_it_began
warm_microphone_keeps_the_first_word
server_dictation_falls_back_when_the_server_dies
cleanup_answers_then_fails
correction_runs_on_this_machine
command_mode_replaces_the_selection
command_mode_on_this_machine
cancel_from_the_overlay_keeps_nothing
spoken_formatting_in_strict_local_mode
closed_settings_window_is_built_anew
quit_from_the_tray_keeps_the_data

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
exit $((failures > 0))
