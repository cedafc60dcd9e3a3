#!/usr/bin/env bash
# Whole-process start-up and shutdown: first start on an empty HOME, the
# command line's view of the running instance, clean exit on SIGINT/SIGTERM,
# and the fatal start-up errors.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"

data="$e2e_home/.local/share/com.quenlar.voice"
cache="$e2e_home/.cache/com.quenlar.voice"

# First start: directories, database and seeded store.
start_app "$binary"
[ -d "$data" ] && [ -d "$cache" ] || fail "directories not created"
[ -f "$data/history.db" ] || fail "history database not created"
grep -q '"shortcutRecord": "AltRight"' "$data/ulo-voice.store.json" || fail "store not seeded"
grep -q "seeded default settings on disk" "$e2e_home/app.log" || fail "seeding not logged"
[ "$(stat -c %a "$cache/bridge.json")" = 600 ] || fail "bridge.json is not private"

# invoke: result on stdout (0), application error on stderr (1).
[ "$(invoke ping)" = '"pong"' ] || fail "ping"
out=$(invoke update_settings '{"settings":{}}' 2>&1 >/dev/null); status=$?
[ $status -eq 1 ] || fail "rejected call exits $status"
[[ "$out" == *'"code":"shell"'* ]] || fail "rejection not printed: $out"
settings=$(invoke get_settings)
changed=${settings/\"theme\":\"system\"/\"theme\":\"dark\"}
invoke update_settings "{\"settings\":$changed}" >/dev/null || fail "update_settings"
grep -q '"theme": "dark"' "$data/ulo-voice.store.json" || fail "update not saved"
bad=${settings/\"shortcutRecord\":\"AltRight\"/\"shortcutRecord\":\"Nope\"}
err=$(invoke update_settings "{\"settings\":$bad}" 2>&1 >/dev/null); status=$?
[ $status -eq 1 ] || fail "application error exits $status"
[ "$err" = '{"code":"settings","message":"settings error: invalid shortcut `Nope`: unknown key code `Nope`"}' ] \
  || fail "application error printed as: $err"

# SIGTERM: exit 0 and the bridge address removed.
stop_app TERM || fail "SIGTERM exit status $?"
[ ! -f "$cache/bridge.json" ] || fail "bridge.json left behind"
grep -q "ulo-voice stopped" "$e2e_home/app.log" || fail "no clean stop"
invoke ping 2>/dev/null; status=$?
[ $status -eq 2 ] || fail "invoke without an instance exits $status"

# Second start loads the stored settings; SIGINT also ends it cleanly.
start_app "$binary"
grep -q "loaded settings from disk" "$e2e_home/app.log" || fail "stored settings not loaded"
[[ "$(invoke get_settings)" == *'"theme":"dark"'* ]] || fail "stored theme lost"
stop_app INT || fail "SIGINT exit status $?"

# A corrupted store member is reported, and left as it was.
printf '{"settings": {"mode": "hold"}}' >"$data/ulo-voice.store.json"
start_app "$binary"
grep -q "failed to hydrate settings — continuing with defaults" "$e2e_home/app.log" || fail "hydration error not logged"
stop_app TERM || fail "exit after hydration error"
[ "$(cat "$data/ulo-voice.store.json")" = '{"settings": {"mode": "hold"}}' ] || fail "corrupted member overwritten"

# A typo in the log filter is reported and the default filter used.
start_app "$binary" SPDLOG_LEVEL=ulo_voice=loud
grep -Eq 'warn(ing)? .*ignoring SPDLOG_LEVEL, using the default filter directives=.*ulo_voice=loud' "$e2e_home/app.log" \
  || fail "bad SPDLOG_LEVEL not reported"
grep -q "loaded settings from disk\|failed to hydrate settings" "$e2e_home/app.log" || fail "default filter not used"
stop_app TERM || fail "exit after a bad SPDLOG_LEVEL"

# Without HOME the paths still resolve (here to the XDG directories).
env -u HOME -u DISPLAY XDG_DATA_HOME="$e2e_home/xdg-data" XDG_CACHE_HOME="$e2e_home/xdg-cache" NO_COLOR=1 \
  "$binary" --headless >"$e2e_home/app.log" 2>&1 &
app_pid=$!
wait_for_log "ulo-voice ready"
[ -f "$e2e_home/xdg-data/com.quenlar.voice/history.db" ] || fail "XDG data home ignored"
stop_app TERM || fail "exit without HOME"

# An unopenable database stops the process with the fatal message.
rm -f "$data/history.db" && mkdir -p "$data/history.db"
env -u DISPLAY HOME="$e2e_home" NO_COLOR=1 "$binary" --headless >"$e2e_home/app.log" 2>&1
status=$?
[ $status -ne 0 ] || fail "started with an unopenable database"
grep -q 'failed to open history database error="failed to open sqlite db: ' "$e2e_home/app.log" || fail "wrong fatal message"

echo "startup e2e: ok"
