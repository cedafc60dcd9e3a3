#!/usr/bin/env bash
# CPU time the headless application uses in the 10 s after a recognition ends
# (the warm-up decode of a model found at start), with the environment a user
# has (no OpenMP wait policy set). Usage: idle_cpu.sh BINARY
set -u
binary=$1
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
home=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$home"' EXIT

models="$home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --q5_0 "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || exit 1
env -u DISPLAY -u OMP_WAIT_POLICY HOME="$home" NO_COLOR=1 "$binary" --headless >"$home/log" 2>&1 &
pid=$!
until grep -q "Whisper engine warmed up\|Whisper warm-up failed" "$home/log"; do
  kill -0 "$pid" 2>/dev/null || { echo "the app exited"; exit 1; }
  sleep 0.05
done

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
kill -TERM "$pid"
wait "$pid"
pid=""
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "CPU time in the 10 s after a recognition: %.2f s (goal <= 0.1 s)\n", t / hz }'
