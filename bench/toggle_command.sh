#!/usr/bin/env bash
# Wall time of `ulo-voice toggle` and `ulo-voice invoke ping` (and the CPU
# time of a toggle, with perf) against a running headless instance (a
# generated model, a private PulseAudio microphone, so that each toggle really
# starts or stops a dictation): min, median and max of RUNS runs each, every
# run a fresh process as a desktop shortcut starts it.
#   toggle_command.sh BINARY [RUNS (default 20)]
set -u
binary=$(realpath "$1")
runs=${2:-20}
tests_e2e="$(cd "$(dirname "$0")/../tests/e2e" && pwd)"
source "$tests_e2e/lib.bash"
source "$tests_e2e/pulse.bash"
export OMP_WAIT_POLICY=passive
trap 'stop_private_pulse; e2e_cleanup' EXIT
start_private_pulse

models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$(dirname "$binary")/tools/ulo-make-test-model" --phrase " Bonjour." "$models/ggml-large-v3-turbo-q5_0.bin" \
  >/dev/null || fail "cannot make the model"
start_app "$binary"
invoke update_settings "{\"settings\": $(invoke get_settings | jq -c '.cleanupEnabled = false')}" >/dev/null ||
  fail "update_settings failed"

summary() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "min %.1f ms, median %.1f ms, max %.1f ms\n", a[1], a[int((NR+1)/2)], a[NR]}'; }
# time_runs COMMAND...: fills `times` with the wall time of each run, in ms
# (bash's own clock: no process of its own around the one measured).
time_runs() {
  local run start end
  times=()
  for run in $(seq 1 "$runs"); do
    start=$EPOCHREALTIME
    HOME="$e2e_home" "$@" >/dev/null 2>"$e2e_home/stderr" || fail "$* failed: $(cat "$e2e_home/stderr")"
    end=$EPOCHREALTIME
    times+=("$(awk -v a="$end" -v b="$start" 'BEGIN { print (a - b) * 1000 }')")
    # The next toggle finds the dictation started or ended.
    sleep 0.3
  done
}

# What any process start costs on this machine now: on a loaded machine most
# of a toggle's wall time is waiting for a processor, as it is for this.
time_runs /bin/true
echo "/bin/true:     $(summary "${times[@]}")"
time_runs "$binary" invoke ping
echo "invoke ping:   $(summary "${times[@]}")"
time_runs "$binary" toggle
echo "toggle:        $(summary "${times[@]}")"
# The CPU time of one toggle's process, steadier than its wall time.
cpu_ms() { HOME="$e2e_home" perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {printf "%.1f", $1}'; }
if command -v perf >/dev/null && [ -n "$(cpu_ms /bin/true)" ]; then
  times=()
  for run in $(seq 1 "$runs"); do times+=("$(cpu_ms "$binary" toggle)"); sleep 0.3; done
  echo "toggle, CPU:   $(summary "${times[@]}")"
fi
stop_app TERM || true
