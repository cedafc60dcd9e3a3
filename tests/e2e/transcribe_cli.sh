#!/usr/bin/env bash
# `ulo-voice transcribe` as a user runs it: a generated model, WAV files made
# by sox, the exit codes and the --explain record.
set -euo pipefail

binary=$(realpath "$1")
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_WAIT_POLICY=passive

"$make_model" model.bin >/dev/null
# 0.5 s of silence, 1 s of a 150 Hz tone, 0.5 s of silence; 44.1 kHz stereo.
sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 150 vol 0.25 pad 0.5 0.5

fail() { echo "FAIL: $*" >&2; exit 1; }

"$binary" transcribe --model model.bin --language fr-FR --term Figma --explain tone.wav >out.txt 2>err.txt ||
  fail "transcribe exited $? ($(cat err.txt))"
[[ $(wc -l <out.txt) -eq 1 ]] || fail "expected one line of text, got: $(cat out.txt)"
explain=$(grep '^{' err.txt) || fail "no --explain record in: $(cat err.txt)"
# No GPU here (a software Vulkan device is not picked by itself): the CPU.
for expected in '"audioCtx":512' '"language":"fr"' '"prompt":"Notes de dictée mentionnant Figma."' '"decoded":true' \
  '"backend":"cpu"' '"device":"'; do
  [[ $explain == *"$expected"* ]] || fail "--explain lacks $expected: $explain"
done

expect_exit_2() {
  local status=0
  "$binary" transcribe "$@" >/dev/null 2>err.txt || status=$?
  [[ $status -eq 2 ]] || fail "transcribe $* exited $status, expected 2"
  [[ -s err.txt ]] || fail "transcribe $* printed no message"
}
echo "plain text" >notes.wav
expect_exit_2 --model model.bin missing.wav
expect_exit_2 --model model.bin notes.wav
expect_exit_2 --model missing.bin tone.wav
"$binary" transcribe --model model.bin --backend tpu tone.wav >/dev/null 2>err.txt && fail "--backend tpu was accepted"
grep -q "backend" err.txt || fail "--backend tpu message: $(cat err.txt)"
GGML_VK_VISIBLE_DEVICES=none expect_exit_2 --model model.bin --backend gpu tone.wav
grep -q "no GPU device" err.txt || fail "no-GPU message: $(cat err.txt)"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" expect_exit_2 tone.wav
grep -q "no model installed" err.txt || fail "no-model message: $(cat err.txt)"

echo "transcribe_cli: 1 passed, 0 failed"
