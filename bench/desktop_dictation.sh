#!/usr/bin/env bash
# The whole application on a private desktop (the end-to-end tier's harness):
# time from the shortcut's release to the text shown in a GTK text window,
# for a 5 s and a 20 s dictation with a generated base-sized model that says a
# fixed phrase (live transcription on, cleanup off); then CPU and resident
# memory of the process and of its web processes over an idle run with the
# four web views.
#   desktop_dictation.sh BINARY [IDLE_SECONDS (default 600)] [RUNS (default 3)]
set -u
binary=$(realpath "$1")
idle_seconds=${2:-600}
runs=${3:-3}
tests_e2e="$(cd "$(dirname "$0")/../tests/e2e" && pwd)"
source "$tests_e2e/lib.bash"
source "$tests_e2e/desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$tests_e2e/desktop/harness.bash"

require_app_tools
start_desktop
start_sound

phrase="Le total fait vingt-trois euros."
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --base --q5_0 --phrase " $phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null \
  || fail "cannot make the base-sized model"

# speech_of SECONDS: French speech repeated and cut to exactly that length.
make_speech sentence.wav "Je dicte une phrase assez longue pour mesurer le temps que prend la transcription."
speech_of() {
  "$python" - "$e2e_home/sentence.wav" "$e2e_home/speech-$1.wav" "$1" <<'EOF'
import sys, wave
with wave.open(sys.argv[1]) as source:
    params, frames = source.getparams(), source.readframes(source.getnframes())
wanted = int(float(sys.argv[3]) * params.framerate) * params.sampwidth * params.nchannels
with wave.open(sys.argv[2], "wb") as out:
    out.setparams(params)
    out.writeframes((frames * (wanted // len(frames) + 1))[:wanted])
EOF
}

start_desktop_app
wait_for 300 grep -q "Whisper engine warmed up" "$e2e_home/app.log" || fail "the model did not warm up"
change_settings '.cleanupEnabled = false | .liveTranscription = true | .overlayPosition = "bottom-center"'

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# measure SECONDS: appends each run's release-to-text time to `measured`.
measure() {
  local seconds=$1 run released
  measured=()
  speech_of "$seconds"
  for run in $(seq 1 "$runs"); do
    open_target "bench-$seconds-$run"
    focus "$opened"
    keys_down Alt_R
    wait_for 20 overlay_is listening || fail "the dictation did not start"
    play_speech "speech-$seconds.wav"
    keys_up Alt_R
    released=$(now_ms)
    # Present at all: live segments of a long dictation may each say the phrase.
    until [ -n "$(target_text "bench-$seconds-$run")" ]; do
      [ $(($(now_ms) - released)) -lt 120000 ] || fail "no text 120 s after the release"
      sleep 0.01
    done
    measured+=($(($(now_ms) - released)))
    wait_for 20 overlay_is idle
    kill -TERM "${target_pids[-1]}"
  done
}
summary() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print "min " a[1] " ms, median " a[int((NR+1)/2)] " ms, max " a[NR] " ms"}'; }

measure 5
echo "release to text in the target, 5 s dictation, $runs runs: $(summary "${measured[@]}")"
measure 20
echo "release to text in the target, 20 s dictation, $runs runs: $(summary "${measured[@]}")"

# Idle: the target windows closed, the app's four web views alive.
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }
web_pids=$(descendants "$app_pid")
ticks_of() { local pid total=0; for pid in "$@"; do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0))); done; echo $total; }
rss_kib() { local pid total=0; for pid in "$@"; do total=$((total + $(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0))); done; echo $total; }
sleep 5
app_ticks=$(ticks_of "$app_pid")
web_ticks=$(ticks_of $web_pids)
app_rss_start=$(rss_kib "$app_pid")
web_rss_start=$(rss_kib $web_pids)
sleep "$idle_seconds"
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
echo "idle ${idle_seconds} s, four web views: app CPU $(percent $(($(ticks_of "$app_pid") - app_ticks))) %," \
  "RSS $((app_rss_start / 1024)) -> $(($(rss_kib "$app_pid") / 1024)) MiB;" \
  "web processes ($(echo $web_pids | wc -w)) CPU $(percent $(($(ticks_of $web_pids) - web_ticks))) %," \
  "RSS $((web_rss_start / 1024)) -> $(($(rss_kib $web_pids) / 1024)) MiB"
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=""
