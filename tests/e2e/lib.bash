# Helpers for the end-to-end scripts: a private HOME per test, the app started
# headless in the background, and waiting on its log.

e2e_home=$(mktemp -d)
trap 'e2e_cleanup' EXIT
app_pid=""

e2e_cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  rm -rf "$e2e_home"
}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$e2e_home/app.log" ] && sed 's/^/  log: /' "$e2e_home/app.log" >&2
  exit 1
}

# start_app BINARY [ENV...]: starts the headless app, waits for "ulo-voice ready"
# and for the bridge, which serves once the set-up is done.
start_app() {
  local binary=$1
  shift
  env -u DISPLAY HOME="$e2e_home" NO_COLOR=1 "$@" "$binary" --headless >"$e2e_home/app.log" 2>&1 &
  app_pid=$!
  wait_for_log "ulo-voice ready"
  wait_for_log "page bridge listening"
}

# Generous: a loaded machine can take seconds to start the app.
wait_for_log() {
  for _ in $(seq 1 600); do
    grep -q "$1" "$e2e_home/app.log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the app exited before logging '$1'"
    sleep 0.1
  done
  fail "timed out waiting for '$1'"
}

# stop_app SIGNAL: sends the signal and returns the exit status.
stop_app() {
  kill "-$1" "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  return $status
}

invoke() {
  HOME="$e2e_home" "$binary" invoke "$@"
}
