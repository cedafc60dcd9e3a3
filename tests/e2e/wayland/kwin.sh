#!/usr/bin/env bash
# The application in a KDE Plasma Wayland session: KWin 5.27 headless
# (kwin_wayland --virtual, with XWayland), KDE's portal back end and the
# desktop portal on a private session bus. KWin offers data control but no
# virtual keyboard, so the app keeps the data-control clipboard and asks the
# portal for its RemoteDesktop keyboard; KDE's back end grants a keyboard
# alone without a dialog. Proven here: the abilities chosen and logged, the
# keyboard allowed, a toggled dictation lands exactly in a native Wayland GTK
# window (history equals it, the clipboard a Wayland client had copied comes
# back), the guidance says the paste reaches every window and typing and the
# focused application XWayland windows only, the app quits
# cleanly. Screenshot (the window's own snapshot):
# build/screenshots/wayland-kwin-01-dictation-pasted.png.
# Skipped (exit 77) with a message where a KDE component is missing.
#   kwin.sh <ulo-voice binary>
set -u
binary=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib.bash"
source "$here/../check.bash"
source "$here/../desktop.bash"
text_window="$(dirname "$binary")/tests/ulo_test_text_window"
make_model="$(dirname "$binary")/tools/ulo-make-test-model"
source "$here/../desktop/harness.bash"
export OMP_WAIT_POLICY=passive

spoken_phrase="Le total fait vingt-trois euros."
expected_text="Le total fait 23 €."
portal_frontend=/usr/libexec/xdg-desktop-portal
kde_portal=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde

require_kwin_tools() {
  local tool
  for tool in kwin_wayland Xwayland wl-copy wl-paste jq "$portal_frontend" "$kde_portal"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed; no KWin test"; exit 77; }
  done
  # KDE's portal back end is a Wayland client only through Qt's Wayland platform.
  compgen -G "/usr/lib/*/qt5/plugins/platforms/libqwayland-generic.so" >/dev/null ||
    { echo "SKIP: Qt's Wayland platform (qtwayland5) is not installed; no KWin test"; exit 77; }
}

# start_kwin: exports XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the DISPLAY of its
# XWayland. kwin_wayland carries a file capability that these machines refuse
# to execute: a copy runs without it. KWin starts a program once Wayland and
# XWayland are up; that program tells their names.
start_kwin() {
  local dir="$e2e_home/kwin"
  mkdir -p -m 0700 "$dir"
  cp "$(command -v kwin_wayland)" "$dir/kwin_wayland"
  # It lives until the test's files go at its end (KWin leaves it running).
  printf '#!/bin/sh\nenv >"%s/session.tmp" && mv "%s/session.tmp" "%s/session.env"\nwhile [ -e "%s/session.env" ]; do sleep 1; done\n' \
    "$dir" "$dir" "$dir" "$dir" >"$dir/session"
  chmod +x "$dir/session"
  XDG_RUNTIME_DIR="$dir" "$dir/kwin_wayland" --virtual --xwayland --socket wayland-kde --width 1280 --height 800 \
    "$dir/session" >"$e2e_home/kwin.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 60 grep -qs '^DISPLAY=' "$dir/session.env" || fail "KWin started no session: $(tail -5 "$e2e_home/kwin.log")"
  export XDG_RUNTIME_DIR="$dir" WAYLAND_DISPLAY=wayland-kde NO_AT_BRIDGE=1
  export DISPLAY
  DISPLAY=$(sed -n 's/^DISPLAY=//p' "$dir/session.env")
  unset XAUTHORITY
}

# start_kde_portal: KDE's back end as a Wayland client of KWin (which grants
# it the fake input its RemoteDesktop keyboard uses), then the portal.
start_kde_portal() {
  env HOME="$e2e_home" XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=wayland "$kde_portal" >"$e2e_home/portal-kde.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 30 bus_has_name org.freedesktop.impl.portal.desktop.kde ||
    fail "xdg-desktop-portal-kde did not start: $(tail -5 "$e2e_home/portal-kde.log")"
  env HOME="$e2e_home" XDG_CURRENT_DESKTOP=KDE "$portal_frontend" >"$e2e_home/portal.log" 2>&1 &
  desktop_pids+=($!)
  wait_for 30 bus_has_name org.freedesktop.portal.Desktop ||
    fail "xdg-desktop-portal did not start: $(tail -5 "$e2e_home/portal.log")"
}

