# A private PulseAudio server for the end-to-end scripts: its default
# microphone hears what is played into the null sink `vsink`. Sourced after
# lib.bash; the caller stops it with stop_private_pulse on every exit path.

pulse_dir="$e2e_home/pulse"
pulse_pid=""

start_private_pulse() {
  mkdir -p -m 0700 "$pulse_dir"
  export XDG_RUNTIME_DIR="$pulse_dir" PULSE_SERVER="unix:$pulse_dir/native"
  HOME="$e2e_home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix socket=$pulse_dir/native" \
    --load="module-null-sink sink_name=vsink rate=16000 channels=1" >"$pulse_dir/log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-source vsink.monitor || fail "no private PulseAudio server"
}

stop_private_pulse() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
}
