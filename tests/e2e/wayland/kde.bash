# KDE's shortcut service and its portal on Xvfb, for the tests and the
# benchmarks that reach global shortcuts through the desktop portal: the
# portal frontend (XDG_CURRENT_DESKTOP=KDE), xdg-desktop-portal-kde and
# kglobalaccel on the private session bus. Needs desktop/harness.bash.
portal_frontend=/usr/libexec/xdg-desktop-portal
kde_portal=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
# Qt's key codes, as KDE's settings store them: Ctrl+Alt+F and Ctrl+Alt+C.
ctrl_alt_f=201326662
ctrl_alt_c=201326659

require_kde_tools() {
  local tool
  for tool in kglobalaccel5 "$portal_frontend" "$kde_portal" gdbus; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no shortcuts through KDE's portal here"; exit 0; }
  done
}

# start_kde_shortcuts: kglobalaccel, KDE's portal back end and the portal
# frontend, each awaited on the bus. xdg-open is replaced by a stub that
# records what the desktop asked to open (its shortcut settings page).
start_kde_shortcuts() {
  local stubs="$e2e_home/stubs"
  mkdir -p "$stubs"
  printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$e2e_home" >"$stubs/xdg-open"
  chmod +x "$stubs/xdg-open"
  local kde_env=(env PATH="$stubs:$PATH" HOME="$e2e_home" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=xcb)
  "${kde_env[@]}" kglobalaccel5 >"$e2e_home/kglobalaccel.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 30 bus_has_name org.kde.kglobalaccel || fail "kglobalaccel did not start: $(tail -5 "$e2e_home/kglobalaccel.log")"
  "${kde_env[@]}" "$kde_portal" >"$e2e_home/portal-kde.log" 2>&1 &
  kde_portal_pid=$!
  desktop_pids+=($kde_portal_pid)
  wait_for 30 bus_has_name org.freedesktop.impl.portal.desktop.kde ||
    fail "xdg-desktop-portal-kde did not start: $(tail -5 "$e2e_home/portal-kde.log")"
  start_portal_frontend KDE
  # The portal's own signals, to count the presses the desktop sent.
  dbus-monitor --session "type='signal',interface='org.freedesktop.portal.GlobalShortcuts'" \
    >"$e2e_home/portal-signals" 2>&1 &
  desktop_pids+=($!)
}
# start_portal_frontend DESKTOP: the frontend as that desktop's session runs it.
start_portal_frontend() {
  env HOME="$e2e_home" XDG_CURRENT_DESKTOP="$1" "$portal_frontend" >>"$e2e_home/portal.log" 2>&1 &
  portal_pid=$!
  desktop_pids+=($portal_pid)
  wait_for 30 bus_has_name org.freedesktop.portal.Desktop ||
    fail "xdg-desktop-portal did not start: $(tail -5 "$e2e_home/portal.log")"
}
stop_portal_frontend() {
  kill "$portal_pid"
  wait_for 30 eval '! bus_has_name org.freedesktop.portal.Desktop' || fail "xdg-desktop-portal did not stop"
}
activations() { grep -c "member=Activated" "$e2e_home/portal-signals"; }

kglobalaccel() { gdbus call --session -d org.kde.kglobalaccel "$@"; }
# assign_key ACTION DESCRIPTION QT_KEY: what KDE's shortcut settings do when
# the user gives one of our shortcuts a key.
assign_key() {
  kglobalaccel -o /kglobalaccel -m org.kde.KGlobalAccel.setForeignShortcut \
    "['ulo_voice', '$1', 'ulo_voice', '$2']" "[$3]" >/dev/null || fail "kglobalaccel refused the key for $1"
}
