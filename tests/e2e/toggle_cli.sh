#!/usr/bin/env bash
# `ulo-voice toggle` and `command-toggle` as a desktop's own shortcut runs
# them, answered by the small front program alone: nothing to reach without
# an instance; against the headless app with a generated model and a private
# PulseAudio microphone, a first toggle starts a dictation and a second one
# ends it with the text in the history; a command-toggle reaches command mode
# (the Sway tier runs it to the end).
set -euo pipefail

binary=$(realpath "$1")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
export OMP_WAIT_POLICY=passive

# The toggles run a copy of the `ulo-voice` front program with no application
# beside it: they must reach the instance by themselves, without it (and the
# desktop libraries it loads).
client="$e2e_home/client/ulo-voice"
mkdir -p "$(dirname "$client")" && cp "$binary" "$client"
check "another command needs the application" 127 "$("$client" --version >/dev/null 2>&1; echo $?)"

# toggle_status SUBCOMMAND: its exit status, its error text in $e2e_home/stderr.
toggle_status() {
  local status=0
  HOME="$e2e_home" "$client" "$1" 2>"$e2e_home/stderr" || status=$?
  echo "$status"
}
check "toggle without an instance" 2 "$(toggle_status toggle)"
grep -q "no running ulo-voice instance" "$e2e_home/stderr" || fail "no message: $(cat "$e2e_home/stderr")"
check "command-toggle without an instance" 2 "$(toggle_status command-toggle)"
"$binary" --help | grep -q "command-toggle" || fail "--help does not list command-toggle"

source "$(dirname "$0")/pulse.bash"
stop_helpers() {
  stop_private_pulse
  e2e_cleanup || true
}
trap stop_helpers EXIT
start_private_pulse

models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$(dirname "$binary")/tools/ulo-make-test-model" --phrase " Le total fait vingt-trois euros." \
  "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null
espeak-ng -v fr -w "$e2e_home/speech.wav" "Bonjour, je dicte une phrase de test."

start_app "$binary"
# Command mode needs a language-model service to start: one on this machine
# that is never reached (the session fails before asking it).
settings=$(invoke get_settings | jq -c '.cleanupEnabled = false | .commandModeEnabled = true
  | .llmProvider = "openai" | .llmBaseUrl = "http://127.0.0.1:1/v1" | .llmModel = "qwen2.5:3b"')
invoke update_settings "{\"settings\": $settings}" >/dev/null || fail "update_settings failed"

# until_true SECONDS COMMAND...: polls COMMAND's output until it prints true.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  until [ "$("$@")" = true ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
recording_is() { [ "$(invoke is_recording)" = "$1" ] && echo true || echo false; }
history_has() { [ "$(invoke history_count)" = "$1" ] && echo true || echo false; }

check "first toggle" 0 "$(toggle_status toggle)"
until_true 30 recording_is true || fail "the first toggle started no dictation"
# The microphone takes a moment to open before it hears anything.
sleep 1
paplay -d vsink "$e2e_home/speech.wav"
check "second toggle" 0 "$(toggle_status toggle)"
until_true 60 history_has 1 || fail "the second toggle left no history entry"
check "is_recording after the second toggle" false "$(invoke is_recording)"
check "history text" "Le total fait 23 €." "$(invoke history_list '{"limit": 1}' | jq -r '.[0].text')"

# Without a desktop the command session starts and then fails to copy the
# selection (no key synthesis); it stays held until stopped, which shows that
# command-toggle reached command mode, not a dictation.
check "command-toggle" 0 "$(toggle_status command-toggle)"
for _ in $(seq 1 300); do [ "$(invoke command_mode_is_running)" = true ] && break; sleep 0.1; done
check "a command session is held" true "$(invoke command_mode_is_running)"
check "a dictation is not started by command-toggle" false "$(invoke is_recording)"

stop_app TERM || fail "the app did not stop cleanly"
echo "toggle_cli: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
