#!/usr/bin/env bash
# The Vulkan back end on Mesa's software device (lavapipe): the same phrase
# model gives the same text through the GPU path as through the CPU, and the
# app by itself leaves that CPU-type device alone.
# Usage: lavapipe.sh ULO_VOICE GPU_BACKEND   (GPU_BACKEND: "Vulkan" or "none")
# Exits 77 (skipped) without a Vulkan build or without lavapipe.
set -euo pipefail

binary=$(realpath "$1")
gpu_backend=${2:-none}
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
skip() { echo "vulkan_lavapipe: skipped: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $gpu_backend == Vulkan ]] || skip "this build has no Vulkan back end (see 'Vulkan back end' in the configure output)"
icd=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
[[ -f $icd ]] || skip "lavapipe is not installed ($icd; Debian package mesa-vulkan-drivers)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_WAIT_POLICY=passive
# Only the software device, whatever GPUs this machine has.
export VK_ICD_FILENAMES=$icd

# The smallest shape whisper.cpp loads: lavapipe is slow.
"$make_model" --phrase " Bonjour tout le monde." model.bin >/dev/null
sox -n -r 16000 -c 1 -b 16 tone.wav synth 2 sine 150 vol 0.25 pad 0.5 0.5

"$binary" transcribe --model model.bin --backend cpu tone.wav >cpu.txt 2>cpu.err || fail "CPU run: $(cat cpu.err)"
[[ $(cat cpu.txt) == "Bonjour tout le monde." ]] || fail "CPU text: $(cat cpu.txt)"

# A CPU-type device is not a suitable GPU: without being named, auto stays on the CPU.
"$binary" transcribe --model model.bin --backend auto --explain tone.wav >auto.txt 2>auto.err ||
  fail "auto run: $(cat auto.err)"
[[ $(grep '^{' auto.err) == *'"backend":"cpu"'* ]] || fail "auto took lavapipe: $(grep '^{' auto.err)"

# Named (device 0 of the only driver left), it is taken.
GGML_VK_VISIBLE_DEVICES=0 "$binary" transcribe --model model.bin --backend gpu --explain tone.wav >gpu.txt 2>gpu.err ||
  fail "Vulkan run: $(cat gpu.err)"
explain=$(grep '^{' gpu.err) || fail "no --explain record in: $(cat gpu.err)"
[[ $explain == *'"backend":"Vulkan0"'* ]] || fail "not on the Vulkan device: $explain"
[[ $explain == *'"device":"llvmpipe'* ]] || fail "not on lavapipe: $explain"
[[ $(cat gpu.txt) == "$(cat cpu.txt)" ]] || fail "Vulkan text '$(cat gpu.txt)' differs from the CPU's '$(cat cpu.txt)'"

echo "vulkan_lavapipe: 3 passed, 0 failed"
