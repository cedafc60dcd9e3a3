# Helpers for the desktop end-to-end scripts: a private X display (Xvfb on a
# free display number), openbox, a private session bus, the app on a temp
# HOME; every process is stopped on every exit path. Source after lib.bash.

desktop_pids=()
screenshots_dir="${ULO_SCREENSHOTS:-$(dirname "$binary")/screenshots}"

desktop_cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  local pid
  for pid in "${desktop_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$e2e_home"
}
trap 'desktop_cleanup' EXIT

# Skips the script (exit 0 with a message) where no X server can run.
require_desktop_tools() {
  local tool
  for tool in Xvfb openbox dbus-daemon xprop xwininfo xdotool import identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no desktop test"; exit 0; }
  done
}

# start_desktop [--no-compositor]: Xvfb + openbox + session bus (+ xcompmgr
# unless told not to); exports DISPLAY and DBUS_SESSION_BUS_ADDRESS.
start_desktop() {
  require_desktop_tools
  local fifo="$e2e_home/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>"$e2e_home/xvfb.log" &
  desktop_pids+=($!)
  for _ in $(seq 1 100); do [ -s "$fifo" ] && break; sleep 0.05; done
  [ -s "$fifo" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fifo")"
  start_session_bus
  start_window_manager || start_window_manager || fail "openbox did not start: $(cat "$e2e_home/openbox.log")"
  # Transparent windows need a compositor to look as they do on a desktop.
  [ "${1:-}" = --no-compositor ] || start_compositor
  export NO_AT_BRIDGE=1
}

# start_compositor: xcompmgr, if installed; its PID in compositor_pid.
compositor_pid=""
start_compositor() {
  command -v xcompmgr >/dev/null || return 0
  xcompmgr >/dev/null 2>&1 &
  compositor_pid=$!
  desktop_pids+=("$compositor_pid")
}

# paint_desktop_background COLOUR: the root window painted in one colour, so
# that a screenshot tells the desktop from whatever covers it.
paint_desktop_background() {
  local size
  size=$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  convert -size "$size" "xc:$1" "$e2e_home/background.png"
  # display(1) leaves the picture as the root's background and ends with 1.
  display -window root "$e2e_home/background.png" 2>/dev/null || true
}

# start_session_bus: a private session bus; exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  # A bus that starts no service on demand: the accessibility bus or a
  # keyring activated through it would outlive the test.
  cat >"$e2e_home/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$e2e_home</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
EOF
  dbus-daemon --config-file="$e2e_home/bus.conf" --nofork --print-address=4 4>"$e2e_home/bus" 2>/dev/null &
  desktop_pids+=($!)
  for _ in $(seq 1 100); do [ -s "$e2e_home/bus" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$e2e_home/bus")"
}

# start_window_manager: openbox on the display, until it manages it (10 s);
# false, with its log kept, when it did not come up or exited.
start_window_manager() {
  HOME="$e2e_home" openbox >>"$e2e_home/openbox.log" 2>&1 &
  local pid=$!
  desktop_pids+=("$pid")
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not come up: $(tail -5 "$e2e_home/openbox.log")" >&2
  kill "$pid" 2>/dev/null
  return 1
}

# start_desktop_app [ENV...]: the app on the private display, until ready.
start_desktop_app() {
  env HOME="$e2e_home" NO_COLOR=1 SPDLOG_LEVEL=debug "$@" "$binary" >"$e2e_home/app.log" 2>&1 &
  app_pid=$!
  wait_for_log "ulo-voice ready"
}

# window_of LABEL: the X window of the app's window with that label (its role).
# The windows reach the X server shortly after the app logs ready, so this
# retries for up to 10 s.
window_of() {
  local id
  for _ in $(seq 1 100); do
    for id in $(xdotool search --all --pid "$app_pid" 2>/dev/null); do
      if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "= \"$1\""; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

map_state() { xwininfo -id "$1" | sed -n 's/.*Map State: //p'; }
client_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
window_title() { xprop -id "$1" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE; }
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')"; }

# wait_until COMMAND...: retries for up to 30 s (a loaded machine can take
# seconds to map or focus a window).
wait_until() {
  for _ in $(seq 1 300); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The window manager's active window is WINDOW (asked anew on every call).
is_active() { [ "$(active_window)" = "$1" ]; }
is_viewable() { [ "$(map_state "$1")" = IsViewable ]; }
is_hidden() { [ "$(map_state "$1")" != IsViewable ]; }

screenshot() {
  mkdir -p "$screenshots_dir"
  import -window root "$screenshots_dir/$1.png" 2>/dev/null
}
