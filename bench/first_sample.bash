# The method of the first-sample benchmarks (bench/first_sample.sh, through
# the X11 hotkey and `ulo-voice toggle`; bench/first_sample_portal.sh, through
# the desktop portal's shortcuts): a private PulseAudio's default microphone
# is a pipe source fed by bench/first_sample_player.py, which writes silence
# in real time and, in the chunk just before each press, starts a 1 kHz tone
# of exactly 1,000 ms. The app records in toggle mode and keeps each
# dictation's audio (`kept-dictation.wav`): where the tone ends in that
# recording, 1,000 ms minus that position is the press → first sample time.
# Brings the desktop tests' harness; the script sets `binary` and `here` (the
# bench folder) beforehand, and starts a desktop and a sound server.
tests_e2e="$here/../tests/e2e"
source "$tests_e2e/lib.bash"
source "$tests_e2e/desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
source "$tests_e2e/desktop/harness.bash"
export OMP_WAIT_POLICY=passive
tone_ms=1000

# The pipe source, and the player that feeds it and presses the keys.
start_player() {
  local fifo="$e2e_home/microphone.fifo"
  pactl load-module module-pipe-source source_name=vmic file="$fifo" format=s16le rate=16000 channels=1 \
    >/dev/null || fail "no pipe source"
  pactl set-default-source vmic || fail "cannot make the pipe source the default microphone"
  # A pipe source reads its pipe only while someone records: this recorder
  # keeps it read all along, as a microphone is sampled all along, so that
  # what a stream opened later gets is what is heard at that time.
  parec -d vmic --raw >/dev/null &
  desktop_pids+=($!)
  mkfifo "$e2e_home/player.in" "$e2e_home/player.out"
  HOME="$e2e_home" "$python" "$here/first_sample_player.py" "$fifo" "$binary" \
    <"$e2e_home/player.in" >"$e2e_home/player.out" &
  desktop_pids+=($!)
  exec 7>"$e2e_home/player.in" 8<"$e2e_home/player.out"
}
# player COMMAND: sends one command and waits until its action was sent.
player() {
  local answer
  echo "$1" >&7
  read -r -t 10 answer <&8 && [ "$answer" = done ] || fail "the player did not answer $1"
}

# tone_in WAV: where the tone starts and ends in the recording, in ms (from
# 1 ms windows); "none" when the recording holds no tone.
tone_in() {
  "$python" - "$1" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as recording:
    rate, frames = recording.getframerate(), recording.readframes(recording.getnframes())
samples = struct.unpack(f"<{len(frames) // 2}h", frames)
window = rate // 1000
levels = [math.sqrt(sum(x * x for x in samples[i:i + window]) / window) for i in range(0, len(samples) - window + 1, window)]
loud = max(levels, default=0)
if loud < 1000:
    print("none")
    sys.exit()
tone = [i for i, level in enumerate(levels) if level > loud / 3]
print(tone[0], tone[-1] + 1)
EOF
}

not_recording() { ! overlay_is listening && ! overlay_is processing; }

# dictation PRESS STOP: one dictation started with the player's PRESS
# command and stopped with STOP 2 s later; sets `figure`.
dictation() {
  local mark
  wait_for 30 not_recording || fail "the previous dictation did not end"
  rm -f "$kept"
  mark=$(events_mark)
  player "$1"
  wait_on_app 10 has_event "$mark" audio:volume || fail "the dictation did not start"
  sleep $((tone_ms / 1000 + 1))
  player "$2"
  wait_on_app 30 test -s "$kept" || fail "the dictation's audio was not kept"
  local tone
  tone=$(tone_in "$kept")
  figure=$([ "$tone" = none ] && echo none || echo $((tone_ms - ${tone#* })))
}

# check_method KEY: the method's own check, with dictations started and
# stopped by the player's KEY command: a tone played in the middle of a
# dictation lasts exactly as long in the recording.
check_method() {
  rm -f "$kept"
  player "$1"
  sleep 1
  player tone
  sleep $((tone_ms / 1000 + 1))
  player "$1"
  wait_on_app 30 test -s "$kept" || fail "the dictation's audio was not kept"
  local tone
  tone=$(tone_in "$kept")
  [ "$tone" != none ] && [ "${tone%% *}" -gt 0 ] || fail "method check: the tone is not inside the recording"
  echo "method check: a ${tone_ms} ms tone lasts $((${tone#* } - ${tone%% *})) ms in the recording"
}

summary() {
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "median %d ms, max %d ms", a[int((NR+1)/2)], a[NR]}'
}

# series NAME PRESS STOP MINUTES: `presses` dictations with "Micro toujours
# prêt" at MINUTES (0: cold; otherwise after one dictation not counted).
series() {
  local name=$1 press=$2 stop=$3 minutes=$4 figures=()
  change_settings ".keepMicrophoneOpenMinutes = $minutes"
  [ "$minutes" = 0 ] || dictation "$press" "$stop"
  for _ in $(seq 1 "$presses"); do
    dictation "$press" "$stop"
    [ "$figure" = none ] && fail "$name: no tone in the recording (more than $tone_ms ms lost)"
    figures+=("$figure")
    # A cold press must find the microphone closed again.
    [ "$minutes" = 0 ] && sleep 1
  done
  echo "$name: ${figures[*]}" >&2
  printf '%-42s %s\n' "press → first sample, $name:" "$(summary "${figures[@]}")"
}

# start_recording_app [VAR=VALUE...]: the app, with its environment, set to
# record in toggle mode and keep each dictation's audio: its recognition
# server is a loopback port nobody listens on, so every recognition fails at
# once and the audio is kept for a retry.
start_recording_app() {
  start_desktop_app "$@"
  follow_events
  # The first start measures the models' speed on every core: not while measuring.
  wait_for 120 grep -q "model speed measured" "$e2e_home/app.log"
  local closed_port
  closed_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  change_settings ".mode = \"toggle\" | .cleanupEnabled = false | .liveTranscription = false
    | .recognizer = \"server\" | .recognizerKind = \"whispercpp\" | .recognizerUrl = \"http://127.0.0.1:$closed_port\""
}
kept="$e2e_home/.local/share/com.quenlar.voice/kept-dictation.wav"
