#!/usr/bin/env bash
# The tray on a private session bus: without a tray host the app says so and
# runs on; with our StatusNotifier watcher the item registers with its id,
# title, drawn icon and menu, and the menu entries do what they say: the
# today panel opens in the tray's corner and hides on a click elsewhere,
# "Ouvrir Aurelo" shows the settings window, "Quitter Aurelo" ends the app;
# the icon follows the desktop theme (X settings) while the app runs.
set -u
binary=$1
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/desktop.bash"
# Debian's Python, which has the GObject bindings (python3-gi).
helper="/usr/bin/python3 $(dirname "$0")/helpers/sni_watcher.py"

start_desktop

# No tray host: logged, and the app runs on.
start_desktop_app
grep -q "no tray host (StatusNotifier watcher) on the session bus" "$e2e_home/app.log" || fail "missing tray host not logged"
invoke tray_quit >/dev/null
wait "$app_pid" || fail "tray_quit exit status $?"
app_pid=""

# The desktop's theme, served as X settings the way desktops tell GTK.
theme_settings="$e2e_home/xsettingsd.conf"
use_theme() { printf 'Net/ThemeName "%s"\n' "$1" >"$theme_settings"; }
use_theme Adwaita
xsettingsd -c "$theme_settings" >"$e2e_home/xsettingsd.log" 2>&1 &
xsettings_pid=$!
desktop_pids+=($xsettings_pid)

items="$e2e_home/items"
$helper serve "$items" &
desktop_pids+=($!)
wait_until test -e "$items" || fail "the watcher did not start"
start_desktop_app
for _ in 1 2 3; do wait_until test -s "$items" && break; done
[ -s "$items" ] || fail "the tray item did not register"
read -r sender item_path <"$items"
wait_for_log "tray icon registered with the tray host"

item=$($helper item "$sender" "$item_path")
check "item id" "Id=aurelo-tray" "$(grep '^Id=' <<<"$item")"
check "item title" "Title=Aurelo" "$(grep '^Title=' <<<"$item")"
check "item active" "Status=Active" "$(grep '^Status=' <<<"$item")"

# "Afficher dans la barre de menu": off makes the item passive at once (hosts
# leave it out of the panel), on makes it active again.
item_status() { $helper item "$sender" "$item_path" | sed -n 's/^Status=//p'; }
status_is() { [ "$(item_status)" = "$1" ]; }
show_in_menu_bar() {
  invoke update_settings "{\"settings\": $(invoke get_settings | jq -c ".showInMenuBar = $1")}" >/dev/null
}
show_in_menu_bar false
wait_until status_is Passive || fail "showInMenuBar off left the icon shown"
show_in_menu_bar true
wait_until status_is Active || fail "showInMenuBar on did not show the icon again"
icon_dir=$(sed -n 's/^IconThemePath=//p' <<<"$item")
icon=$(sed -n 's/^IconName=//p' <<<"$item")
check "icon drawn" "PNG 44x44" "$(identify -format '%m %wx%h' "$icon_dir/$icon.png" 2>&1)"
check "icon has transparency" "false" "$(identify -format '%[opaque]' "$icon_dir/$icon.png")"
# The icon follows the theme while the app runs: one drawn for light panels,
# one for dark panels.
icon_name() { $helper item "$sender" "$item_path" | sed -n 's/^IconName=//p'; }
icon_is() { [ "$(icon_name)" = "$1" ]; }
check "icon for a light theme" "aurelo-tray-light" "$icon"
use_theme Adwaita-dark
kill -HUP "$xsettings_pid"
wait_until icon_is aurelo-tray-dark || fail "the icon did not follow the dark theme: $(icon_name)"
test -s "$icon_dir/aurelo-tray-dark.png" || fail "no icon drawn for dark panels"
use_theme Adwaita
kill -HUP "$xsettings_pid"
wait_until icon_is aurelo-tray-light || fail "the icon did not follow the light theme back: $(icon_name)"
check "menu" $'standard\tOuvrir Aurelo\nstandard\tAfficher le résumé du jour\nseparator\t\nstandard\tQuitter Aurelo' \
  "$($helper menu "$sender" "$item_path" | cut -f2-)"

panel=$(window_of tray-panel) || fail "no tray-panel window"
settings=$(window_of settings) || fail "no settings window"
onboarding=$(window_of onboarding) || fail "no onboarding window"

# The panel opens in the tray's corner (top right, 8 points from the edge,
# 4 below the corner's icon area) and takes the focus.
$helper click "$sender" "$item_path" "Afficher le résumé du jour"
wait_until is_viewable "$panel" || fail "panel not shown"
check "panel position" "1612,28" "$(xwininfo -id "$panel" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x "," y}')"
check "panel size" "300x344" "$(client_size "$panel")"
check "panel above the others" "1" "$(net_wm_state "$panel" | grep -c _NET_WM_STATE_ABOVE)"
check "panel not in the task bar" "1" "$(net_wm_state "$panel" | grep -c _NET_WM_STATE_SKIP_TASKBAR)"
wait_until is_active "$panel"
sleep 1
screenshot tray-panel

# A click in another window hides it.
xdotool mousemove --window "$onboarding" 100 100 click 1
wait_until is_hidden "$panel" || fail "a click elsewhere did not hide the panel"

# "Ouvrir Aurelo": panel hidden, settings shown and focused.
sleep 0.3
$helper click "$sender" "$item_path" "Afficher le résumé du jour"
wait_until is_viewable "$panel" || fail "panel not shown again"
$helper click "$sender" "$item_path" "Ouvrir Aurelo"
wait_until is_viewable "$settings" || fail "settings not shown"
wait_until is_hidden "$panel" || fail "panel still shown"
wait_until is_active "$settings"
check "settings focused" "$settings" "$(active_window)"

# "Quitter Aurelo": exit status 0.
show_in_menu_bar false
$helper click "$sender" "$item_path" "Quitter Aurelo"
status=0
wait "$app_pid" || status=$?
app_pid=""
check "quit exit status" "0" "$status"
grep -q "ulo-voice stopped" "$e2e_home/app.log" || fail "no clean stop"

# The choice holds at the next start: the item registers passive.
: >"$items"
start_desktop_app
wait_until test -s "$items" || fail "the tray item did not register again"
read -r sender item_path <"$items"
check "icon hidden at start" "Passive" "$(item_status)"
invoke tray_quit >/dev/null
wait "$app_pid" || fail "tray_quit exit status $?"
app_pid=""

exit $((failures > 0))
