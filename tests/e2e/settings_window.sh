#!/usr/bin/env bash
# The settings window in Chromium against the running headless app: every
# section saves into the store file, and screenshots of each section in both
# themes land in <build>/screenshots/settings. Then the correction's provider
# card against its own app, with a Secret Service and a loopback model server.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"

ui_dir=$(cd "$(dirname "$0")/../../ui" && pwd)
shots="$(cd "$(dirname "$binary")" && pwd)/screenshots/settings"
bridge="$e2e_home/.cache/com.quenlar.voice/bridge.json"

# No model server and no secret service: the model card shows its failure,
# the account section its signed-out state, without touching the network.
start_app "$binary" "DBUS_SESSION_BUS_ADDRESS=unix:path=$e2e_home/no-bus" "ULO_MODEL_BASE_URL=http://127.0.0.1:9"
port=$(sed -E 's/.*"port":([0-9]+).*/\1/' "$bridge")
token=$(sed -E 's/.*"token":"([0-9a-f]+)".*/\1/' "$bridge")
rm -rf "$shots"

ULO_BRIDGE_URL="http://127.0.0.1:$port" ULO_BRIDGE_TOKEN="$token" \
  ULO_DATA_DIR="$e2e_home/.local/share/com.quenlar.voice" ULO_SCREENSHOT_DIR="$shots" \
  node "$ui_dir/e2e/settings/run.mjs" || fail "settings window walk-through"
stop_app TERM || fail "exit status $?"

node "$ui_dir/e2e/settings/llm-provider.mjs" "$binary" "$shots" || fail "provider card walk-through"
