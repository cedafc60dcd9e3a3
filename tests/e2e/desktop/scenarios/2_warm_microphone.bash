# "Micro toujours prêt": after a dictation the microphone stays open, so a
# dictation whose speech starts together with the press keeps its first word
# (the 300 ms heard before the press come with it); set back to 0, the
# microphone closes at once.

now_ms() { echo $(($(date +%s%N) / 1000000)); }

warm_microphone_keeps_the_first_word() {
  scenario "microphone kept open, speech starting with the press"
  change_settings '.mode = "hold" | .cleanupEnabled = false | .liveTranscription = false | .keepMicrophoneOpenMinutes = 2'
  local mark final pressed released duration
  # The dictation after which the microphone stays open.
  hold_dictation warm-first
  check "warm: the dictation before" "$expected_text" "$final"
  wait_for 10 grep -q "microphone kept open" "$e2e_home/app.log" || fail "warm: the microphone was not kept open"

  open_target warm
  focus "$opened"
  mark=$(events_mark)
  paplay -d vsink "$e2e_home/speech.wav" &
  local speaking=$!
  pressed=$(now_ms)
  keys_down Alt_R
  wait "$speaking"
  released=$(now_ms)
  keys_up Alt_R
  final=$(final_text "$mark") || exit 1
  check "warm: the whole phrase" "$expected_text" "$final"
  check_dictation warm warm "$final"
  duration=$(event_data "$mark" transcription:final | tail -n1 | jq .durationMs)
  echo "warm: ${duration} ms recorded for a press held $((released - pressed)) ms"
  # Recorded from before the press: longer than the key was held (a cold
  # start records less: its opening and the last block before the stop are
  # missing; the pre-roll adds 300 ms before the press).
  [ "$duration" -ge $((released - pressed + 50)) ] ||
    fail "warm: ${duration} ms recorded for a press held $((released - pressed)) ms: nothing from before the press"
  wait_for 10 overlay_is idle

  change_settings '.keepMicrophoneOpenMinutes = 0'
  wait_for 10 grep -q "microphone closed: no longer kept open" "$e2e_home/app.log" ||
    fail "warm: the microphone stayed open after the setting went to 0"
  step_screenshot warm-pasted
}
