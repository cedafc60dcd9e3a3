#!/usr/bin/env bash
# Quitting while work is under way ends at once with exit 0: a dictation
# listening to the microphone, and a model download whose server stalls.
set -euo pipefail

binary=$(realpath "$1")
source "$(dirname "$0")/lib.bash"
export OMP_WAIT_POLICY=passive

source "$(dirname "$0")/pulse.bash"
server_pid=""
stop_helpers() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  stop_private_pulse
  e2e_cleanup || true
}
trap stop_helpers EXIT
start_private_pulse

# quit_within LABEL: SIGTERM, then the exit status and the time it took. A
# hang is bounded by the harness's own limit; the time is reported.
quit_within() {
  local began ended status=0
  began=$(date +%s%N)
  stop_app TERM || status=$?
  ended=$(date +%s%N)
  echo "$1: exit $status after $(((ended - began) / 1000000)) ms"
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$(dirname "$binary")/tools/ulo-make-test-model" --phrase " Bonjour." "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null

start_app "$binary"
invoke start_recording >/dev/null || fail "start_recording failed"
check_recording=$(invoke is_recording)
[ "$check_recording" = true ] || fail "not recording before the quit"
quit_within "dictation listening"
grep -q "ulo-voice stopped" "$e2e_home/app.log" || fail "no clean stop logged"

# A server that announces a large model and then sends nothing more.
rm -f "$models"/*.bin
python3 -c '
import socket, sys, time
server = socket.socket(); server.bind(("127.0.0.1", 0)); server.listen(4)
open(sys.argv[1] + ".part", "w").write(str(server.getsockname()[1]))
import os; os.rename(sys.argv[1] + ".part", sys.argv[1])
while True:
    client, _ = server.accept()
    client.recv(65536)
    client.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 600000000\r\n\r\n" + b"\0" * 65536)
    time.sleep(3600)
' "$e2e_home/stall-port" &
server_pid=$!
for _ in $(seq 1 100); do [ -f "$e2e_home/stall-port" ] && break; sleep 0.1; done
start_app "$binary" "ULO_MODEL_BASE_URL=http://127.0.0.1:$(cat "$e2e_home/stall-port")"
(invoke download_model >/dev/null 2>&1 &)
for _ in $(seq 1 300); do
  compgen -G "$models/*.partial" >/dev/null && break
  sleep 0.1
done
compgen -G "$models/*.partial" >/dev/null || fail "the download did not start"
quit_within "download running"

echo "quit: 2 passed, 0 failed"
