#!/usr/bin/env bash
# One dictation through the binary as a page would run it: the headless app
# with a generated model, a private PulseAudio whose default microphone hears
# what is played into a null sink, espeak-ng speech, and the event stream.
set -euo pipefail

binary=$(realpath "$1")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
export OMP_WAIT_POLICY=passive

source "$(dirname "$0")/pulse.bash"
events_pid=""
stop_helpers() {
  [ -n "$events_pid" ] && kill "$events_pid" 2>/dev/null || true
  stop_private_pulse
  e2e_cleanup || true
}
trap stop_helpers EXIT
start_private_pulse

models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
# The model says this for any audio; the text steps write the amount in figures.
"$(dirname "$binary")/tools/ulo-make-test-model" --phrase " Le total fait vingt-trois euros." \
  "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null
espeak-ng -v fr -w "$e2e_home/speech.wav" "Bonjour, je dicte une phrase de test pour Aurelo."

start_app "$binary"
bridge="$e2e_home/.cache/com.quenlar.voice/bridge.json"
port=$(jq -r .port "$bridge")
token=$(jq -r .token "$bridge")
curl -sN "http://127.0.0.1:$port/ipc/events?token=$token" >"$e2e_home/events" &
events_pid=$!

# wait_for PATTERN: polls the event stream (30 s at most) for a line.
wait_for() {
  for _ in $(seq 1 300); do grep -q "$1" "$e2e_home/events" && return 0; sleep 0.1; done
  return 1
}
# Settings are saved again until the stream carries their event: then it is connected.
settings=$(invoke get_settings | jq -c '.cleanupEnabled = false')
connected=""
for _ in $(seq 1 50); do
  invoke update_settings "{\"settings\": $settings}" >/dev/null
  grep -q '^event: settings:updated$' "$e2e_home/events" && { connected=1; break; }
  sleep 0.2
done
[ -n "$connected" ] || fail "the event stream did not connect"
invoke start_recording >/dev/null || fail "start_recording failed"
check "is_recording while recording" true "$(invoke is_recording)"
# The microphone takes a moment to open: speak once its first block is metered.
wait_for '^event: audio:volume$' || fail "no audio:volume event"
paplay -d vsink "$e2e_home/speech.wav"
sleep 0.3
result=$(invoke stop_recording) || fail "stop_recording failed: $result"
echo "result: $result"
check "is_recording after stop" false "$(invoke is_recording)"
duration=$(jq -r .durationMs <<<"$result")
[ "$duration" -ge 2000 ] || fail "durationMs $duration is shorter than the speech"
check "language" fr-FR "$(jq -r .language <<<"$result")"
check "final text" "Le total fait 23 €." "$(jq -r .text <<<"$result")"
check "raw text" "Le total fait 23 €." "$(jq -r .rawText <<<"$result")"
check "history rows" 1 "$(invoke history_count)"
check "second stop refused" 1 "$(invoke stop_recording >/dev/null 2>&1; echo $?)"
# The overlay goes back to idle 700 ms after "done".
wait_for '"state":"idle"' || fail "the overlay did not return to idle"

states=$(grep -A1 '^event: recording:state' "$e2e_home/events" | sed -n 's/^data: //p' | jq -r .state | uniq | paste -sd' ')
check "overlay states" "listening processing done idle" "$states"
volumes=$(grep -c '^event: audio:volume' "$e2e_home/events" || true)
[ "$volumes" -ge 20 ] || fail "only $volumes audio:volume events"
finals=$(grep -A1 '^event: transcription:final' "$e2e_home/events" | sed -n 's/^data: //p' | jq -r .text | paste -sd'|')
check "one final event with the text" "Le total fait 23 €." "$finals"
# No desktop to paste into: the refusal reaches the pages, the dictation still completes.
grep -A1 '^event: app:error' "$e2e_home/events" | grep -q '"code":"keyboard"' || fail "no keyboard error event"

stop_app TERM || fail "the app did not stop cleanly"
echo "dictation: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
