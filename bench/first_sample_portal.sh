#!/usr/bin/env bash
# Press → first recorded sample through the desktop portal's global
# shortcuts, as on a Wayland desktop whose compositor grabs the keys (the
# method is in bench/first_sample.bash): KDE's shortcut service and portal on
# Xvfb, as tests/e2e/wayland/kde_shortcuts.sh runs them, with the app told it
# runs in a Wayland session whose compositor it cannot reach. The dictation
# shortcut is given Ctrl+Alt+F in the desktop, and the player presses that
# chord through XTest: kglobalaccel sees it, the portal signals the app.
# Cold and warm series as in bench/first_sample.sh. Skipped with a message
# where a KDE component is missing.
#   first_sample_portal.sh BINARY [PRESSES (default 10)]
set -u
binary=$(realpath "$1")
presses=${2:-10}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/first_sample.bash"
source "$tests_e2e/wayland/kde.bash"

require_app_tools
require_kde_tools
start_desktop
start_sound
start_kde_shortcuts

start_player
start_recording_app WAYLAND_DISPLAY=wayland-absent XDG_CURRENT_DESKTOP=KDE GDK_BACKEND=x11
grep -q 'shortcuts="desktop-portal"' "$e2e_home/app.log" || fail "the portal's shortcuts were not chosen"
wait_for 30 grep -q "desktop portal shortcuts" "$e2e_home/app.log" || fail "the shortcuts were not bound"
assign_key dictation "Aurelo : dictée" "$ctrl_alt_f"
wait_for 30 grep -q "dictation=Ctrl+Alt+F" "$e2e_home/app.log" || fail "the app did not log the desktop's key"

check_method chord
series "portal shortcut, cold" tone-chord chord 0
series "portal shortcut, warm" tone-chord chord 2
echo "(positive: speech lost after the press; negative: kept from before it; uptime:$(uptime | sed 's/.*average//'))"
