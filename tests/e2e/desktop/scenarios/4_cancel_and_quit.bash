# Cancel from the overlay's own button, then quit from the tray menu.

# click_overlay_cancel: the capsule sits centred 8 px above the overlay
# window's bottom edge; its first button (26 px, after 4 px of capsule and
# 6 px of row padding) is "Annuler". Listening without live text, the capsule
# is 192 px wide and 46 px high (live transcription off keeps it so).
click_overlay_cancel() {
  local overlay x y width height
  overlay=$(window_of overlay) || fail "no overlay window"
  eval "$(xdotool getwindowgeometry --shell "$overlay")"
  x=$((X + WIDTH / 2 - 96 + 4 + 6 + 13))
  y=$((Y + HEIGHT - 8 - 46 + 4 + 19))
  xdotool mousemove "$x" "$y" click 1
}

cancel_from_the_overlay_keeps_nothing() {
  scenario "cancel from the overlay"
  # Toggle mode: a held Alt would turn the click into openbox's window move.
  change_settings '.mode = "toggle" | .liveTranscription = false'
  local target mark history_before
  open_target cancelled
  target=$opened
  focus "$target"
  history_before=$(invoke history_count)
  mark=$(events_mark)
  keys_down Alt_R && keys_up Alt_R
  wait_on_app 20 has_event "$mark" audio:volume || fail "cancel: the microphone did not open"
  play_speech speech.wav
  step_screenshot cancel-listening
  # The page may still be drawing the capsule: click until the dictation ends.
  for _ in $(seq 1 10); do
    click_overlay_cancel
    wait_for 2 test "$(invoke is_recording)" = false && break
  done
  check "cancel: recording stopped" "false" "$(invoke is_recording)"
  wait_for 10 overlay_is idle
  check "cancel: overlay back to idle" "idle" "$(overlay_state)"
  # Give a wrongly finished dictation the time to paste before looking.
  sleep 2
  check "cancel: nothing pasted" "" "$(target_text cancelled)"
  check "cancel: nothing stored" "$history_before" "$(invoke history_count)"
  has_event "$mark" transcription:final && fail "cancel: a transcription:final event was sent"
  step_screenshot cancelled
  change_settings '.mode = "hold" | .liveTranscription = true'
}

quit_from_the_tray_keeps_the_data() {
  scenario "quit from the tray menu"
  local sender item_path settings_before history_before status=0
  read -r sender item_path <"$tray_items"
  settings_before=$(invoke get_settings | jq -cS .)
  history_before=$(invoke history_count)
  tray click "$sender" "$item_path" "Quitter Aurelo" || fail "the tray menu did not answer"
  wait_for 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the app did not quit"
  wait "$app_pid" || status=$?
  app_pid=""
  check "quit: exit status" "0" "$status"
  check "quit: bridge.json removed" "absent" "$([ -e "$bridge_file" ] && echo present || echo absent)"
  local data="$e2e_home/.local/share/com.quenlar.voice"
  check "quit: settings store intact" "$settings_before" "$(jq -cS .settings "$data/ulo-voice.store.json")"
  check "quit: history intact" "$history_before" \
    "$("$python" -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from transcriptions").fetchone()[0])' "$data/history.db")"
  step_screenshot quit
}
