#!/usr/bin/env bash
# The Vulkan back end on Mesa's software device (lavapipe): the same phrase
# model gives the same text through the GPU path as through the CPU.
set -euo pipefail

binary=$(realpath "$1")
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMP_WAIT_POLICY=passive

fail() { echo "FAIL: $*" >&2; exit 1; }

icd=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
[[ -f $icd ]] || fail "lavapipe is not installed ($icd; Debian package mesa-vulkan-drivers)"
"$make_model" --phrase " Bonjour tout le monde." model.bin >/dev/null
sox -n -r 16000 -c 1 -b 16 tone.wav synth 2 sine 150 vol 0.25 pad 0.5 0.5

"$binary" transcribe --model model.bin --backend cpu tone.wav >cpu.txt 2>cpu.err || fail "CPU run: $(cat cpu.err)"
# lavapipe is a CPU-type device, which ggml only takes when named.
VK_ICD_FILENAMES=$icd GGML_VK_VISIBLE_DEVICES=0 \
  "$binary" transcribe --model model.bin --backend gpu --explain tone.wav >gpu.txt 2>gpu.err ||
  fail "Vulkan run: $(cat gpu.err)"
explain=$(grep '^{' gpu.err) || fail "no --explain record in: $(cat gpu.err)"
[[ $explain == *'"backend":"Vulkan0"'* ]] || fail "not on the Vulkan device: $explain"
[[ $(cat cpu.txt) == "Bonjour tout le monde." ]] || fail "CPU text: $(cat cpu.txt)"
[[ $(cat gpu.txt) == "$(cat cpu.txt)" ]] || fail "Vulkan text '$(cat gpu.txt)' differs from the CPU's '$(cat cpu.txt)'"

echo "vulkan_lavapipe: 1 passed, 0 failed"