wayland_clipboard() { timeout 5 wl-paste -n 2>/dev/null; }
wayland_clipboard_is() { [ "$(wayland_clipboard)" = "$1" ]; }
paste_reach() { invoke permissions_guidance | jq -r .pasteReach; }
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }

# open_wayland_target NAME SHOT: a native Wayland GTK text window, which KWin
# focuses when it is shown; it writes its own snapshot to SHOT.
open_wayland_target() {
  GDK_BACKEND=wayland "$text_window" "$e2e_home/$1.txt" UloTarget "$screenshots_dir/wayland-kwin-$2.png" \
    >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_for 30 test -e "$e2e_home/$1.txt" || fail "the Wayland text window $1 did not show"
  # Shown is not yet focused: a dictation started in between would capture
  # the window the focus came from.
  wait_for 10 test -e "$e2e_home/$1.txt.focused" || fail "the Wayland text window $1 got no keyboard focus"
}

toggled_dictation_lands_in_a_native_window() {
  scenario "KWin: a toggled dictation into a native Wayland window"
  local mark final entry
  start_desktop_app XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland ULO_MODEL_BASE_URL="$loopback_url" \
    ULO_ANTHROPIC_BASE_URL="$loopback_url" ANTHROPIC_API_KEY=sk-ant-e2e-kde
  follow_events
  wait_for 30 grep -q 'desktop abilities chosen session="wayland" clipboard="data-control" chords="remote-desktop-portal"' \
    "$e2e_home/app.log" || fail "the abilities chosen are not the ones KWin allows"
  wait_for 60 grep -q "RemoteDesktop keyboard allowed" "$e2e_home/app.log" ||
    fail "the app did not get the RemoteDesktop keyboard"
  wait_on_app 60 grep -q "Whisper model loaded" "$e2e_home/app.log" || fail "the model was not loaded"
  check "guidance: the paste reaches every window" all "$(paste_reach)"
  # Typing and the focused application come from XWayland: its windows only.
  check "guidance: what reaches where on KDE" "kde xwayland xwayland" \
    "$(invoke permissions_guidance | jq -r '[.desktop, .typingReach, .focusReach] | join(" ")')"
  change_settings '.cleanupEnabled = false'
  wl-copy "presse-papiers d'avant" || fail "wl-copy failed"
  wait_for 10 wayland_clipboard_is "presse-papiers d'avant" || fail "wl-copy did not take the clipboard"
  open_wayland_target dictee 01-dictation-pasted
  sleep 1
  mark=$(events_mark)
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 30 has_event "$mark" audio:volume || fail "the microphone did not open"
  play_speech speech.wav
  HOME="$e2e_home" "$binary" toggle || fail "ulo-voice toggle exited with $?"
  wait_on_app 120 has_event "$mark" transcription:final || fail "no transcription:final event"
  final=$(event_data "$mark" transcription:final | tail -n1 | jq -r .text)
  check "text" "$expected_text" "$final"
  wait_for 30 target_shows dictee "$final"
  check "exactly the text in the native window" "$final" "$(target_text dictee)"
  entry=$(latest_history)
  check "history text" "$final" "$(jq -r .text <<<"$entry")"
  wait_for 10 wayland_clipboard_is "presse-papiers d'avant"
  check "clipboard given back to Wayland clients" "presse-papiers d'avant" "$(wayland_clipboard)"
  kill -TERM "$app_pid"
  wait_for 60 app_gone || fail "the app did not quit within 60 s"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  check "quits cleanly" 0 "$status"
}

require_app_tools
require_kwin_tools
mkdir -p "$screenshots_dir"
rm -f "$screenshots_dir"/wayland-kwin-*.png
start_session_bus
start_sound
start_kwin
start_keyring
start_kde_portal
start_loopback_server
make_speech speech.wav "$spoken_phrase"
models="$e2e_home/.local/share/com.quenlar.voice/models"
mkdir -p "$models"
"$make_model" --phrase " $spoken_phrase" "$models/ggml-large-v3-turbo-q5_0.bin" >/dev/null || fail "cannot make the test model"

toggled_dictation_lands_in_a_native_window

echo "-- done (at ${SECONDS} s)"
[ "$failures" -gt 0 ] && print_failure_context
echo "e2e_wayland_kwin: $((failures == 0 ? 1 : 0)) passed, $failures failed"
exit $((failures > 0))
