#!/usr/bin/env bash
# The recogniser in the running application: start-up loads an installed
# model and warms it up; model_status and download_model through the bridge.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"
export OMP_WAIT_POLICY=passive

models="$e2e_home/.local/share/com.quenlar.voice/models"
make_model="$(dirname "$(realpath "$binary")")/tools/ulo-make-test-model"
# Nothing listens on port 1: any download attempt fails at once.
no_host=ULO_MODEL_BASE_URL=http://127.0.0.1:1

# No model: not downloaded, and a failed download is a network error.
start_app "$binary" "$no_host"
status=$(invoke model_status) || fail "model_status"
[ "$status" = "{\"status\":\"not-downloaded\",\"variant\":\"large-v3-turbo-q5\",\"path\":\"$models/ggml-large-v3-turbo-q5_0.bin\"}" ] \
  || fail "status without a model: $status"
err=$(invoke download_model 2>&1 >/dev/null); code=$?
[ $code -eq 1 ] || fail "failed download exits $code"
[[ "$err" == '{"code":"network","message":"network error: model download failed: '* ]] || fail "download error: $err"
stop_app TERM || fail "stop"

# An installed model (the full one wins) is loaded and warmed up at start-up.
"$make_model" "$models/ggml-large-v3-turbo.bin" >/dev/null || fail "model generation"
head -c 1000000 /dev/zero >"$models/ggml-large-v3-turbo-q5_0.bin"
start_app "$binary" "$no_host"
grep -q "Whisper engine hydrated from disk" "$e2e_home/app.log" || fail "model not hydrated"
wait_for_log "Whisper engine warmed up"
status=$(invoke download_model) || fail "download_model with a model present"
[[ "$status" == '{"status":"ready","variant":"large-v3-turbo",'* ]] || fail "status with a model: $status"
stop_app TERM || fail "stop"

echo "model_commands: 1 passed, 0 failed"
