# A headless Sway (wlroots) for the Wayland tier: no input devices, pixman
# rendering, XWayland for the app's own windows; it refuses to run as root,
# so it runs in a user namespace whose sockets root's clients reach. Native
# Wayland GTK text windows are the targets; wl-clipboard and wtype act as
# the user. Source after harness.bash: it replaces the X11 target helpers.

# Skips the tier (exit 0 with a message) where Sway or its tools are missing.
require_sway_tools() {
  local tool
  for tool in sway swaymsg unshare wl-copy wl-paste wtype grim Xwayland jq; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no Wayland test"; exit 0; }
  done
}

# start_sway: exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY (GTK takes no
# absolute socket path), SWAYSOCK and the DISPLAY of its XWayland. Call after
# start_sound: PulseAudio is then found through PULSE_SERVER.
start_sway() {
  sway_dir="$e2e_home/sway"
  mkdir -p -m 0700 "$sway_dir"
  cat >"$sway_dir/config" <<EOF
output HEADLESS-1 resolution 1280x800
xwayland enable
exec sh -c 'echo "\$DISPLAY" >"$sway_dir/display.part" && mv "$sway_dir/display.part" "$sway_dir/display"'
EOF
  env -i PATH="$PATH" HOME="$e2e_home" XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman unshare --user --map-user=1000 --map-group=1000 sway -c "$sway_dir/config" \
    >"$e2e_home/sway.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 30 test -S "$sway_dir/wayland-1" || fail "sway did not start: $(tail -5 "$e2e_home/sway.log")"
  wait_for 30 test -s "$sway_dir/display" || fail "sway started no XWayland"
  export XDG_RUNTIME_DIR="$sway_dir" WAYLAND_DISPLAY=wayland-1
  export SWAYSOCK
  SWAYSOCK=$(ls "$sway_dir"/sway-ipc.*.sock)
  export DISPLAY
  DISPLAY=$(cat "$sway_dir/display")
  export NO_AT_BRIDGE=1
}

# The app_id of the focused window, from Sway's own tree.
focused_app_id() {
  swaymsg -t get_tree | jq -r '.. | objects | select(.focused? == true) | .app_id // .window_properties.class // ""'
}

# Whether Sway lists a window with this app_id.
has_window() { swaymsg -t get_tree | jq -e --arg id "$1" '[.. | objects | select(.app_id? == $id)] | length > 0' >/dev/null; }

# open_wayland_target NAME [APP_ID]: a native Wayland GTK text window showing
# what lands in $e2e_home/NAME.txt, focused as a user's click would.
open_wayland_target() {
  local app_id=${2:-UloTarget}
  GDK_BACKEND=wayland "$text_window" "$e2e_home/$1.txt" "$app_id" >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 30 has_window "$app_id" || fail "the Wayland text window $1 did not open"
  focus_app "$app_id"
}
focus_app() {
  swaymsg "[app_id=\"$1\"] focus" >/dev/null
  wait_for 10 test "$(focused_app_id)" = "$1" || fail "$1 did not take the focus"
}

# The clipboard as any other Wayland program sees it; wl-copy keeps serving
# it in the foreground until another owner takes it.
set_clipboard() {
  wl-copy --foreground "$1" >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 10 clipboard_is "$1" || fail "wl-copy did not take the clipboard"
}
clipboard() { timeout 5 wl-paste -n 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# The whole output, numbered in step order.
step_screenshot() {
  shot_number=$((shot_number + 1))
  mkdir -p "$screenshots_dir"
  last_screenshot="$screenshots_dir/$(printf 'wayland-sway-%02d-%s' "$shot_number" "$1").png"
  grim "$last_screenshot" 2>/dev/null
}

print_failure_context() {
  step_screenshot failure
  [ -f "$e2e_home/app.log" ] && sed 's/^/  log: /' "$e2e_home/app.log" >&2
  [ -s "$e2e_home/sway.log" ] && tail -n 20 "$e2e_home/sway.log" | sed 's/^/  sway: /' >&2
  echo "last screenshot: $last_screenshot" >&2
}

# ulo_toggle SUBCOMMAND: what the desktop's shortcut runs.
ulo_toggle() { HOME="$e2e_home" "$binary" "$1" || fail "ulo-voice $1 exited with $?"; }
