#!/usr/bin/env bash
# CPU the headless application uses while a dictation records and nothing is
# being recognised (live transcription and cleanup off): 20 s from the default
# microphone of a private PulseAudio server, whose null sink plays French
# speech in a loop. Prints the process CPU time over the wall time, and the
# busiest threads. Usage: recording_cpu.sh BINARY [SECONDS]
set -u
binary=$(realpath "$1")
seconds=${2:-20}
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
home=$(mktemp -d)
pulse_dir="$home/pulse"
mkdir -p -m 0700 "$pulse_dir"
export XDG_RUNTIME_DIR="$pulse_dir" PULSE_SERVER="unix:$pulse_dir/native"
pid="" pulse_pid="" speaker_pid=""
cleanup() {
  [ -n "$speaker_pid" ] && kill "$speaker_pid" 2>/dev/null
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

# A sound card's usual format, so the capture resamples as it would on a desktop.
HOME="$home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-native-protocol-unix socket=$pulse_dir/native" \
  --load="module-null-sink sink_name=vsink rate=48000 channels=2" >"$pulse_dir/log" 2>&1 &
pulse_pid=$!
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source vsink.monitor || { echo "no PulseAudio server"; exit 1; }
espeak-ng -v fr -w "$home/speech.wav" "Bonjour, je dicte une phrase assez longue pour mesurer le coût de l'enregistrement." || exit 1
(while true; do paplay -d vsink "$home/speech.wav" 2>/dev/null; done) &
speaker_pid=$!

models="$home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || exit 1
env -u DISPLAY HOME="$home" NO_COLOR=1 "$binary" --headless >"$home/log" 2>&1 &
pid=$!
until grep -q "Whisper engine warmed up\|Whisper warm-up failed" "$home/log"; do
  kill -0 "$pid" 2>/dev/null || { echo "the app exited"; exit 1; }
  sleep 0.05
done
invoke() { HOME="$home" "$binary" invoke "$@"; }
settings=$(invoke get_settings | jq -c '.liveTranscription = false | .cleanupEnabled = false')
invoke update_settings "{\"settings\": $settings}" >/dev/null || exit 1
invoke start_recording >/dev/null || { echo "start_recording failed"; exit 1; }
until grep -q "starting audio capture" "$home/log"; do sleep 0.05; done
sleep 1

hz=$(getconf CLK_TCK)
# tid name utime+stime, for every thread of the app
threads() {
  for task in /proc/"$pid"/task/*; do
    awk -v tid="${task##*/}" -v name="$(cat "$task/comm")" '{ print tid, name, $14 + $15 }' "$task/stat" 2>/dev/null
  done
}
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
threads >"$home/before"
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
wall_ns=$(( $(date +%s%N) - start ))
threads >"$home/after"
invoke stop_recording >/dev/null || echo "stop_recording failed"

awk -v t=$((after - before)) -v hz="$hz" -v ns="$wall_ns" 'BEGIN {
  printf "CPU while recording (no recognition): %.2f %% of one core over %.1f s (goal <= 3 %%)\n", 100 * t / hz / (ns / 1e9), ns / 1e9 }'
echo "busiest threads (CPU seconds over the recording):"
join <(sort "$home/before") <(sort "$home/after") |
  awk -v hz="$hz" '$5 - $3 > 0 { printf "  %-20s %.2f s\n", $2, ($5 - $3) / hz }' | sort -k2 -rn | head -8
kill -TERM "$pid"
wait "$pid"
pid=""
