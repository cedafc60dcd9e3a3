#!/usr/bin/env bash
# One dictation through the binary as a page would run it: the headless app
# with a generated model, a private PulseAudio whose default microphone hears
# what is played into a null sink, espeak-ng speech, and the event stream.
set -euo pipefail

binary=$(realpath "$1")
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
export OMP_WAIT_POLICY=passive

pulse_dir="$e2e_home/pulse"
mkdir -p -m 0700 "$pulse_dir"
export XDG_RUNTIME_DIR="$pulse_dir" PULSE_SERVER="unix:$pulse_dir/native"
events_pid=""
stop_helpers() {
  [ -n "$events_pid" ] && kill "$events_pid" 2>/dev/null || true
  [ -f "$pulse_dir/pid" ] && kill "$(cat "$pulse_dir/pid")" 2>/dev/null || true
  e2e_cleanup || true
}
trap stop_helpers EXIT

HOME="$e2e_home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-native-protocol-unix socket=$pulse_dir/native" \
  --load="module-null-sink sink_name=vsink rate=16000 channels=1" >"$pulse_dir/log" 2>&1 &
echo $! >"$pulse_dir/pid"
for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source vsink.monitor || fail "no private PulseAudio server"

models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$(dirname "$binary")/tools/ulo-make-test-model" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null
espeak-ng -v fr -w "$e2e_home/speech.wav" "Bonjour, je dicte une phrase de test pour Aurelo."

start_app "$binary"
bridge="$e2e_home/.cache/com.quenlar.voice/bridge.json"
port=$(jq -r .port "$bridge")
token=$(jq -r .token "$bridge")
curl -sN "http://127.0.0.1:$port/ipc/events?token=$token" >"$e2e_home/events" &
events_pid=$!

# The settings change also proves the event stream is subscribed before the dictation starts.
for _ in $(seq 1 100); do
  invoke update_settings "{\"settings\": $(invoke get_settings | jq -c '.cleanupEnabled = false')}" >/dev/null
  grep -q '^event: settings:updated' "$e2e_home/events" && break
  sleep 0.1
done
grep -q '^event: settings:updated' "$e2e_home/events" || fail "the event stream did not connect"
invoke start_recording >/dev/null || fail "start_recording failed"
check "is_recording while recording" true "$(invoke is_recording)"
# The microphone takes a moment to open: speak once its first block is metered.
for _ in $(seq 1 100); do grep -q '^event: audio:volume' "$e2e_home/events" && break; sleep 0.1; done
paplay -d vsink "$e2e_home/speech.wav"
sleep 0.3
result=$(invoke stop_recording) || fail "stop_recording failed: $result"
echo "result: $result"
check "is_recording after stop" false "$(invoke is_recording)"
duration=$(jq -r .durationMs <<<"$result")
[ "$duration" -ge 2000 ] || fail "durationMs $duration is shorter than the speech"
check "language" fr-FR "$(jq -r .language <<<"$result")"
text=$(jq -r .text <<<"$result")
raw=$(jq -r .rawText <<<"$result")
check "history rows" "$([ -n "$raw" ] && echo 1 || echo 0)" "$(invoke history_count)"
check "second stop refused" 1 "$(invoke stop_recording >/dev/null 2>&1; echo $?)"

recording_states() {
  grep -A1 '^event: recording:state' "$e2e_home/events" | sed -n 's/^data: //p' | jq -r .state | uniq | paste -sd' '
}
# The overlay goes back to idle a moment after "done".
for _ in $(seq 1 100); do [[ "$(recording_states)" == *idle ]] && break; sleep 0.1; done
states=$(recording_states)
check "overlay states" "listening processing done idle" "$states"
volumes=$(grep -c '^event: audio:volume' "$e2e_home/events" || true)
[ "$volumes" -ge 20 ] || fail "only $volumes audio:volume events"
finals=$(grep -c '^event: transcription:final' "$e2e_home/events" || true)
check "final event only with text" "$([ -n "$text" ] && echo 1 || echo 0)" "$finals"
# No desktop to paste into: the refusal reaches the pages, the dictation still completes.
if [ -n "$text" ]; then
  grep -A1 '^event: app:error' "$e2e_home/events" | grep -q '"code":"keyboard"' || fail "no keyboard error event"
fi

stop_app TERM || fail "the app did not stop cleanly"
echo "dictation: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
