# A headless GNOME compositor (mutter 43) with XWayland for the GNOME
# Wayland tiers, the clipboard as its native Wayland clients see it, and the
# desktop portal with GNOME's back end. Source after harness.bash.

require_mutter_tools() {
  local tool
  for tool in mutter Xwayland wl-copy wl-paste xclip xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no GNOME (mutter) test"; exit 0; }
  done
}

# start_mutter: exports XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the DISPLAY and
# XAUTHORITY of its XWayland; the seat gets a keyboard. Call after
# start_sound: PulseAudio is then found through PULSE_SERVER.
start_mutter() {
  local mutter_dir="$e2e_home/mutter"
  mkdir -p -m 0700 "$mutter_dir"
  XDG_RUNTIME_DIR="$mutter_dir" mutter --headless --wayland --virtual-monitor 1280x800 \
    --wayland-display=wayland-gnome >"$e2e_home/mutter.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 60 grep -q "Using public X11 display" "$e2e_home/mutter.log" ||
    fail "mutter started no XWayland: $(tail -5 "$e2e_home/mutter.log")"
  export XDG_RUNTIME_DIR="$mutter_dir" WAYLAND_DISPLAY=wayland-gnome NO_AT_BRIDGE=1
  export DISPLAY XAUTHORITY
  DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$e2e_home/mutter.log")
  XAUTHORITY=$(ls "$mutter_dir"/.mutter-Xwaylandauth.*)
  "$python" "$helpers/mutter_keyboard.py" >"$e2e_home/keyboard" 2>&1 &
  desktop_pids+=($!)
  wait_for 30 grep -q ready "$e2e_home/keyboard" || fail "no keyboard on mutter's seat: $(cat "$e2e_home/keyboard")"
}

# The clipboard as a native Wayland client sees it.
wayland_clipboard() { timeout 5 wl-paste -n 2>/dev/null; }
wayland_clipboard_is() { [ "$(wayland_clipboard)" = "$1" ]; }
# wayland_copy TEXT: a native Wayland client owns the clipboard until another
# owner takes it. Without data control wl-copy sets it once its window has
# the focus, which a wl-paste started meanwhile would take: wait through
# XWayland's side.
wayland_copy() {
  wl-copy --foreground "$1" >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 10 clipboard_is "$1" || fail "wl-copy did not take the clipboard"
}


# The portal dialogs' back end and the portal itself, on the private bus that
# starts nothing on demand: the back end first, for the portal finds its back
# ends when it starts. The back end's dialogs are XWayland windows
# (GDK_BACKEND=x11), which xdotool can answer as a person would.
require_portal_tools() {
  local program
  for program in /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
    [ -x "$program" ] || { echo "SKIP: $program is not installed; no GNOME portal test"; exit 0; }
  done
}
start_portals() {
  start_portal_backend
  start_portal
}
start_portal() {
  XDG_CURRENT_DESKTOP=GNOME /usr/libexec/xdg-desktop-portal >>"$e2e_home/portal.log" 2>&1 &
  portal_pid=$!
  desktop_pids+=($!)
  wait_for 60 bus_has_name org.freedesktop.portal.Desktop ||
    fail "the desktop portal did not start: $(tail -5 "$e2e_home/portal.log")"
}

start_portal_backend() {
  XDG_CURRENT_DESKTOP=GNOME GDK_BACKEND=x11 GTK_A11Y=none /usr/libexec/xdg-desktop-portal-gnome \
    >>"$e2e_home/portal-gnome.log" 2>&1 &
  portal_backend_pid=$!
  desktop_pids+=($!)
  wait_for 60 bus_has_name org.freedesktop.impl.portal.desktop.gnome ||
    fail "GNOME's portal back end did not start: $(tail -5 "$e2e_home/portal-gnome.log")"
}

# The RemoteDesktop dialog of GNOME's portal: its X window once it is shown.
remote_desktop_dialog() {
  local id
  for id in $(xdotool search --name '^Remote desktop$' 2>/dev/null); do
    is_viewable "$id" && echo "$id" && return 0
  done
}
dialog_shown() { [ -n "$(remote_desktop_dialog)" ]; }
dialog_gone() { [ -z "$(remote_desktop_dialog)" ]; }
# show_remote_desktop_dialog: waits for it and brings it above the app's own
# windows (the onboarding opens at the same time, in the same place), so
# that the clicks reach it. Sets `dialog`.
show_remote_desktop_dialog() {
  wait_for 60 dialog_shown || fail "the portal showed no RemoteDesktop dialog"
  dialog=$(remote_desktop_dialog)
  timeout 10 xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
  xdotool windowraise "$dialog"
  wait_for 20 test "$(active_window)" = "$dialog" || echo "note: the RemoteDesktop dialog is not the active window"
}
# allow_remote_desktop: switches "Allow remote interaction" on, then Share.
# cancel_remote_desktop: Cancel. Both at the dialog's own places (GNOME 43's
# layout: a 500×300 dialog inside its shadow). On a loaded machine a click
# can reach the dialog before it handles clicks: a lost one is tried again
# (Share does nothing while the switch is off, so the pair converges).
allow_remote_desktop() {
  local attempt
  show_remote_desktop_dialog
  for attempt in 1 2 3 4; do
    xdotool mousemove --window "$dialog" 490 128 click 1
    [ "$attempt" = 1 ] && import -window "$dialog" "$screenshots_dir/wayland-mutter-portal-01-dialog-allowed.png" 2>/dev/null
    xdotool mousemove --window "$dialog" 515 77 click 1
    wait_for 10 dialog_gone && return 0
    show_remote_desktop_dialog
  done
  fail "the RemoteDesktop dialog did not take the answer"
}
cancel_remote_desktop() {
  local attempt
  show_remote_desktop_dialog
  for attempt in 1 2 3; do
    xdotool mousemove --window "$dialog" 108 77 click 1
    wait_for 10 dialog_gone && return 0
    show_remote_desktop_dialog
  done
  fail "the RemoteDesktop dialog did not take the answer"
}

# stop_portal: the desktop portal goes away (as when it crashes), and with it
# every session it gave; start_portal brings it back.
stop_portal() {
  kill -TERM "$portal_pid"
  wait "$portal_pid" 2>/dev/null
}
