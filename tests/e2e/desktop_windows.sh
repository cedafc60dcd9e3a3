#!/usr/bin/env bash
# The desktop shell on a private X display: the four windows with their titles,
# sizes and window-manager hints, the first window, showing and hiding through
# the commands, the pages' own transport, the login item, and a second start
# handing over to the running instance. Screenshots go to build/screenshots/.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/desktop.bash"

start_desktop
start_desktop_app

settings=$(window_of settings) || fail "no settings window"
onboarding=$(window_of onboarding) || fail "no onboarding window"
panel=$(window_of tray-panel) || fail "no tray-panel window"
overlay=$(window_of overlay) || fail "no overlay window"

check "settings title" "Aurelo" "$(window_title "$settings")"
check "onboarding title" "Bienvenue sur Aurelo" "$(window_title "$onboarding")"
check "tray panel title" "Aurelo" "$(window_title "$panel")"
check "overlay title" "Aurelo Overlay" "$(window_title "$overlay")"

# No model: onboarding is the first window, shown and focused; the rest hidden.
wait_until is_viewable "$onboarding" || fail "onboarding not shown"
check "onboarding size" "720x560" "$(client_size "$onboarding")"
wait_until is_active "$onboarding"
check "onboarding focused" "$onboarding" "$(active_window)"
check "settings hidden at start" "IsUnMapped" "$(map_state "$settings")"
check "tray panel hidden at start" "IsUnMapped" "$(map_state "$panel")"
# The overlay is prepared at start: on screen, idle and click-through.
wait_until is_viewable "$overlay" || fail "overlay not prepared at start"
check "onboarding not resizable" "720 by 560" \
  "$(xprop -id "$onboarding" WM_NORMAL_HINTS | sed -n 's/.*program specified maximum size: //p')"
sleep 1
screenshot desktop-onboarding

# The pages reach the back end through the web view's message handler.
wait_for_log 'page call answered window="onboarding" command="model_status" status=200'

# The tray panel's "open" button: the settings window, shown and focused.
check "tray_open_settings" "null" "$(invoke tray_open_settings)"
wait_until is_viewable "$settings" || fail "settings not shown"
wait_until is_active "$settings"
check "settings focused" "$settings" "$(active_window)"
check "settings size" "1200x800" "$(client_size "$settings")"
check "settings minimum size" "960 by 640" \
  "$(xprop -id "$settings" WM_NORMAL_HINTS | sed -n 's/.*program specified minimum size: //p')"
sleep 1
screenshot desktop-settings

# Closing a window hides it; it comes back with the command.
close_window() { xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4; }
close_window "$settings"
wait_until is_hidden "$settings"
check "closed settings window hidden" "IsUnMapped" "$(map_state "$settings")"
invoke tray_open_settings >/dev/null
wait_until is_viewable "$settings" || fail "settings not shown again after close"

# Dragging needs a window that exists.
check "drag of an unknown window" '{"code":"window","message":"window error: window `nope` not found"}' \
  "$(invoke window_start_drag '{"label":"nope"}' 2>&1)"

# Login item: an XDG autostart entry, written and removed.
entry="$e2e_home/.config/autostart/com.quenlar.voice.desktop"
check "login item off" '{"available":true,"enabled":false}' "$(invoke login_item_status)"
check "login item enable" "null" "$(invoke login_item_enable)"
check "autostart entry starts this program" "Exec=$(readlink -f "$binary")" "$(grep '^Exec=' "$entry")"
check "login item on" '{"available":true,"enabled":true}' "$(invoke login_item_status)"
check "login item disable" "null" "$(invoke login_item_disable)"
[ -e "$entry" ] && fail "autostart entry left after disable"
check "login item off again" '{"available":true,"enabled":false}' "$(invoke login_item_status)"

# Permissions on this X server: XTEST and XInput 2 are there.
check "permissions on X" '"accessibility":true,"inputMonitoring":true' \
  "$(invoke permissions_status | sed 's/.*"microphone":"[a-z]*",//; s/}$//')"

# A second start shows the running instance's settings window and exits 0.
close_window "$settings"
wait_until is_hidden "$settings" || fail "settings not closed"
env HOME="$e2e_home" NO_COLOR=1 timeout 20 "$binary" >"$e2e_home/second.log" 2>&1
check "second instance exit status" "0" "$?"
grep -q "ulo-voice is already running: showing its settings window" "$e2e_home/second.log" \
  || fail "second instance did not hand over: $(cat "$e2e_home/second.log")"
wait_until is_viewable "$settings" || fail "the running instance did not show its settings window"
kill -0 "$app_pid" || fail "the first instance died"

# The tray panel's "quit" button ends the process with status 0.
invoke tray_quit >/dev/null
status=0
wait "$app_pid" || status=$?
app_pid=""
check "tray_quit exit status" "0" "$status"

exit $((failures > 0))
